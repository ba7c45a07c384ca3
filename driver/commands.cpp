/*
 * Acts on the command words of the console and of xboard: interpretCommand compares the token with
 * its command names in turn, reads that command's arguments from the same input, and changes the
 * driver's globals or the board. Its result steers handleToken: true ends the token's work there,
 * false lets it go on as "undo", a move or the engine's cue. While editMode is set, handleToken
 * sends tokens to editCommand instead, until "." rebuilds the derived state and ends the edit.
 */
#include "driver/commands.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "driver/gamelog.h"
#include "driver/input.h"
#include "driver/state.h"
#include "driver/turn.h"
#include "eval/evaluate.h"
#include "notation/output.h"
#include "notation/position.h"

namespace {

// Argument buffers: the longest text each argument keeps, plus its terminator.
const int LEVEL_WORD_SIZE = 16;
const int POSITION_FILE_SIZE = 64;
const int NAME_SIZE = 48;
const int BOOK_SOURCE_SIZE = 256;
const int RESULT_LINE_SIZE = 255;

int myRating = 0, opponentRating = 0;

// The leading decimal number of a word (0 when it does not start with one),
// held within the int range.
int leadingNumber(const char* word) {
  errno = 0;
  // strtol stops at the first character that is no digit, so "5:30" counts as 5. A number too long
  // for a long saturates, and the tests below then bring it into the int range.
  long value = std::strtol(word, nullptr, 10);
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return (int)value;
}

// At the end of input the word becomes empty instead of staying unset, so leadingNumber reads it
// as 0 and loadPositionCommand reports a failure.
void readWord(char* word, int size) {
  if (!inputReadToken(word, size)) word[0] = '\0';
}

// Takes three words off the input whatever they hold, so that the next token read is a command
// again. "level 40 5 0" sets movesPerControl to 40 and ownTime to 5 * 6000 = 30000 centiseconds.
void levelCommand() {
  char moves[LEVEL_WORD_SIZE], minutes[LEVEL_WORD_SIZE], increment[LEVEL_WORD_SIZE];
  readWord(moves, sizeof moves);
  readWord(minutes, sizeof minutes);
  readWord(increment, sizeof increment);
  movesPerControl = leadingNumber(moves);
  // A control of 0 moves (or a nonsensical negative one) means 80.
  if (movesPerControl <= 0) movesPerControl = 80;
  // The product needs long long: 357914 minutes already give 2147484000, which is past INT_MAX. It
  // is clamped before the cast.
  long long base = (long long)leadingNumber(minutes) * 6000;
  if (base > INT_MAX) base = INT_MAX;
  if (base < INT_MIN) base = INT_MIN;
  ownTime = (int)base;
}

void loadPositionCommand() {
  std::printf("Entrez le nom de fichier: ");
  char fileName[POSITION_FILE_SIZE];
  readWord(fileName, sizeof fileName);
  // loadPosition works on a copy of the side, so a failed load leaves sideToMove as it was.
  int side = sideToMove;
  if (fileName[0] != '\0' && loadPosition(fileName, side)) {
    sideToMove = side;
    std::printf("Chargement ok.");
  } else {
    std::printf("Chargement pas reussi.");
  }
}

// Takes back two plies or none. undoGameMove hands sideToMove to the player of the earlier ply,
// and with engineToMove cleared the next move typed is read as that player's.
void removeCommand() {
  if (board.gamePly < 2) return;
  undoGameMove();
  undoGameMove();
  engineToMove = false;
}

}  // namespace

