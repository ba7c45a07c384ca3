#include "startup/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "console/thinking.h"
#include "console/turn.h"
#include "engine/engine.h"
#include "engine/guifiles.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "search/limits.h"
#include "search/tt.h"
#include "search/worker.h"
#include "startup/bench.h"
#include "startup/startoptions.h"
#include "uci/uci.h"
#include "xboard2/xboard2.h"

namespace {

const int DEFAULT_TABLE_WIDTH = 32;

[[noreturn]] void refuseTableWidth() {
  std::printf("\nMauvaise largeur de table.");
  std::exit(1);
}

// Tables, then the keys of the book's key file (generated without one),
// the book, and the initial position.
void loadTablesKeysAndBook() {
  buildBoardTables();
  KeyFileResult keys = loadHashKeys(engine.book);
  if (keys == KeyFileTooShort) {
    // The book the keys belong to cannot be read: the start-up ends here.
    std::fprintf(stderr, "Key file bookc.bin is too short.\n");
    std::exit(1);
  }
  if (keys == NoKeyFile) generateKeys();
  loadBook(engine.book);
  resetBoard(engine.game.position);
  computeDerivedState(engine.game.position);
  startNewPosition();
}

void installSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onInterruptSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void onInterruptSignal(int) {
  abortSearch = 1;
  inputNoteEndSignal();
}

void announceMove(const char* moveText) {
  if (xboardMode)
    std::printf("move %s\n", moveText);
  else
    std::printf("\nMy move %s\n", moveText);
}

bool readToken(char* token, int size) {
  if (!xboardMode) {
    char prompt[255];
    std::snprintf(prompt, sizeof prompt, engine.game.sideToMove == 1 ? "Blanc (%d): " : "Noir (%d): ",
                  engine.game.position.gamePly / 2 + 1);
    std::fputs(prompt, stdout);
  }
  token[0] = '\0';
  do {
    if (!inputReadToken(token, size)) return false;
    // The token that starts UCI is logged by UCI, where its logs go.
    bool startsUci = !engine.game.editMode && std::strcmp(token, "uci") == 0;
    if (!(startsUci && guiFilePlacementEnabled())) logLine(gameLog, "entree: %s", token);
  } while (token[0] == '\0');
  return true;
}

void runTokenLoop() {
  char token[TEXT_SIZE];
  char replyText[TEXT_SIZE];
  for (;;) {
    std::fflush(nullptr);
    // The end of input ends the run as "quit" does, without further entries.
    if (!readToken(token, sizeof token)) break;
    // "uci" switches to the UCI front end for the rest of the run (an edit
    // sub-command keeps its old meaning).
    if (!engine.game.editMode && std::strcmp(token, "uci") == 0) {
      runUciSession();
      // The console's reports again, for an in-process caller.
      useClassicThinkingHooks();
      break;
    }
    bool moved = handleToken(token, replyText);
    if (!moved) {
      std::printf("%s\n", replyText);
      std::fflush(stdout);
    } else if (!engine.game.analyzeMode) {
      announceMove(replyText);
    }
    clearTranspositionTable(engine.table);
    if (std::strcmp(token, "quit") == 0) break;
  }
}

void resetEngineState() {
  resetConsoleSettings();
  engine.game = Game{};
  resetSearchProgress(engine.search);
  resetSearchLimits(engine.search.limits);
  useClassicThinkingHooks();
  resetProtocol2State();
  abortSearch = 0;
  resetBoard(engine.game.position);
  computeDerivedState(engine.game.position);
  startNewPosition();
  engine.book.randPercent = 0;
  std::srand(1);  // the sequence of a process just started
  engine.table.dirty = true;
  clearTranspositionTable(engine.table);
  newTournamentGame();
  gameLogCounter = 0;
  startNewGameLog(gameLog);
}

int runEngine(int argc, char** argv) {
  // "zerdo bench [classic] [DEPTH]": the fingerprint and speed of the search
  // that UCI plays by default (the tournament search), or of the classic
  // search, for engine testing tools.
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
    bool classic = argc >= 3 && std::strcmp(argv[2], "classic") == 0;
    int first = classic ? 3 : 2;
    int depth = classic ? DEFAULT_BENCH_DEPTH : DEFAULT_TOURNAMENT_BENCH_DEPTH;
    if (argc > first + 1 || (argc == first + 1 && !readBenchDepth(argv[first], depth))) {
      std::fprintf(stderr, "usage: zerdo bench [classic] [DEPTH], DEPTH from 1 to 58\n");
      return 2;
    }
    return classic ? runBench(depth, true) : runTournamentBench(depth, true);
  }
  StartOptions start = applyStartOptions(argc, argv);
  bool protocol2 = start.protocol2;
  enableGuiFilePlacement(start.bookFolderGiven, start.logFolderGiven);
  if (protocol2) chooseProtocol2BookFolder();
  loadTablesKeysAndBook();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  installSignalHandlers();
  useClassicThinkingHooks();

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
    if (width < 1 || width > MAX_TABLE_WIDTH) refuseTableWidth();
    if (!createTranspositionTable(engine.table, (int)width)) refuseTableWidth();
    clearTranspositionTable(engine.table);
    tableCreated = true;
  }
  if (!tableCreated && !createTranspositionTable(engine.table, DEFAULT_TABLE_WIDTH)) refuseTableWidth();

  if (protocol2) {
    char notice[GUI_NOTICE_SIZE];
    placeGuiGameLogs(notice, sizeof notice);
    if (notice[0] != '\0') std::printf("# %s\n", notice);
    runProtocol2Loop();
  } else {
    runTokenLoop();
  }
  releaseTranspositionTable(engine.table);
  return 0;
}
