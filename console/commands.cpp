/*
 * Carries out the command words typed at the console or sent by a chess interface.
 * interpretCommand finds the word in a table whose rows pair a name with an optional argument
 * reader and a handler; the reader moves the arguments from the input into one shared record, and
 * the handler then acts on it. Many handlers only set flags or clock values of the global engine,
 * which the turn code consults for later tokens. A word with no row is handed back to the caller,
 * which may take it as a move.
 */
#include "console/commands.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "console/turn.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "eval/evaluate.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "notation/position.h"
#include "search/timeman.h"
#include "search/worker.h"

namespace {

// Argument buffers: the longest text each argument keeps, plus its terminator.
const int LEVEL_WORD_SIZE = 16;
const int POSITION_FILE_SIZE = 64;
const int NAME_SIZE = 48;
const int BOOK_SOURCE_SIZE = 256;
const int RESULT_LINE_SIZE = 255;

// The leading decimal number of a word (0 when it does not start with one),
// held within the int range.
int leadingNumber(const char* word) {
  errno = 0;
  // strtol itself stops at the limits of long, so the two clamps settle overflow: with a 64-bit
  // long and a 32-bit int, "3000000000" becomes INT_MAX.
  long value = std::strtol(word, nullptr, 10);
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return (int)value;
}

// What a command reads after its word, by its row's reader.
struct CommandArguments {
  // As wide as the largest size a reader passes. A reader that needs a longer text must widen
  // these buffers as well as its own size constant.
  char words[3][BOOK_SOURCE_SIZE];
  int numbers[2];
  bool haveNumber[2];
  double real;
};

// A failed read leaves an empty word, so a handler never sees the text of an earlier command in
// the shared record.
void readWord(char* word, int size) {
  if (!inputReadToken(word, size)) word[0] = '\0';
}

// Readers: each reads exactly what the stream conversions of the command read.
void readNumber(CommandArguments& a) { a.haveNumber[0] = inputReadInt(a.numbers[0]); }
void readTwoNumbers(CommandArguments& a) {
  a.haveNumber[0] = inputReadInt(a.numbers[0]);
  a.haveNumber[1] = inputReadInt(a.numbers[1]);
}
void readReal(CommandArguments& a) {
  a.real = 0;
  inputReadReal(a.real);
}
void readName(CommandArguments& a) { readWord(a.words[0], NAME_SIZE); }
// Takes three words although levelCommand uses two, so that the third is not left in the input to
// be read as the next token.
void readLevelWords(CommandArguments& a) {
  for (int i = 0; i < 3; i++) readWord(a.words[i], LEVEL_WORD_SIZE);
}
void readRestOfLine(CommandArguments& a) { inputReadRestOfLine(a.words[0], RESULT_LINE_SIZE); }
void readBookSource(CommandArguments& a) { readWord(a.words[0], BOOK_SOURCE_SIZE); }
// The prompt comes before the name is read: at the console the user types it after.
void readPositionFileName(CommandArguments& a) {
  std::printf("Entrez le nom de fichier: ");
  readWord(a.words[0], POSITION_FILE_SIZE);
}

typedef void (*ArgumentReader)(CommandArguments&);
typedef void (*CommandHandler)(const CommandArguments&);

void quitCommand(const CommandArguments&) {
  char dump[TEXT_SIZE];
  quitBoardDumpText(engine.game.position, dump);
  logLine(gameLog, "%s", dump);
}

void evalCommand(const CommandArguments&) {
  // Counted as the search counts its evaluations: a book move's report
  // shows the count.
  engine.search.evaluationCount++;
  engine.search.nodeCount++;
  int score = evaluate(engine.game.position, engine.search.pawnCache);
  std::printf("score = %d\n", score);
  logLine(gameLog, "score = %d", score);
}

void boardCommand(const CommandArguments&) {
  char dump[8 * 41 + 1];
  boardDumpText(engine.game.position, dump);
  std::fputs(dump, stdout);
}

void xboardCommand(const CommandArguments&) {
  xboardMode = true;
  logLine(gameLog, "Interface graphique: Winboard");
}

void newCommand(const CommandArguments&) {
  resetBoard(engine.game.position);
  computeDerivedState(engine.game.position);
  startNewPosition();
  engine.game.sideToMove = 1;
  engine.game.engineToMove = false;
  engine.game.forceMode = false;
  engine.game.clock.ownTime = START_CLOCK_CENTISECONDS;
  engine.game.clock.opponentTime = START_CLOCK_CENTISECONDS;
}

// From here on handleToken passes each token to editCommand before any lookup, so the words of the
// table are out of reach until edit mode ends.
void editStartCommand(const CommandArguments&) {
  engine.game.editMode = true;
  engine.game.editPlacesWhite = true;
  logLine(gameLog, "Edit.");
}

void loadPositionCommand(const CommandArguments& a) {
  // Loaded into a copy, so that a failed load leaves the side to move as it was; an empty name
  // fails without trying a file.
  int side = engine.game.sideToMove;
  if (a.words[0][0] != '\0' && loadPosition(engine.game.position, a.words[0], side)) {
    startNewPosition();
    engine.game.sideToMove = side;
    std::printf("Chargement ok.");
  } else {
    std::printf("Chargement pas reussi.");
  }
}

// With force mode on, handleToken plays a following move token as the user's; with analyzeMode on,
// engineTurn does not stop at its force check, so a search follows that move.
void analyzeCommand(const CommandArguments&) {
  engine.game.engineToMove = true;
  engine.game.analyzeMode = true;
  engine.game.forceMode = true;
  logLine(gameLog, "Analyse.");
}

void nothing(const CommandArguments&) {}

void whisperOnCommand(const CommandArguments&) { whisperEnabled = 1; }
void whisperOffCommand(const CommandArguments&) { whisperEnabled = 0; }

void exitCommand(const CommandArguments&) {
  engine.game.engineToMove = false;
  engine.game.forceMode = false;
  engine.game.analyzeMode = false;
  logLine(gameLog, "Exit.");
}

// Sets engineToMove and clears force mode so that handleToken, which gets false back for this row,
// skips the user's move and goes straight to engineTurn.
void goCommand(const CommandArguments&) {
  startNewGameLog(gameLog);
  engine.game.engineToMove = true;
  engine.game.forceMode = false;
  logLine(gameLog, "Demarrage.");
  std::printf("tellics set 1 %s", BANNER);
  std::printf("tellics say Hello from %s", BANNER);
}

void whiteCommand(const CommandArguments&) {
  engine.game.sideToMove = 1;
  logLine(gameLog, "Les blancs jouent.");
}

void blackCommand(const CommandArguments&) {
  engine.game.sideToMove = 0;
  logLine(gameLog, "Les noirs jouent.");
}

// "40 5 0" gives 40 moves per control and 5 * 6000 = 30000 centiseconds on the engine's clock; the
// third word is not used.
void levelCommand(const CommandArguments& a) {
  GameClock& clock = engine.game.clock;
  clock.movesPerControl = leadingNumber(a.words[0]);
  // A control of 0 moves (or a nonsensical negative one) means the default.
  if (clock.movesPerControl <= 0) clock.movesPerControl = DEFAULT_MOVES_PER_CONTROL;
  // Multiplied as long long before the clamp: 400000 minutes make 2400000000 centiseconds, more
  // than a 32-bit int holds.
  long long base = (long long)leadingNumber(a.words[1]) * 6000;
  if (base > INT_MAX) base = INT_MAX;
  if (base < INT_MIN) base = INT_MIN;
  clock.ownTime = (int)base;
}

void postCommand(const CommandArguments&) { postThinking = true; }
void noPostCommand(const CommandArguments&) { postThinking = false; }
void ponderCommand(const CommandArguments&) { std::printf("(no pondering)\n"); }

void timeCommand(const CommandArguments& a) {
  if (a.haveNumber[0]) engine.game.clock.ownTime = a.numbers[0];
  logLine(gameLog, "time = %d", engine.game.clock.ownTime);
}

void otimCommand(const CommandArguments& a) {
  if (a.haveNumber[0]) engine.game.clock.opponentTime = a.numbers[0];
  logLine(gameLog, "otime = %d", engine.game.clock.opponentTime);
}

void nameCommand(const CommandArguments& a) { logLine(gameLog, "name = %s", a.words[0]); }

void ratingCommand(const CommandArguments& a) {
  if (a.haveNumber[0]) myRating = a.numbers[0];
  logLine(gameLog, "my rating = %d", myRating);
  if (a.haveNumber[1]) opponentRating = a.numbers[1];
  logLine(gameLog, "Opponent rating = %d", opponentRating);
}

void protoverCommand(const CommandArguments& a) {
  logLine(gameLog, "proto version: %f\n", a.real);
}

void forceCommand(const CommandArguments&) { engine.game.forceMode = true; }

void createBookCommand(const CommandArguments& a) { createBook(engine.book, a.words[0]); }

// Takes back one move of each side, or nothing at all when fewer than two half-moves have been
// played; afterwards the engine waits.
void removeCommand(const CommandArguments&) {
  if (engine.game.position.gamePly < 2) return;
  undoGameMove();
  undoGameMove();
  engine.game.engineToMove = false;
}

struct CommandRow {
  const char* name;
  ArgumentReader readArguments;  // null: the word has no arguments
  CommandHandler handle;
  bool onlyInAnalysis;           // outside analysis the word is not a command
  bool engineMoves;              // after the command the engine takes its turn at once
};

// The names are distinct, so the order of the rows does not matter. A row with a null reader needs
// a handler that ignores its argument, since the record may still hold what an earlier command
// read. "result" only consumes its line, which would otherwise be read as further tokens.
const CommandRow commandRows[] = {
    {"quit", nullptr, quitCommand, false, false},
    {"eval", nullptr, evalCommand, false, false},
    {"board", nullptr, boardCommand, false, false},
    {"xboard", nullptr, xboardCommand, false, false},
    {"new", nullptr, newCommand, false, false},
    {"edit", nullptr, editStartCommand, false, false},
    {"loadpos", readPositionFileName, loadPositionCommand, false, false},
    {"analyze", nullptr, analyzeCommand, false, false},
    {".", nullptr, nothing, true, false},
    {"dowhisper", nullptr, whisperOnCommand, false, false},
    {"nowhisper", nullptr, whisperOffCommand, false, false},
    {"exit", nullptr, exitCommand, false, false},
    {"go", nullptr, goCommand, false, true},
    {"white", nullptr, whiteCommand, false, false},
    {"black", nullptr, blackCommand, false, false},
    {"random", nullptr, nothing, false, false},
    {"level", readLevelWords, levelCommand, false, false},
    {"post", nullptr, postCommand, false, false},
    {"nopost", nullptr, noPostCommand, false, false},
    {"hard", nullptr, ponderCommand, false, false},
    {"easy", nullptr, ponderCommand, false, false},
    {"time", readNumber, timeCommand, false, false},
    {"otim", readNumber, otimCommand, false, false},
    {"name", readName, nameCommand, false, false},
    {"rating", readTwoNumbers, ratingCommand, false, false},
    {"protover", readReal, protoverCommand, false, false},
    {"force", nullptr, forceCommand, false, false},
    {"result", readRestOfLine, nothing, false, false},
    {"createbook", readBookSource, createBookCommand, false, false},
    {"remove", nullptr, removeCommand, false, false},
};

// Outside analysis "." gives null just as an unknown word does, so the caller goes on to try it as
// a move.
const CommandRow* findCommand(const char* token) {
  for (const CommandRow& row : commandRows)
    if (!std::strcmp(token, row.name)) return row.onlyInAnalysis && !engine.game.analyzeMode ? nullptr : &row;
  return nullptr;
}

}  // namespace

// The reply is emptied before the lookup and no handler receives it, so a command ends with an
// empty reply. When "go" returns false its handler has already run, so the caller must not run it
// again.
bool interpretCommand(const char* token, char* replyText) {
  replyText[0] = '\0';
  const CommandRow* row = findCommand(token);
  if (!row) return false;
  static CommandArguments arguments;
  if (row->readArguments) row->readArguments(arguments);
  row->handle(arguments);
  return !row->engineMoves;
}