bool interpretCommand(const char* token, char* replyText) {
  // Emptied first, so that a command with nothing to say makes runTokenLoop print just a blank
  // line.
  replyText[0] = '\0';
  // Only the log entry is made here; runTokenLoop ends the run itself, by comparing the token once
  // more after handleToken returns.
  if (!std::strcmp(token, "quit")) {
    char dump[TEXT_SIZE];
    quitBoardDumpText(dump);
    logLine(gameLog, "%s", dump);
  } else if (!std::strcmp(token, "eval")) {
    int score = evaluate(1, sideToMove, -32767, 32767);
    std::printf("score = %d\n", score);
    logLine(gameLog, "score = %d", score);
  } else if (!std::strcmp(token, "board")) {
    char dump[8 * 41 + 1];
    boardDumpText(dump);
    std::fputs(dump, stdout);
  } else if (!std::strcmp(token, "xboard")) {
    xboardMode = true;
    logLine(gameLog, "Interface graphique: Winboard");
  } else if (!std::strcmp(token, "new")) {
    resetBoard();
    computeDerivedState();
    sideToMove = 1;
    engineToMove = false;
    forceMode = false;
    ownTime = 30000;
    opponentTime = 30000;
  } else if (!std::strcmp(token, "edit")) {
    editMode = true;
    editPlacesWhite = true;
    logLine(gameLog, "Edit.");
  } else if (!std::strcmp(token, "loadpos")) {
    loadPositionCommand();
  } else if (!std::strcmp(token, "analyze")) {
    // With forceMode set, handleToken reads the next token that is no command as a user's move;
    // with analyzeMode set, engineTurn then searches instead of stopping at its force-mode return.
    engineToMove = true;
    analyzeMode = true;
    forceMode = true;
    logLine(gameLog, "Analyse.");
  } else if (!std::strcmp(token, ".") && analyzeMode) {
  } else if (!std::strcmp(token, "dowhisper")) {
    whisperEnabled = 1;
  } else if (!std::strcmp(token, "nowhisper")) {
    whisperEnabled = 0;
  } else if (!std::strcmp(token, "exit")) {
    engineToMove = false;
    forceMode = false;
    analyzeMode = false;
    logLine(gameLog, "Exit.");
  } else if (!std::strcmp(token, "go")) {
    startNewGameLog(gameLog);
    // These two values carry "go" through handleToken: the false returned below leads past
    // playUserMove straight to engineTurn.
    engineToMove = true;
    forceMode = false;
    logLine(gameLog, "Demarrage.");
    std::printf("tellics set 1 %s", BANNER);
    std::printf("tellics say Hello from %s", BANNER);
    return false;  // the engine moves at once
  } else if (!std::strcmp(token, "white")) {
    sideToMove = 1;
    logLine(gameLog, "Les blancs jouent.");
  } else if (!std::strcmp(token, "black")) {
    sideToMove = 0;
    logLine(gameLog, "Les noirs jouent.");
  } else if (!std::strcmp(token, "random")) {
  } else if (!std::strcmp(token, "level")) {
    levelCommand();
  } else if (!std::strcmp(token, "post")) {
    postThinking = true;
  } else if (!std::strcmp(token, "nopost")) {
    postThinking = false;
  } else if (!std::strcmp(token, "hard") || !std::strcmp(token, "easy")) {
    std::printf("(no pondering)\n");
  } else if (!std::strcmp(token, "time")) {
    inputReadInt(ownTime);
    logLine(gameLog, "time = %d", ownTime);
  } else if (!std::strcmp(token, "otim")) {
    inputReadInt(opponentTime);
    logLine(gameLog, "otime = %d", opponentTime);
  } else if (!std::strcmp(token, "name")) {
    char name[NAME_SIZE];
    readWord(name, sizeof name);
    logLine(gameLog, "name = %s", name);
  } else if (!std::strcmp(token, "rating")) {
    inputReadInt(myRating);
    logLine(gameLog, "my rating = %d", myRating);
    inputReadInt(opponentRating);
    logLine(gameLog, "Opponent rating = %d", opponentRating);
  } else if (!std::strcmp(token, "protover")) {
    double version = 0;
    inputReadReal(version);
    logLine(gameLog, "proto version: %f\n", version);
  } else if (!std::strcmp(token, "force")) {
    forceMode = true;
  } else if (!std::strcmp(token, "result")) {
    char rest[RESULT_LINE_SIZE];
    // The rest of the line is taken off the input, or its words would come back as tokens and be
    // tried as moves.
    inputReadRestOfLine(rest, sizeof rest);
  } else if (!std::strcmp(token, "createbook")) {
    char source[BOOK_SOURCE_SIZE];
    readWord(source, sizeof source);
    createBook(source);
  } else if (!std::strcmp(token, "remove")) {
    removeCommand();
  } else {
    return false;
  }
  return true;
}

// Between the first edit token and ".", only board.squares follows the placements; the derived
// state is brought up to date at the end.
void editCommand(const char* token, char* replyText) {
  replyText[0] = '\0';
  if (!std::strcmp(token, "c")) {
    editPlacesWhite = !editPlacesWhite;
  } else if (!std::strcmp(token, "#")) {
    clearBoard();
  } else if (!std::strcmp(token, ".")) {
    editMode = false;
    // Everything but the men is rebuilt, whether or not "#" came first.
    int8_t squares[64];
    // The men are saved before clearBoard empties the squares, and computeDerivedState comes last
    // because it needs them back in place.
    std::memcpy(squares, board.squares, sizeof squares);
    clearBoard();
    std::memcpy(board.squares, squares, sizeof squares);
    computeDerivedState();
  } else if (std::strlen(token) >= 3) {
    // "Ne4" gives file 4 and rank 4; characters after the third are ignored, and a square off the
    // board drops the token silently.
    int file = token[1] - 'a', rank = token[2] - '0';
    if (file < 0 || file > 7 || rank < 1 || rank > 8) return;
    int square = squareOf(file, rank);
    static const char letters[] = "PNBRQK";
    const char* found = token[0] ? std::strchr(letters, token[0]) : nullptr;
    if (found) {
      // The order of the letters is the numbering of the men: N is at index 1, so it becomes 2 for
      // White and -2 for Black.
      int type = (int)(found - letters) + 1;
      board.squares[square] = (int8_t)(editPlacesWhite ? type : -type);
    } else if (token[0] == 'x') {
      board.squares[square] = 0;
    }
  }
}
