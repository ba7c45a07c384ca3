/*
 * Runs the engine from start-up to exit: runEngine applies the options, sets up the board, the
 * signal handlers and the transposition table, then hands over to runTokenLoop. That loop reads a
 * token, passes it to handleToken and prints either the reply line or the engine's move, until
 * "quit" or the end of input. The table must exist before the loop starts, since it is cleared
 * after each token handled.
 */
#include "driver/engine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/gamelog.h"
#include "driver/input.h"
#include "driver/startoptions.h"
#include "driver/state.h"
#include "driver/turn.h"
#include "search/tt.h"

namespace {

const int DEFAULT_TABLE_WIDTH = 32;

[[noreturn]] void refuseTableWidth() {
  std::printf("\nMauvaise largeur de table.");
  std::exit(1);
}

}  // namespace

// Does nothing but set a flag of type sig_atomic_t, which a signal handler may write at any
// moment.
void onInterruptSignal(int) { abortSearch = 1; }

void announceMove(const char* moveText) {
  if (xboardMode)
    std::printf("move %s\n", moveText);
  else
    std::printf("\nMy move %s\n", moveText);
}

bool readToken(char* token, int size) {
  if (!xboardMode) {
    char prompt[255];
    // Two plies make one numbered move: after 5 plies, 5 / 2 + 1 = 3, Black's third move.
    std::snprintf(prompt, sizeof prompt, sideToMove == 1 ? "Blanc (%d): " : "Noir (%d): ",
                  board.gamePly / 2 + 1);
    std::fputs(prompt, stdout);
  }
  token[0] = '\0';
  // Empty tokens are skipped, so a caller that gets true has at least one character.
  do {
    if (!inputReadToken(token, size)) return false;
    logLine(gameLog, "entree: %s", token);
  } while (token[0] == '\0');
  return true;
}

void runTokenLoop() {
  char token[TEXT_SIZE];
  char replyText[TEXT_SIZE];
  for (;;) {
    // Flushes every open output stream before the wait for input, which may be long.
    std::fflush(nullptr);
    // The end of input ends the run as "quit" does, without further entries.
    if (!readToken(token, sizeof token)) break;
    bool moved = handleToken(token, replyText);
    if (!moved) {
      std::printf("%s\n", replyText);
      std::fflush(stdout);
    } else if (!analyzeMode) {
      announceMove(replyText);
    }
    clearTranspositionTable();
    // Tested after handleToken, so that "quit" still gets its log entries.
    if (std::strcmp(token, "quit") == 0) break;
  }
}

int runEngine(int argc, char** argv) {
  applyStartOptions(argc, argv);
  initBoard();
  // setvbuf has to precede the first output on stdout; unbuffered, each line reaches a graphical
  // interface at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  struct sigaction action;
  // Zeroed flags leave SA_RESTART off, so a signal interrupts a blocking system call instead of
  // having it resumed.
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onInterruptSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  std::printf("%s", BANNER);
  std::printf("%s\n", "Moteur d'echecs: bitboards tournes, recherche a variation principale");
  std::printf("%s\n", "Protocole xboard ou partie en console; \"quit\" pour sortir.\n");

  bool tableCreated = false;
  for (int i = 1; i < argc; i++) {
    if (takesFolderValue(argv[i])) {
      i++;  // a folder's name, never a table width
      continue;
    }
    if (std::strcmp(argv[i], "-h") != 0) continue;
    if (i + 1 >= argc) refuseTableWidth();
    long width = std::strtol(argv[i + 1], nullptr, 10);  // its leading decimal number
    // Text without a leading number parses as 0 and is refused here, as are negative widths; the
    // check comes before the cast to int.
    if (width < 1 || width > MAX_TABLE_WIDTH) refuseTableWidth();
    if (!createTranspositionTable((int)width)) refuseTableWidth();
    clearTranspositionTable();
    tableCreated = true;
  }
  if (!tableCreated && !createTranspositionTable(DEFAULT_TABLE_WIDTH)) refuseTableWidth();

  runTokenLoop();
  releaseTranspositionTable();
  return 0;
}
