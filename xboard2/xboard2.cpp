#include "xboard2/xboard2.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "notation/fen.h"
#include "notation/output.h"
#include "notation/parse.h"
#include "notation/variation.h"
#include "search/timeman.h"
#include "search/tournament_threads.h"
#include "search/tt.h"
#include "search/worker.h"
#include "xboard2/xboard2_search.h"

Protocol2Caps protocol2Caps = {0, 0, 0};

namespace {

const int NO_COLOUR = -1;

// The front end's own state; the game is the engine's one board and side to move.
struct Protocol2State {
  int engineColour;       // the side the engine plays, NO_COLOUR in force mode
  bool analysing;
  bool analysisDue;       // the position changed, or a line stopped the analysis
  bool positionRefused;   // the last set-up was refused: no move until the next one
  bool post;
  bool ponder;            // "hard": the engine thinks on the opponent's time
  bool ponderDue;         // the engine has just moved: it may ponder before the next line
  Move ponderedReply;     // the reply the ponder search plays for the opponent
  bool bookEnabled;
  bool quitRequested;
  int hintPly;            // the game ply at which expectedReplyText() applies, -1 none
  int tableMegabytes;     // the last "memory", 0 before any
  int setUpWhiteEp, setUpBlackEp;  // the set-up's en-passant targets, for an undo to it
  int64_t lineArrival;    // wall time the last line was read: a move's clock starts there
};

Protocol2State state;

Protocol2Services searchServices();

// The classic table's size when the loop started, given back at its end.
int tableMegabytesAtStart = 1;

void resetState() {
  state.engineColour = BLACK;
  state.analysing = false;
  state.analysisDue = false;
  state.positionRefused = false;
  state.post = true;
  state.ponder = false;
  state.ponderDue = false;
  state.ponderedReply = 0;
  state.bookEnabled = true;
  state.quitRequested = false;
  state.hintPly = -1;
  state.tableMegabytes = 0;
  state.setUpWhiteEp = state.setUpBlackEp = -1;
  state.lineArrival = 0;
  protocol2Clock = Protocol2Clock{0, 0, 0, 0, START_CLOCK_CENTISECONDS, START_CLOCK_CENTISECONDS};
  protocol2SearchChoice = SearchTournament;
  protocol2MultiPv = 1;
  protocol2Strength.limited = false;
  protocol2Strength.elo = STRONGEST_ELO;
}

struct StateAtStartUp {
  StateAtStartUp() { resetState(); }
} stateAtStartUp;

// ---- small readers ----

const char* skipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

// The first word of text into word (cut to size - 1); returns what follows it.
const char* firstWord(const char* text, char* word, int size) {
  text = skipBlanks(text);
  int length = 0;
  while (*text && *text != ' ' && *text != '\t') {
    if (length < size - 1) word[length++] = *text;
    text++;
  }
  word[length] = '\0';
  return skipBlanks(text);
}

// A decimal integer of digits with an optional sign, held within the int range.
bool readInteger(const char* text, int& value) {
  errno = 0;
  char* end;
  long number = std::strtol(text, &end, 10);
  if (end == text) return false;
  if (number > INT_MAX) number = INT_MAX;
  if (number < INT_MIN) number = INT_MIN;
  value = (int)number;
  return true;
}

// A number of seconds, whole or with a fraction, in centiseconds; false when none.
bool readSeconds(const char* text, int64_t& centiseconds) {
  char* end;
  double seconds = std::strtod(text, &end);
  if (end == text || !(seconds >= 0) || seconds > 1e9) return false;
  centiseconds = (int64_t)(seconds * 100 + 0.5);
  return true;
}

// "MIN" or "MIN:SEC", anything after it ignored, in centiseconds.
bool readBaseTime(const char* text, int64_t& centiseconds) {
  char* end;
  long minutes = std::strtol(text, &end, 10);
  if (end == text || minutes < 0 || minutes > 10000000) return false;
  long seconds = 0;
  if (*end == ':') {
    const char* after = end + 1;
    seconds = std::strtol(after, &end, 10);
    if (end == after || seconds < 0 || seconds > 10000000) return false;
  }
  centiseconds = ((int64_t)minutes * 60 + seconds) * 100;
  return true;
}

// Coordinate notation exactly: two squares and an optional promotion letter.
bool looksLikeMove(const char* text) {
  size_t length = std::strlen(text);
  if (length != 4 && length != 5) return false;
  for (int i = 0; i < 4; i += 2)
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
  return length == 4 || std::strchr("qrbn", text[4]);
}

// ---- the game ----

void print(const char* format, const char* text) {
  std::printf(format, text);
  std::printf("\n");
}

// The result when side, to move in pos, has no legal move or a draw can be
// claimed; "" while the game goes on.
const char* gameResultOf(Position& pos, int side) {
  static MoveList moves;
  generateLegalMoves(pos, 1, side, moves);
  if (moves.count == 0) {
    if (!inCheck(pos, side)) return "1/2-1/2 {Stalemate}";
    return side ? "0-1 {Black mates}" : "1-0 {White mates}";
  }
  DrawReason reason = drawRuleReason(pos);
  if (!drawClaimHolds(pos, reason)) return "";
  switch (reason) {
    case DrawByRepetition: return "1/2-1/2 {Draw by repetition}";
    case DrawByMaterial: return "1/2-1/2 {Insufficient material}";
    default: return "1/2-1/2 {Draw by fifty-move rule}";
  }
}

const char* gameResult() { return gameResultOf(engine.game.position, engine.game.sideToMove); }

bool positionCanBeSearched() {
  return !state.positionRefused && positionIsPlayable(engine.game.position, engine.game.sideToMove) &&
         gameResult()[0] == '\0';
}

// The engine plays its move in the game and sends it.
void sendEngineMove(ScoredMove best) {
  char text[8];
  moveToCoordinateText(best, text);
  playGameMove(engine.game.position, best, engine.game.sideToMove);
  engine.game.sideToMove = 1 - engine.game.sideToMove;
  print("move %s", text);
  logLine(gameLog, "My move: %s", text);
  state.hintPly = engine.game.position.gamePly;
  state.ponderDue = true;
  const char* result = gameResult();
  if (result[0]) {
    print("%s", result);
    logLine(gameLog, "%s", result);
  }
}

void engineTurnIfDue() {
  if (state.analysing || engine.game.editMode || state.engineColour != engine.game.sideToMove) return;
  if (state.positionRefused || !positionIsPlayable(engine.game.position, engine.game.sideToMove)) {
    std::printf("Error (illegal position): go\n");
    state.engineColour = NO_COLOUR;
    return;
  }
  const char* result = gameResult();
  if (result[0]) {
    print("%s", result);
    logLine(gameLog, "%s", result);
    return;
  }
  if (engine.game.position.gamePly >= MAX_GAME_PLY) {
    std::printf("Error (game too long): go\n");
    state.engineColour = NO_COLOUR;
    return;
  }
  logBoard(engine.game.position, gameLog);
  ScoredMove best;
  Protocol2SearchEnd end = searchEngineMove(engine.game.sideToMove, state.lineArrival, state.bookEnabled,
                                            searchServices(), best);
  if (end == SearchStoppedByLine) return;  // a "force", "new", "quit"... came first
  sendEngineMove(best);
}

// The opponent's move in coordinates as a legal move of the game; false when it is none.
bool readUserMove(const char* text, ScoredMove& legal) {
  ScoredMove parsed;
  Position& pos = engine.game.position;
  int side = engine.game.sideToMove;
  bool ok = !state.positionRefused && looksLikeMove(text) && positionIsPlayable(pos, side) &&
            pos.gamePly < MAX_GAME_PLY && parseCoordinateMove(pos, text, 1, side, parsed);
  return ok && findLegalMove(pos, parsed.move, 1, side, legal);
}

void playUserMove(const char* text) {
  ScoredMove legal;
  if (!readUserMove(text, legal)) {
    print("Illegal move: %s", text);
    logLine(gameLog, "Illegal move: %s", text);
    return;
  }
  playGameMove(engine.game.position, legal, engine.game.sideToMove);
  engine.game.sideToMove = 1 - engine.game.sideToMove;
  state.analysisDue = true;
  engineTurnIfDue();
}

void takeBack(int moves, const char* command) {
  if (engine.game.position.gamePly < moves) {
    print("Error (command not legal now): %s", command);
    return;
  }
  for (int i = 0; i < moves; i++) undoGameMove();
  if (engine.game.position.gamePly == 0) {
    engine.game.position.whiteEpSquare[1] = state.setUpWhiteEp;
    engine.game.position.blackEpSquare[1] = state.setUpBlackEp;
  }
  state.analysisDue = true;
}

// ---- the commands ----

void features(const char* arguments) {
  int version = 0;
  if (!readInteger(arguments, version) || version < 2) return;
  std::printf(
      "feature ping=1 setboard=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 analyze=1 "
      "colors=0 san=0 memory=1 playother=0 pause=0 nps=0 debug=0 smp=1 variants=\"normal\" "
      "myname=\"Zerdo 2.2.3\"\n");
  std::printf("feature option=\"Game logs -check %d\"\n", gameLogsEnabled ? 1 : 0);
  std::printf("feature option=\"Book -check %d\"\n", state.bookEnabled ? 1 : 0);
  std::printf("feature option=\"Search -combo %stournament /// %sclassic\"\n",
              protocol2SearchChoice == SearchTournament ? "*" : "", protocol2SearchChoice == SearchClassic ? "*" : "");
  std::printf("feature option=\"MultiPV -spin %d 1 %d\"\n", protocol2MultiPv, MAX_MULTI_PV);
  std::printf("feature option=\"UCI_LimitStrength -check %d\"\n", protocol2Strength.limited ? 1 : 0);
  std::printf("feature option=\"UCI_Elo -spin %d %d %d\"\n", protocol2Strength.elo, WEAKEST_ELO, STRONGEST_ELO);
  std::printf("feature done=1\n");
}

void nothing(const char*) {}

void newGame(const char*) {
  startNewGameLog(gameLog);
  resetBoard(engine.game.position);
  computeDerivedState(engine.game.position);
  startNewPosition();
  newTournamentGame();
  engine.game.sideToMove = WHITE;
  // Analysis stays on, and plays neither side.
  state.engineColour = state.analysing ? NO_COLOUR : BLACK;
  engine.game.editMode = false;
  state.positionRefused = false;
  state.hintPly = -1;
  state.setUpWhiteEp = state.setUpBlackEp = -1;
  state.analysisDue = true;
  protocol2Clock.depthLimit = 0;
  protocol2Clock.ownTime = protocol2Clock.opponentTime = START_CLOCK_CENTISECONDS;
}

void variant(const char* arguments) {
  char name[64];
  firstWord(arguments, name, sizeof name);
  if (std::strcmp(name, "normal")) print("Error (unsupported variant): %s", name);
}

void quit(const char*) { state.quitRequested = true; }
void force(const char*) { state.engineColour = NO_COLOUR; }

void go(const char*) {
  state.engineColour = engine.game.sideToMove;
  engineTurnIfDue();
}

void playWhite(const char*) {
  engine.game.sideToMove = WHITE;
  state.engineColour = BLACK;
}

void playBlack(const char*) {
  engine.game.sideToMove = BLACK;
  state.engineColour = WHITE;
}

void level(const char* arguments) {
  char moves[32], base[32], increment[32];
  const char* rest = firstWord(arguments, moves, sizeof moves);
  rest = firstWord(rest, base, sizeof base);
  firstWord(rest, increment, sizeof increment);
  int movesPerControl;
  int64_t baseTime, incrementTime;
  if (!readInteger(moves, movesPerControl) || movesPerControl < 0 || !readBaseTime(base, baseTime) ||
      !readSeconds(increment, incrementTime)) {
    std::printf("Error (bad time control): level %s\n", arguments);
    return;
  }
  protocol2Clock.movesPerControl = movesPerControl;
  protocol2Clock.increment = incrementTime;
  protocol2Clock.timePerMove = 0;
  protocol2Clock.ownTime = protocol2Clock.opponentTime = baseTime;
}

void secondsPerMove(const char* arguments) {
  int64_t time;
  if (!readSeconds(arguments, time)) {
    std::printf("Error (bad time control): st %s\n", arguments);
    return;
  }
  protocol2Clock.timePerMove = time;
}

void depthLimit(const char* arguments) {
  int depth;
  if (!readInteger(arguments, depth) || depth < 0) {
    std::printf("Error (bad depth): sd %s\n", arguments);
    return;
  }
  protocol2Clock.depthLimit = depth;
}

void clockValue(const char* arguments, int64_t& clock, const char* command) {
  int value;
  if (!readInteger(arguments, value)) {
    std::printf("Error (bad time): %s %s\n", command, arguments);
    return;
  }
  clock = value;
}

void ownTimeCommand(const char* arguments) { clockValue(arguments, protocol2Clock.ownTime, "time"); }
void opponentTimeCommand(const char* arguments) {
  clockValue(arguments, protocol2Clock.opponentTime, "otim");
}

void userMove(const char* arguments) {
  char move[16];
  firstWord(arguments, move, sizeof move);
  playUserMove(move);
}

void ping(const char* arguments) {
  int number = 0;
  readInteger(arguments, number);
  std::printf("pong %d\n", number);
}

void result(const char*) { state.engineColour = NO_COLOUR; }

void setBoard(const char* arguments) {
  char fen[PROTOCOL2_LINE_SIZE];
  std::snprintf(fen, sizeof fen, "%s", arguments);
  // Blanks at the end of the line are not a seventh field.
  for (size_t n = std::strlen(fen); n > 0 && (fen[n - 1] == ' ' || fen[n - 1] == '\t'); n--)
    fen[n - 1] = '\0';
  int side = engine.game.sideToMove;
  const char* error = "";
  if (!setUpFen(engine.game.position, fen, side, error)) {
    std::printf("tellusererror Illegal position\n");
    logLine(gameLog, "Illegal position (%s): %s", error, fen);
    state.positionRefused = true;
    return;
  }
  startNewPosition();
  engine.game.sideToMove = side;
  state.positionRefused = false;
  state.hintPly = -1;
  state.setUpWhiteEp = engine.game.position.whiteEpSquare[1];
  state.setUpBlackEp = engine.game.position.blackEpSquare[1];
  state.analysisDue = true;
}

// The sub-commands are those of the old dialect's edit mode, White's men first.
void edit(const char*) {
  engine.game.editMode = true;
  engine.game.editPlacesWhite = true;
}

void hint(const char*) {
  if (state.hintPly == engine.game.position.gamePly && expectedReplyText()[0])
    print("Hint: %s", expectedReplyText());
}

// The book's moves of the position with their shares, each line led by a
// blank as the protocol asks, and an empty line after them.
void book(const char*) {
  static MoveList moves;
  generateLegalMoves(engine.game.position, 1, engine.game.sideToMove, moves);
  int64_t sum = 0;
  for (int i = 0; i < moves.count; i++) {
    makeMove(engine.game.position, 1, moves.moves[i], engine.game.sideToMove);
    int32_t weight = engine.book.loaded ? bookWeight(engine.book, engine.game.position.hashKey, engine.game.sideToMove) : 0;
    unmakeMove(engine.game.position, 1, moves.moves[i], engine.game.sideToMove);
    moves.moves[i].score = weight > 0 ? weight : 0;
    sum += moves.moves[i].score;
  }
  if (sum == 0) std::printf(" no book moves\n");
  for (int shown = 0; sum > 0 && shown < moves.count; shown++) {
    selectBestFrom(moves.moves, moves.count, shown);
    if (moves.moves[shown].score == 0) break;
    char text[8];
    moveToCoordinateText(moves.moves[shown], text);
    std::printf(" %s %d%%\n", text, (int)(moves.moves[shown].score * 100 / sum));
  }
  std::printf("\n");
}
void undo(const char*) { takeBack(1, "undo"); }
void retract(const char*) { takeBack(2, "remove"); }
void post(const char*) { state.post = true; }
void hard(const char*) { state.ponder = true; }
void easy(const char*) { state.ponder = false; }
void noPost(const char*) { state.post = false; }

void analyze(const char*) {
  state.analysing = true;
  state.analysisDue = true;
  state.engineColour = NO_COLOUR;
}

void exitAnalysis(const char*) { state.analysing = false; }

// The classic table's lines for the selected table: its positions, size and mask.
void printSelectedTableSize(SearchChoice selected) {
  if (selected == SearchClassic) {
    printTranspositionTableSize(engine.table, "# ");
    return;
  }
  int64_t entries = (int64_t)selectedTableMegabytes(selected) * 1048576 / 32;  // of 16 bytes, for each side
  std::printf("# Tranposition: %lld positions\n", (long long)(2 * entries));
  std::printf("# Hash table size: %lldk\n", (long long)(entries * 32 / 1024));
  std::printf("# Mask: 0x%llx\n", (unsigned long long)(entries - 1));
}

// The other search: its table takes the size, the one left goes down to 1 MB.
void selectSearch(SearchChoice search) {
  if ((int)search == protocol2SearchChoice) return;
  protocol2SearchChoice = search;
  int megabytes = state.tableMegabytes > 0 ? state.tableMegabytes : tableMegabytesAtStart;
  if (!sizeEngineTables(search, megabytes, false)) print("Error (out of memory): %s", "option Search");
}

void memory(const char* arguments) {
  int megabytes;
  if (!readInteger(arguments, megabytes) || megabytes < 1) {
    std::printf("Error (bad size): memory %s\n", arguments);
    return;
  }
  if (megabytes > MAX_TABLE_WIDTH) megabytes = MAX_TABLE_WIDTH;
  if (protocol2Caps.tableMegabytes > 0 && megabytes > protocol2Caps.tableMegabytes)
    megabytes = protocol2Caps.tableMegabytes;
  if (megabytes == state.tableMegabytes) return;
  // The table takes the largest power of two within the width; the old one stays when that fails.
  // The size lines are no command for the interface: they go out as comments.
  // Only the selected search's table takes the size; the other's stays at 1 MB.
  SearchChoice selected = (SearchChoice)protocol2SearchChoice;
  if (sizeEngineTables(selected, megabytes, true)) {
    state.tableMegabytes = megabytes;
    printSelectedTableSize(selected);
  } else {
    std::printf("Error (out of memory): memory %s\n", arguments);
  }
}

// The tournament search's threads (the classic search keeps to one); during a
// search the change waits for its end.
void cores(const char* arguments) {
  int threads;
  if (!readInteger(arguments, threads) || threads < 1) {
    std::printf("Error (bad count): cores %s\n", arguments);
    return;
  }
  if (threads > MAX_TOURNAMENT_THREADS) threads = MAX_TOURNAMENT_THREADS;
  if (!setTournamentThreads(threads)) std::printf("Error (out of memory): cores %s\n", arguments);
}

void option(const char* arguments) {
  const char* equals = std::strchr(arguments, '=');
  char name[64];
  int length = equals ? (int)(equals - arguments) : (int)std::strlen(arguments);
  std::snprintf(name, sizeof name, "%.*s", length, arguments);
  int value = 0;
  bool hasValue = equals && readInteger(equals + 1, value) && (value == 0 || value == 1);
  if (!std::strcmp(name, "Game logs") && hasValue) {
    gameLogsEnabled = value == 1;
  } else if (!std::strcmp(name, "Book") && hasValue) {
    state.bookEnabled = value == 1;
  } else if (!std::strcmp(name, "UCI_LimitStrength") && hasValue) {
    protocol2Strength.limited = value == 1;
  } else if (!std::strcmp(name, "UCI_Elo") && equals && readInteger(equals + 1, value)) {
    protocol2Strength.elo = value < WEAKEST_ELO ? WEAKEST_ELO : value > STRONGEST_ELO ? STRONGEST_ELO : value;
  } else if (!std::strcmp(name, "Search") && equals && !std::strcmp(equals + 1, "tournament")) {
    selectSearch(SearchTournament);
  } else if (!std::strcmp(name, "Search") && equals && !std::strcmp(equals + 1, "classic")) {
    selectSearch(SearchClassic);
  } else if (!std::strcmp(name, "MultiPV")) {
    int lines = 0;
    if (equals && readInteger(equals + 1, lines) && lines >= 1 && lines <= MAX_MULTI_PV) protocol2MultiPv = lines;
    else std::printf("Error (MultiPV wants 1 to %d): %s\n", MAX_MULTI_PV, arguments);
  } else {
    print("Error (unknown option): %s", arguments);
  }
}

// How a command meets a search in progress.
enum DuringSearch {
  RunsAlongside,  // performed at once, the search goes on
  StopsSearch,    // the search ends without a move; the loop performs it
  PongAfterMove,  // "ping": at once in analysis, after the move when the engine is on move
  MovesNow,       // "?"
};

struct Protocol2Command {
  const char* name;
  void (*handle)(const char* arguments);
  DuringSearch duringSearch;
};

const Protocol2Command commands[] = {
    {"xboard", nothing, RunsAlongside},
    {"protover", features, RunsAlongside},
    {"accepted", nothing, RunsAlongside},
    {"rejected", nothing, RunsAlongside},
    {"new", newGame, StopsSearch},
    {"variant", variant, RunsAlongside},
    {"quit", quit, StopsSearch},
    {"random", nothing, RunsAlongside},
    {"force", force, StopsSearch},
    {"go", go, StopsSearch},
    {"white", playWhite, StopsSearch},
    {"black", playBlack, StopsSearch},
    {"level", level, RunsAlongside},
    {"st", secondsPerMove, RunsAlongside},
    {"sd", depthLimit, RunsAlongside},
    {"time", ownTimeCommand, RunsAlongside},
    {"otim", opponentTimeCommand, RunsAlongside},
    {"usermove", userMove, StopsSearch},
    {"?", nothing, MovesNow},
    {"ping", ping, PongAfterMove},
    {"draw", nothing, RunsAlongside},  // declined by saying nothing
    {"result", result, StopsSearch},
    {"setboard", setBoard, StopsSearch},
    {"edit", edit, StopsSearch},
    {"hint", hint, RunsAlongside},
    {"bk", book, RunsAlongside},
    {"undo", undo, StopsSearch},
    {"remove", retract, StopsSearch},
    {"hard", hard, RunsAlongside},
    {"easy", easy, RunsAlongside},  // ends a ponder search in progress
    {"post", post, RunsAlongside},
    {"nopost", noPost, RunsAlongside},
    {"analyze", analyze, StopsSearch},
    {"exit", exitAnalysis, StopsSearch},
    {".", nothing, RunsAlongside},  // the status line is the search's; nothing outside one
    {"name", nothing, RunsAlongside},
    {"rating", nothing, RunsAlongside},
    {"ics", nothing, RunsAlongside},
    {"computer", nothing, RunsAlongside},
    {"cores", cores, RunsAlongside},
    {"memory", memory, StopsSearch},
    {"option", option, RunsAlongside},
};

const Protocol2Command* findCommand(const char* word) {
  for (const Protocol2Command& c : commands)
    if (!std::strcmp(c.name, word)) return &c;
  return nullptr;
}

void editLine(const char* line) {
  char reply[TEXT_SIZE];
  editCommand(line, reply);  // "." ends the game's edit mode
  if (!engine.game.editMode) {
    state.positionRefused = false;
    state.hintPly = -1;
    state.setUpWhiteEp = state.setUpBlackEp = -1;
    state.analysisDue = true;
  }
}

void handleLine(const char* line) {
  logLine(gameLog, "entree: %s", line);
  char word[64];
  const char* arguments = firstWord(line, word, sizeof word);
  // "ping" and "quit" are no edit sub-commands: an interface must get its pong.
  if (engine.game.editMode && std::strcmp(word, "ping") && std::strcmp(word, "quit")) {
    editLine(line);
    return;
  }
  const Protocol2Command* command = findCommand(word);
  if (command) {
    command->handle(arguments);
  } else if (looksLikeMove(word)) {
    playUserMove(word);  // a move sent without "usermove"
  } else {
    print("Error (unknown command): %s", word);
  }
}

// ---- services for the searches ----

bool readProtocol2Line(char* line, int size) {
  for (;;) {
    int length = 0, c;
    while ((c = inputReadChar()) != INPUT_EOF && c != '\n')
      if (c != '\r' && c != 0 && length < size - 1) line[length++] = (char)c;
    line[length] = '\0';
    state.lineArrival = wallClockCentiseconds();
    if (*skipBlanks(line)) return true;
    if (c == INPUT_EOF) return false;
  }
}

// A ponder hit: the opponent's move is the reply pondered on, and is played
// in the game as any move of the opponent's is.
bool playPonderedReply(const char* line, const char* text) {
  ScoredMove legal;
  if (!readUserMove(text, legal) || legal.move != state.ponderedReply) return false;
  logLine(gameLog, "entree: %s", line);
  playGameMove(engine.game.position, legal, engine.game.sideToMove);
  engine.game.sideToMove = 1 - engine.game.sideToMove;
  state.analysisDue = true;
  logBoard(engine.game.position, gameLog);
  return true;
}

LineDuringSearch handleLineDuringSearch(char* line, Protocol2SearchKind kind) {
  if (engine.game.editMode) return LineStops;
  char word[64];
  const char* arguments = firstWord(line, word, sizeof word);
  const Protocol2Command* command = findCommand(word);
  if (kind == Pondering) {
    // The opponent's move ends the ponder search: a hit goes on with it,
    // any other move is played by the loop after it. So does "easy".
    if (!std::strcmp(word, "easy")) return LineStops;
    char move[16];
    if (!std::strcmp(word, "usermove")) {
      firstWord(arguments, move, sizeof move);
      return playPonderedReply(line, move) ? LinePonderHit : LineStops;
    }
    if (!command && looksLikeMove(word)) return playPonderedReply(line, word) ? LinePonderHit : LineStops;
  }
  bool analysing = kind == Analysing;
  if (!command) {
    if (looksLikeMove(word)) return LineStops;
    handleLine(line);  // its error line
    return LineHandled;
  }
  switch (command->duringSearch) {
    case RunsAlongside:
      if (!std::strcmp(word, ".")) {
        logLine(gameLog, "entree: %s", line);
        if (analysing) printAnalysisStatus();
      } else {
        handleLine(line);
      }
      return LineHandled;
    case PongAfterMove:
      // The engine is on move only in a search of its move: pondering, it answers at once.
      if (kind == SearchingMove) return LineWaits;
      handleLine(line);
      return LineHandled;
    case MovesNow:
      logLine(gameLog, "entree: %s", line);
      return LineMoveNow;
    case StopsSearch:
      return LineStops;
  }
  return LineStops;
}

bool thinkingLinesWanted() { return state.post; }

Protocol2Services searchServices() {
  return Protocol2Services{readProtocol2Line, handleLineDuringSearch, thinkingLinesWanted,
                           protocol2Caps.depth, protocol2Caps.centiseconds};
}

// ---- pondering

// The book would answer in pos at once: a search there is not needed.
bool bookAnswers(Position& pos, int side) {
  if (!engine.book.loaded || pos.bookMissCount > 2) return false;
  static MoveList moves;
  generateLegalMoves(pos, 1, side, moves);
  bool found = false;
  for (int i = 0; i < moves.count && !found; i++) {
    makeMove(pos, 1, moves.moves[i], side);
    found = bookWeight(engine.book, pos.hashKey, side) > 0;
    unmakeMove(pos, 1, moves.moves[i], side);
  }
  return found;
}

// Right after the engine's move, with pondering on: the position after the
// reply its search expected, into afterReply, when that reply is legal and
// leaves a game the engine would search.
bool ponderIsDue(Position& afterReply) {
  if (!state.ponder || state.analysing || engine.game.editMode || state.engineColour == NO_COLOUR) return false;
  int opponent = engine.game.sideToMove;
  Position& pos = engine.game.position;
  if (state.engineColour == opponent || state.hintPly != pos.gamePly || !positionCanBeSearched()) return false;
  ScoredMove reply;
  if (!expectedReplyMove() || pos.gamePly + 1 >= MAX_GAME_PLY ||
      !findLegalMove(pos, expectedReplyMove(), 1, opponent, reply))
    return false;
  afterReply = pos;
  playGameMove(afterReply, reply, opponent);
  if (gameResultOf(afterReply, 1 - opponent)[0]) return false;
  if (state.bookEnabled && bookAnswers(afterReply, 1 - opponent)) return false;
  state.ponderedReply = reply.move;
  return true;
}

// On the opponent's time the engine searches the position after the reply it
// expects; on a hit it sends its move from that search, and ponders again.
void ponderIfDue() {
  static Position afterReply;
  state.ponderDue = false;
  if (!ponderIsDue(afterReply)) return;
  logLine(gameLog, "Pondering on: %s", expectedReplyText());
  ScoredMove best;
  if (ponderExpectedReply(afterReply, 1 - engine.game.sideToMove, searchServices(), best) == SearchStoppedByLine)
    return;  // the opponent's other move, or a command, waits for the loop
  sendEngineMove(best);  // due again: the loop ponders once the line kept for after the move is done
}

}  // namespace

void resetProtocol2State() { resetState(); }

void runProtocol2Loop() {
  inputEndOnSignal();
  char line[PROTOCOL2_LINE_SIZE];
  // The tournament search's table is made now, not at the first search, and
  // the classic one waits at 1 MB until it is selected.
  tableMegabytesAtStart = classicTableMegabytes();
  sizeEngineTables((SearchChoice)protocol2SearchChoice, tableMegabytesAtStart, false);
  seedPlayingStrength(protocol2Strength);
  while (!state.quitRequested) {
    std::fflush(stdout);
    if (state.analysing && state.analysisDue && !engine.game.editMode) {
      state.analysisDue = false;
      if (positionCanBeSearched() &&
          analysePosition(engine.game.sideToMove, searchServices()) == SearchStoppedByLine)
        state.analysisDue = true;  // the same position is searched again after the line
    }
    if (!takeKeptLine(line, sizeof line)) {
      if (state.ponderDue) {
        ponderIfDue();
        continue;
      }
      if (!readProtocol2Line(line, sizeof line)) break;
    }
    handleLine(line);
  }
  endTournamentThreads();
  sizeEngineTables(SearchClassic, tableMegabytesAtStart, false);
  std::fflush(stdout);
}
