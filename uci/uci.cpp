#include "uci/uci.h"

#include <cerrno>
#include <cstdarg>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/guifiles.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/strength.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "notation/fen.h"
#include "notation/output.h"
#include "notation/parse.h"
#include "notation/variation.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tournament_threads.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

// A line holds the longest game the history can take ("position startpos
// moves" and six characters a half-move) with room to spare.
const int LINE_SIZE = 32768;
const int MAX_WORDS = LINE_SIZE / 2;
// The classic search's lines shown so far, which carry a later line on past
// a table entry.
ShownLines shownLines;

// Room for one output line: an info line with a full variation, or a book list.
const int OUTPUT_SIZE = BOOK_TEXT_SIZE + 64;

const int DEFAULT_MOVE_OVERHEAD = 50;
const int MAX_MOVE_OVERHEAD = 5000;

struct UciOptions {
  bool ownBook;
  int moveOverhead;  // milliseconds
  bool ponder;
  bool gameLog;
  SearchChoice search;
  int multiPv;  // the tournament search's lines; the classic search shows one
  PlayingStrength strength;
  int hashMegabytes;  // the selected search's table; the other's is kept at 1 MB
};

UciOptions options = {true, DEFAULT_MOVE_OVERHEAD, false, true, SearchTournament, 1, {false, STRONGEST_ELO, 0}, 1};
// The classic table's size when the session started, given back at its end.
int classicMegabytesAtStart = 1;

char line[LINE_SIZE];
// A command that came during a search and ended it; handled after "bestmove".
char heldLine[LINE_SIZE];
bool haveHeldLine = false;
bool quitRequested = false;

// Whether the game logs were on when the session began ("-n" turns them off).
bool gameLogsAtStart = true;
// The current log has seen a search: the next "ucinewgame" starts the next one.
bool gameLogUsed = false;

// The state of the "go" in progress.
struct GoState {
  bool running;        // a search (or the wait for its end) is in progress
  bool waitForStop;    // infinite or ponder: no "bestmove" before "stop" or "ponderhit"
  bool pondering;      // "go ponder" and no "ponderhit" yet
  bool stopRequested;  // "stop", or a command that ends the search
  UciAllotment allotment;  // the clock's limits, applied at "ponderhit" when pondering
  int64_t startTime;   // milliseconds, when "go" was read (again at "ponderhit")
  int64_t searchStartTime;  // when "go" was read, kept at "ponderhit": the pondered nodes were searched then
  int side;
  bool haveLine;       // a best line of this search was shown
  int lineDepth;
  int lineScore;
  const char* lineBound;  // "", " lowerbound" or " upperbound"
};

GoState go;

// ---------------------------------------------------------------- output

// One line in one write, so that a client never reads half of it.
void printLine(const char* text) {
  char out[OUTPUT_SIZE + 1];
  size_t length = std::strlen(text);
  if (length > OUTPUT_SIZE - 1) length = OUTPUT_SIZE - 1;
  std::memcpy(out, text, length);
  out[length] = '\n';
  std::fwrite(out, 1, length + 1, stdout);
  std::fflush(stdout);
}

void printLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printLinef(const char* format, ...) {
  char text[OUTPUT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  printLine(text);
}

// An "info string" line, also written to the game log.
void printInfoString(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printInfoString(const char* format, ...) {
  char text[OUTPUT_SIZE];
  std::strcpy(text, "info string ");
  size_t used = std::strlen(text);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, sizeof text - used, format, args);
  va_end(args);
  printLine(text);
  logLine(gameLog, "%s", text);
}

// Moves in UCI's coordinate form: every promotion with its letter.
void uciMoveText(Move move, char* text) { moveToCoordinateText(ScoredMove{move, 0}, text); }

// ---------------------------------------------------------------- the game log

void startNextGameLog() {
  if (!gameLogUsed) return;
  startNewGameLog(gameLog);
  gameLogUsed = false;
}

// ---------------------------------------------------------------- words

// Splits text in place at blanks and tabs; returns the number of words.
int splitWords(char* text, char** words) {
  int count = 0;
  char* p = text;
  while (*p && count < MAX_WORDS) {
    while (*p == ' ' || *p == '\t' || *p == '\r') p++;
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r') p++;
    if (*p) *p++ = '\0';
  }
  return count;
}

bool equalsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// A decimal number, possibly signed, held within the 64-bit range; false
// when the word is not one.
bool readNumber(const char* word, int64_t& value) {
  errno = 0;
  char* end;
  long long number = std::strtoll(word, &end, 10);
  if (end == word || *end) return false;
  value = number;  // strtoll holds an overlong number at the bounds
  return true;
}

// ---------------------------------------------------------------- moves

// The legal move of side's list that the text names, or null. UCI takes
// only a move's own text: lower case, the promotion letter always given.
const ScoredMove* findMove(const MoveList& list, const char* text, int side) {
  ScoredMove parsed;
  if (!parseCoordinateMove(engine.game.position, text, 1, side, parsed)) return nullptr;
  const ScoredMove* found = findSameMove(list, parsed.move);
  if (!found) return nullptr;
  char name[8];
  uciMoveText(found->move, name);
  return std::strcmp(name, text) ? nullptr : found;
}

// ---------------------------------------------------------------- info lines

int hashFull() {
  if (!engine.table.whiteEntries || engine.table.entryCount <= 0) return 0;
  int sample = engine.table.entryCount < 500 ? engine.table.entryCount : 500;
  int used = 0;
  for (int i = 0; i < sample; i++) {
    used += engine.table.whiteEntries[i].key != 0 || engine.table.whiteEntries[i].data != 0;
    used += engine.table.blackEntries[i].key != 0 || engine.table.blackEntries[i].data != 0;
  }
  return used * 1000 / (2 * sample);
}

// "cp N" from the side to move, or "mate N" for a mate in N moves (mateMoves,
// 0 for no mate; negative when the side to move is mated).
void scoreWordsOf(int score, int mateMoves, char* text, int size) {
  if (mateMoves != 0) std::snprintf(text, size, "mate %d", mateMoves);
  else std::snprintf(text, size, "cp %d", score);
}

// The classic search's score, its mate counted from the line shown.
void scoreText(int score, int lineLength, bool lineMates, char* text, int size) {
  scoreWordsOf(score, mateDistanceInMoves(score, lineLength, lineMates), text, size);
}

int64_t elapsedMilliseconds() {
  int64_t elapsed = readWallClockMilliseconds() - go.startTime;
  return elapsed > 0 ? elapsed : 0;
}

void logOutput(const char* text) { logLine(gameLog, "%s", text); }

// One info line about a legal best line.
void printBestLine(int depth, int score, const char* bound, int64_t nodes, const LegalVariation& line) {
  char scoreWords[32];
  scoreText(score, line.length, line.endsInMate, scoreWords, sizeof scoreWords);
  int64_t elapsed = elapsedMilliseconds();
  int64_t nps = nodes * 1000 / (elapsed > 0 ? elapsed : 1);
  char text[OUTPUT_SIZE];
  int used = std::snprintf(text, sizeof text,
                           "info depth %d score %s%s nodes %" PRId64 " nps %" PRId64
                           " time %" PRId64 " hashfull %d",
                           depth, scoreWords, bound, nodes, nps, elapsed, hashFull());
  if (line.length > 0) {
    used += std::snprintf(text + used, sizeof text - used, " pv");
    for (int i = 0; i < line.length; i++) {
      char name[8];
      uciMoveText(line.moves[i].move, name);
      used += std::snprintf(text + used, sizeof text - used, " %s", name);
    }
  }
  printLine(text);
  logOutput(text);
}

// The same for the search's best line now, walked from the root.
void printCurrentBestLine(const SearchWorker& w, int depth, int score, const char* bound) {
  static LegalVariation line;
  lineToShow(engine.game.position, go.side, w.pvTable[1], w.foundEnd[1], w.pvEnd[1], depth, engine.table, shownLines, line);
  printBestLine(depth, score, bound, w.nodeCount, line);
}

// ---------------------------------------------------------------- input during a search

enum LineKind { LineIgnored, LineIsReady, LineStop, LinePonderHit, LineQuit, LineCommand };

LineKind kindOf(const char* text) {
  char word[16];
  int length = 0;
  while (*text == ' ' || *text == '\t') text++;
  while (*text && *text != ' ' && *text != '\t' && *text != '\r' && length < 15) word[length++] = *text++;
  word[length] = '\0';
  if (*text && *text != ' ' && *text != '\t' && *text != '\r') return LineIgnored;  // a longer word
  if (!std::strcmp(word, "isready")) return LineIsReady;
  if (!std::strcmp(word, "stop")) return LineStop;
  if (!std::strcmp(word, "ponderhit")) return LinePonderHit;
  if (!std::strcmp(word, "quit")) return LineQuit;
  static const char* const commands[] = {"uci", "setoption", "ucinewgame", "position", "go"};
  for (const char* command : commands)
    if (!std::strcmp(word, command)) return LineCommand;
  return LineIgnored;
}

// Reads one line into `line` and logs it; false at the end of input (which
// ends the session as "quit" does).
bool readLine(bool& cut) {
  if (!inputReadLine(line, sizeof line, cut)) return false;
  logLine(gameLog, "entree: %s", line);
  return true;
}

// The tournament search in progress, whose limits a ponder hit sets.
TournamentSearch* tournamentRunning = nullptr;
TournamentTime tournamentTime;

void ponderHit(SearchWorker& w) {
  if (!go.pondering) return;
  go.pondering = false;
  go.waitForStop = false;
  go.startTime = readWallClockMilliseconds();
  if (tournamentRunning) {
    TournamentLimits& limits = tournamentRunning->limits;
    limits.startTime = go.startTime;
    limits.infinite = !limits.timed && limits.depthLimit == 0 && limits.nodeLimit == 0 && limits.mateMoves == 0;
    limits.soft = tournamentTime.soft;
    limits.hard = tournamentTime.hard;
    return;
  }
  if (go.allotment.timed)
    restartSearchClock(w, go.allotment.allotted, go.allotment.maximum);
  else
    restartSearchClock(w, NO_TIME_LIMIT, 0);
}

// Handles one line read while a "go" is in progress; true when the search
// must end.
bool handleLineDuringGo(SearchWorker& w, bool cut) {
  if (cut) return false;
  switch (kindOf(line)) {
    case LineIsReady:
      printLine("readyok");
      return false;
    case LineStop:
      go.stopRequested = true;
      return true;
    case LinePonderHit:
      ponderHit(w);
      return false;
    case LineQuit:
      quitRequested = true;
      return true;
    case LineCommand:
      // Sent without "stop" first: the search ends, the command waits for its turn.
      std::memcpy(heldLine, line, sizeof heldLine);
      haveHeldLine = true;
      go.stopRequested = true;
      return true;
    case LineIgnored:
      return false;
  }
  return false;
}

// ---------------------------------------------------------------- search hooks

void onNewBestLine(const SearchWorker& w, int depth) {
  int score = w.pvTable[1][1].score;
  const char* bound = score >= w.root_beta ? " lowerbound" : "";
  go.haveLine = true;
  go.lineDepth = depth;
  go.lineScore = score;
  go.lineBound = bound;
  printCurrentBestLine(w, depth, score, bound);
}

void onFailLow(const SearchWorker& w, int depth, ScoredMove) {
  go.lineDepth = depth;
  go.lineScore = w.root_score;
  go.lineBound = " upperbound";
  if (go.haveLine) printCurrentBestLine(w, depth, w.root_score, " upperbound");
}

// Every 256 nodes: whatever has arrived is read, line by line.
bool pollUciInput(SearchWorker& w) {
  if (haveHeldLine || quitRequested || go.stopRequested) return true;
  while (inputPending()) {
    bool cut;
    if (!readLine(cut)) {
      quitRequested = true;
      return true;
    }
    if (handleLineDuringGo(w, cut)) return true;
  }
  return false;
}


void useUciSearchHooks() {
  // No fail-high report: the best line that failed high was shown as a lower bound.
  // Root move, best line, fail high, fail low, mate, input, interruption, iteration.
  engine.search.hooks = SearchHooks{quietRootMove, onNewBestLine, quietMoveReport, onFailLow,
                                    quietLine, pollUciInput, stopAfterInterruption, quietLine};
}

// ---------------------------------------------------------------- go

// After a search that may not answer on its own: waits for "stop" or "ponderhit".
void waitForStopOrPonderHit() {
  while (go.waitForStop && !go.stopRequested && !quitRequested && !haveHeldLine) {
    bool cut;
    if (!readLine(cut)) {
      quitRequested = true;
      return;
    }
    if (handleLineDuringGo(engine.search, cut)) return;
  }
}

void printBestMove(Move best, Move ponder) {
  char bestText[8], ponderText[8], text[32];
  uciMoveText(best, bestText);
  if (ponder) {
    uciMoveText(ponder, ponderText);
    std::snprintf(text, sizeof text, "bestmove %s ponder %s", bestText, ponderText);
  } else {
    std::snprintf(text, sizeof text, "bestmove %s", bestText);
  }
  printLine(text);
  logOutput(text);
}

bool isGoKeyword(const char* word) {
  static const char* const keywords[] = {"wtime",    "btime", "winc",  "binc", "movestogo", "movetime",
                                         "depth",    "nodes", "mate",  "infinite", "ponder",
                                         "searchmoves"};
  for (const char* keyword : keywords)
    if (!std::strcmp(word, keyword)) return true;
  return false;
}

// The answer's lines for a book move: the book's candidates, then the move.
void printBookLines(Move best) {
  char text[OUTPUT_SIZE];
  std::strcpy(text, "info string ");
  bookCandidatesToText(engine.bookChoice, text + std::strlen(text));
  printLine(text);
  logOutput(text);
  char name[8];
  uciMoveText(best, name);
  printLinef("info depth 0 score cp 0 nodes 0 time %" PRId64 " pv %s", elapsedMilliseconds(), name);
}

// ---------------------------------------------------------------- the tournament search

// One info line of the tournament search: its best line, or with several
// lines wanted, the line of number multiPv (0: no number shown).
void printTournamentVariation(const TournamentSearch& search, int depth, int multiPv, int score, TableBound bound,
                              const Move* moves, int length) {
  char scoreWords[32];
  scoreWordsOf(score, tournamentMateMoves(score), scoreWords, sizeof scoreWords);
  const char* boundWord = bound == TableLower ? " lowerbound" : bound == TableUpper ? " upperbound" : "";
  int64_t elapsed = elapsedMilliseconds();
  int64_t nodes = tournamentNodes(search);
  // The nodes include those searched while pondering, the time shown does not.
  int64_t searched = elapsed + (go.startTime - go.searchStartTime);
  int64_t nps = nodes * 1000 / (searched > 0 ? searched : 1);
  int seldepth = search.seldepth - 1 > depth ? search.seldepth - 1 : depth;
  char text[OUTPUT_SIZE];
  int used = std::snprintf(text, sizeof text,
                           "info depth %d seldepth %d", depth, seldepth);
  if (multiPv > 0) used += std::snprintf(text + used, sizeof text - used, " multipv %d", multiPv);
  used += std::snprintf(text + used, sizeof text - used,
                        " score %s%s nodes %" PRId64 " nps %" PRId64 " time %" PRId64 " hashfull %d", scoreWords,
                        boundWord, nodes, nps, elapsed, tournamentTableFull(*search.table));
  if (length > 0) {
    used += std::snprintf(text + used, sizeof text - used, " pv");
    for (int i = 0; i < length && used < (int)sizeof text - 8; i++) {
      char name[8];
      uciMoveText(moves[i], name);
      used += std::snprintf(text + used, sizeof text - used, " %s", name);
    }
  }
  printLine(text);
  logOutput(text);
}

void printTournamentLine(const TournamentSearch& search, int depth, int score, TableBound bound) {
  printTournamentVariation(search, depth, 0, score, bound, search.bestLine, search.bestLength);
}

void onTournamentLines(const TournamentSearch& search, int depth) {
  go.haveLine = true;
  go.lineDepth = depth;
  go.lineScore = search.lines[0].score;
  go.lineBound = "";
  for (int i = 0; i < search.lineCount; i++)
    printTournamentVariation(search, depth, i + 1, search.lines[i].score, TableExact, search.lines[i].moves,
                             search.lines[i].length);
}

void onTournamentLine(const TournamentSearch& search, int depth, int score, TableBound bound) {
  go.haveLine = true;
  go.lineDepth = depth;
  go.lineScore = score;
  go.lineBound = bound == TableLower ? " lowerbound" : bound == TableUpper ? " upperbound" : "";
  printTournamentLine(search, depth, score, bound);
}

bool onTournamentPoll(TournamentSearch&) { return pollUciInput(engine.search); }

// Once a search has run this long, each root move it starts is shown.
const int64_t CURRENT_MOVE_AFTER = 3000;

void onTournamentRootMove(const TournamentSearch& search, int depth, int moveIndex, int) {
  if (readWallClockMilliseconds() - go.searchStartTime < CURRENT_MOVE_AFTER) return;
  char name[8];
  uciMoveText(search.rootMoves[moveIndex].move, name);
  printLinef("info depth %d currmove %s currmovenumber %d", depth, name, moveIndex + 1);
}

// The held rating's searches take one candidate at a time as their root: no move in hand to show.
void silentTournamentRootMove(const TournamentSearch&, int, int, int) {}

// The book's move, shown as the classic search shows it; false when the book has none.
bool playTournamentBookMove(int side, const MoveList& legal) {
  static MoveList candidates;
  candidates = legal;
  if (!chooseBookMove(engine.book, engine.game.position, side, candidates, engine.bookChoice)) return false;
  printBookLines(engine.bookChoice.move.move);
  waitForStopOrPonderHit();
  printBestMove(engine.bookChoice.move.move, 0);
  return true;
}

void tournamentGo(int side, const UciClock& clock, int64_t depth, int64_t nodes, int64_t mate, bool infinite,
                  bool ponder, const Move* named, int namedCount, int64_t readTime, const MoveList& legal) {
  TournamentSearch& search = engineTournamentSearch();
  TournamentLimits& limits = search.limits;
  limits = TournamentLimits{};
  limits.clock = readWallClockMilliseconds;
  limits.startTime = readTime;
  tournamentTime = TournamentTime{0, 0};
  if (clock.remaining >= 0)
    tournamentTime = tournamentAllotment(clock.remaining, clock.increment, clock.movesToGo, options.moveOverhead);
  if (clock.moveTime >= 0) {
    // A fixed time per move, as the classic search takes it.
    int64_t fixed = go.allotment.allotted;
    tournamentTime.soft = tournamentTime.hard = fixed;
  }
  limits.timed = go.allotment.timed;
  limits.fixedTime = clock.moveTime >= 0;
  bool anyLimit = go.allotment.timed || depth > 0 || nodes > 0 || mate > 0;
  limits.infinite = infinite || ponder || !anyLimit;
  if (!ponder) {
    limits.soft = tournamentTime.soft;
    limits.hard = tournamentTime.hard;
  }
  if (mate > MAX_SEARCH_DEPTH) mate = MAX_SEARCH_DEPTH;
  limits.mateMoves = (int)mate;
  int64_t plies = depth > 0 ? depth : mate > 0 ? 2 * mate + 2 : 0;
  if (plies > MAX_SEARCH_DEPTH) plies = MAX_SEARCH_DEPTH;
  limits.depthLimit = (int)plies;
  limits.nodeLimit = nodes;
  limits.rootMoveCount = namedCount;
  for (int i = 0; i < namedCount; i++) limits.rootMoves[i] = named[i];
  search.hooks.bestLine = onTournamentLine;
  search.hooks.pollInput = onTournamentPoll;
  // Analysis (a bare "go infinite") is at full strength; play and pondering at the rating.
  bool weakened = strengthIsLimited(options.strength) && !(infinite && !ponder);
  search.hooks.rootMoveStarted = weakened ? silentTournamentRootMove : onTournamentRootMove;
  search.hooks.lines = onTournamentLines;
  limits.multiPv = options.multiPv;

  bool useBook = options.ownBook && !limits.infinite && namedCount == 0 && mate == 0;
  if (useBook && playTournamentBookMove(side, legal)) {
    go.running = false;
    return;
  }

  tournamentRunning = &search;
  if (weakened)
    runWeakenedSearch(search, engine.game.position, side, options.strength);
  else
    runTournamentThreads(search, engine.game.position, side);
  tournamentRunning = nullptr;
  waitForStopOrPonderHit();
  Move best = search.bestMove ? search.bestMove : legal.moves[0].move;
  if (go.haveLine && search.lineCount > 0) {
    // The last finished iteration's lines were shown, and the move is their first.
  } else if (go.haveLine) {
    // After a stop in a fail high its move is played on that depth's bound.
    int depth = search.bestBound == TableLower ? search.iterationDepth
                : search.completedDepth > 0    ? search.completedDepth
                                               : go.lineDepth;
    printTournamentLine(search, depth, search.bestScore, search.bestBound);
  } else {
    char name[8];
    uciMoveText(best, name);
    printLinef("info depth 0 score cp 0 nodes %" PRId64 " time %" PRId64 " pv %s", tournamentNodes(search),
               elapsedMilliseconds(), name);
  }
  printBestMove(best, search.bestMove ? search.ponderMove : 0);
  go.running = false;
}

void goCommand(char** words, int count, int64_t readTime) {
  UciClock clock = {-1, -1, -1, -1};
  int64_t depth = 0, nodes = 0, mate = 0;
  bool infinite = false, ponder = false;
  int side = engine.game.sideToMove;
  static MoveList legal;
  generateLegalMoves(engine.game.position, 1, side, legal);
  Move named[MOVE_LIST_SIZE];
  int namedCount = 0;
  bool searchMovesGiven = false;
  for (int i = 1; i < count; i++) {
    const char* word = words[i];
    int64_t value = 0;
    bool number = i + 1 < count && readNumber(words[i + 1], value);
    bool own = (side == WHITE) == (word[0] == 'w');
    if (!std::strcmp(word, "infinite")) {
      infinite = true;
    } else if (!std::strcmp(word, "ponder")) {
      ponder = true;
    } else if (!std::strcmp(word, "searchmoves")) {
      searchMovesGiven = true;
      // The moves run to the next keyword of "go"; a word that names no legal
      // move is passed over, and the others are still searched.
      while (i + 1 < count && !isGoKeyword(words[i + 1])) {
        const ScoredMove* found = findMove(legal, words[i + 1], side);
        if (found && namedCount < MOVE_LIST_SIZE) named[namedCount++] = found->move;
        i++;
      }
    } else if (!number) {
      continue;  // an unknown word, or a keyword without its number
    } else {
      i++;
      if (!std::strcmp(word, "wtime") || !std::strcmp(word, "btime")) {
        if (own) clock.remaining = value < 0 ? 0 : value;
      } else if (!std::strcmp(word, "winc") || !std::strcmp(word, "binc")) {
        if (own) clock.increment = value < 0 ? 0 : value;
      } else if (!std::strcmp(word, "movestogo")) {
        clock.movesToGo = value;
      } else if (!std::strcmp(word, "movetime")) {
        clock.moveTime = value < 0 ? 0 : value;
      } else if (!std::strcmp(word, "depth")) {
        depth = value < 1 ? 1 : value;
      } else if (!std::strcmp(word, "nodes")) {
        nodes = value < 1 ? 1 : value;
      } else if (!std::strcmp(word, "mate")) {
        mate = value < 1 ? 1 : value;
      } else {
        i--;  // not a keyword of "go": its number is looked at on its own
      }
    }
  }
  if (searchMovesGiven && namedCount == 0)
    printInfoString("searchmoves names no legal move: every move is searched");

  go = GoState();
  go.running = true;
  go.side = side;
  go.startTime = readTime;
  go.searchStartTime = readTime;
  go.lineBound = "";
  go.allotment = computeUciAllotment(clock, options.moveOverhead);
  go.pondering = ponder;
  go.waitForStop = infinite || ponder;
  gameLogUsed = true;
  logBoard(engine.game.position, gameLog);
  logLine(gameLog, "%s", "");

  if (legal.count == 0) {
    // Nothing to play: the answer the protocol has for it, after the stop it may wait for.
    const char* text =
        inCheck(engine.game.position, side) ? "info depth 0 score mate 0" : "info depth 0 score cp 0";
    waitForStopOrPonderHit();
    printLine(text);
    logOutput(text);
    printLine("bestmove 0000");
    logOutput("bestmove 0000");
    go.running = false;
    return;
  }

  // A rating below full strength is played by the tournament search, whichever is chosen.
  if (options.search == SearchTournament || strengthIsLimited(options.strength)) {
    tournamentGo(side, clock, depth, nodes, mate, infinite, ponder, named, namedCount, readTime, legal);
    return;
  }

  resetSearchLimits(engine.search.limits);
  engine.search.limits.clock = readWallClockMilliseconds;
  engine.search.limits.startTime = readTime;
  // Without a clock the search runs until its other limits, "stop" or a mate.
  bool timeLimited = go.allotment.timed && !infinite && !ponder;
  engine.search.limits.allottedTime = timeLimited ? go.allotment.allotted : NO_TIME_LIMIT;
  engine.search.limits.maximumTime = timeLimited ? go.allotment.maximum : 0;
  bool anyLimit = go.allotment.timed || depth > 0 || nodes > 0 || mate > 0;
  engine.search.limits.infinite = infinite || ponder || !anyLimit;
  // A mate in N is searched to 2N plies; N is held first, so that no client's
  // number overflows the product.
  if (mate > MAX_SEARCH_DEPTH) mate = MAX_SEARCH_DEPTH;
  int64_t plies = mate > 0 ? 2 * mate : depth;
  if (plies > MAX_SEARCH_DEPTH) plies = MAX_SEARCH_DEPTH;
  engine.search.limits.depthLimit = (int32_t)plies;
  engine.search.limits.nodeLimit = nodes;
  engine.search.limits.rootMoveCount = namedCount;
  for (int i = 0; i < namedCount; i++) engine.search.limits.rootMoves[i] = named[i];
  engine.search.limits.useBook =
      options.ownBook && !engine.search.limits.infinite && namedCount == 0 && mate == 0;

  static SearchResult result;
  bool fromBook = engineThink(side, result);
  waitForStopOrPonderHit();

  Move best = result.best.move;
  Move ponderMove = 0;
  if (fromBook) {
    printBookLines(best);
  } else {
    if (!go.haveLine || !result.bestIsRootMove) {
      // Stopped before any root move was searched: the first in the search's order.
      best = result.rootMoveCount > 0 ? result.firstRootMove.move : legal.moves[0].move;
      char name[8];
      uciMoveText(best, name);
      printLinef("info depth 0 score cp 0 nodes %" PRId64 " time %" PRId64 " pv %s", result.nodes,
                 elapsedMilliseconds(), name);
    } else {
      lineToShow(engine.game.position, side, result.line, result.foundLineEnd, result.lineEnd, go.lineDepth, engine.table, shownLines,
                 result.variation);
      printBestLine(go.lineDepth, go.lineScore, go.lineBound, result.nodes, result.variation);
      ponderMove = result.variation.length >= 2 ? result.variation.moves[1].move : 0;
    }
  }
  printBestMove(best, ponderMove);
  go.running = false;
}

// ---------------------------------------------------------------- position

void positionCommand(char** words, int count) {
  static Position saved;
  saved = engine.game.position;
  int savedSide = engine.game.sideToMove;
  int side = WHITE;
  int i = 1;
  const char* refusal = nullptr;
  char reason[160];
  if (count >= 2 && !std::strcmp(words[1], "startpos")) {
    resetBoard(engine.game.position);
    computeDerivedState(engine.game.position);
    i = 2;
  } else if (count >= 2 && !std::strcmp(words[1], "fen")) {
    char fen[256 + 8];  // room for the clocks added below
    int length = 0;
    for (i = 2; i < count && std::strcmp(words[i], "moves"); i++) {
      int wordLength = (int)std::strlen(words[i]);
      if (length + wordLength + 2 > 256) {
        refusal = "FEN too long";
        break;
      }
      if (length) fen[length++] = ' ';
      std::memcpy(fen + length, words[i], wordLength);
      length += wordLength;
    }
    fen[length] = '\0';
    // Interfaces may leave the two clocks out: a fresh half-move count, move 1.
    int fields = i - 2;
    if (!refusal && (fields == 4 || fields == 5)) std::strcat(fen, fields == 4 ? " 0 1" : " 1");
    const char* error = "";
    if (!refusal && !setUpFen(engine.game.position, fen, side, error)) {
      std::snprintf(reason, sizeof reason, "illegal FEN: %s", error);
      refusal = reason;
    }
  } else {
    refusal = "position wants startpos or fen";
  }
  // Words before "moves" that mean nothing here are passed over.
  while (!refusal && i < count && std::strcmp(words[i], "moves")) i++;
  if (!refusal && i < count) {
    static MoveList legal;
    for (int k = i + 1; k < count; k++) {
      if (engine.game.position.gamePly >= MAX_GAME_PLY) {
        std::snprintf(reason, sizeof reason, "game too long: more than %d half-moves", MAX_GAME_PLY);
        refusal = reason;
        break;
      }
      generateLegalMoves(engine.game.position, 1, side, legal);
      const ScoredMove* found = findMove(legal, words[k], side);
      if (!found) {
        std::snprintf(reason, sizeof reason, "illegal move %.8s (half-move %d of the list)", words[k], k - i);
        refusal = reason;
        break;
      }
      playGameMove(engine.game.position, *found, side);
      side = 1 - side;
    }
  }
  if (refusal) {
    engine.game.position = saved;
    engine.game.sideToMove = savedSide;
    printInfoString("%s: the position stays as it was", refusal);
    return;
  }
  startNewPosition();
  engine.game.sideToMove = side;
}

// ---------------------------------------------------------------- options

void printIdentity() {
  int megabytes = options.hashMegabytes;
  printLine("id name Zerdo 2.2.3");
  printLine("id author the Zerdo developers");
  printLinef("option name Hash type spin default %d min 1 max %d", megabytes, MAX_TABLE_WIDTH);
  printLinef("option name Threads type spin default 1 min 1 max %d", MAX_TOURNAMENT_THREADS);
  printLine("option name Clear Hash type button");
  printLine("option name OwnBook type check default true");
  printLinef("option name Move Overhead type spin default %d min 0 max %d", DEFAULT_MOVE_OVERHEAD,
             MAX_MOVE_OVERHEAD);
  printLine("option name Ponder type check default false");
  printLinef("option name MultiPV type spin default 1 min 1 max %d", MAX_MULTI_PV);
  printLinef("option name Game Log type check default %s", gameLogsAtStart ? "true" : "false");
  printLine("option name Search type combo default tournament var tournament var classic");
  printLine("option name UCI_LimitStrength type check default false");
  printLinef("option name UCI_Elo type spin default %d min %d max %d", STRONGEST_ELO, WEAKEST_ELO, STRONGEST_ELO);
  printLine("uciok");
}

bool readCheckValue(const char* value, bool& result) {
  if (equalsIgnoringCase(value, "true") || !std::strcmp(value, "1")) {
    result = true;
    return true;
  }
  if (equalsIgnoringCase(value, "false") || !std::strcmp(value, "0")) {
    result = false;
    return true;
  }
  return false;
}

bool readSpinValue(const char* value, int low, int high, int& result) {
  int64_t number;
  if (!readNumber(value, number)) return false;
  result = (int)(number < low ? low : number > high ? high : number);
  return true;
}

// Only the selected search's table takes the size.
void setHash(int megabytes) {
  if (!sizeEngineTables(options.search, megabytes, true)) {
    printInfoString("Hash: no room for %d MB, the table stays as it was", megabytes);
    return;
  }
  options.hashMegabytes = selectedTableMegabytes(options.search);
  // Positions of 16 bytes, in either table.
  printInfoString("Hash: %d MB, %d positions", options.hashMegabytes, options.hashMegabytes * 65536);
}

// The other search: its table takes the size, the one left goes down to 1 MB.
void selectSearch(SearchChoice search) {
  if (search == options.search) return;
  options.search = search;
  if (!sizeEngineTables(search, options.hashMegabytes, false))
    printInfoString("Hash: no room for %d MB, the table stays as it was", options.hashMegabytes);
  options.hashMegabytes = selectedTableMegabytes(search);
}

// "setoption name NAME... [value VALUE...]": names and values of several words.
void setOptionCommand(char** words, int count) {
  char name[128] = "", value[128] = "";
  int i = 1;
  if (i < count && !std::strcmp(words[i], "name")) i++;
  for (char* into = name; i < count && std::strcmp(words[i], "value"); i++) {
    size_t used = std::strlen(into);
    std::snprintf(into + used, sizeof name - used, "%s%s", used ? " " : "", words[i]);
  }
  if (i < count) i++;  // "value"
  for (; i < count; i++) {
    size_t used = std::strlen(value);
    std::snprintf(value + used, sizeof value - used, "%s%s", used ? " " : "", words[i]);
  }
  bool check;
  int number;
  if (equalsIgnoringCase(name, "Hash")) {
    if (readSpinValue(value, 1, MAX_TABLE_WIDTH, number))
      setHash(number);
    else
      printInfoString("Hash wants a number of megabytes, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "Threads")) {
    // The tournament search's threads; the classic search keeps to one.
    if (!readSpinValue(value, 1, MAX_TOURNAMENT_THREADS, number))
      printInfoString("Threads wants a number of threads, not \"%s\"", value);
    else if (!setTournamentThreads(number))
      printInfoString("Threads: no room for %d threads, %d stay", number, tournamentThreads());
  } else if (equalsIgnoringCase(name, "Clear Hash")) {
    engine.table.dirty = true;
    clearTranspositionTable(engine.table);
    newTournamentGame();
  } else if (equalsIgnoringCase(name, "OwnBook")) {
    if (readCheckValue(value, check)) options.ownBook = check;
    else printInfoString("OwnBook wants true or false, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "Move Overhead")) {
    if (readSpinValue(value, 0, MAX_MOVE_OVERHEAD, number)) options.moveOverhead = number;
    else printInfoString("Move Overhead wants a number of milliseconds, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "MultiPV")) {
    // A number out of range is refused, not held: the client asked for lines it would not get.
    int64_t lines;
    if (readNumber(value, lines) && lines >= 1 && lines <= MAX_MULTI_PV) options.multiPv = (int)lines;
    else printInfoString("MultiPV wants a number of lines from 1 to %d, not \"%s\"", MAX_MULTI_PV, value);
  } else if (equalsIgnoringCase(name, "Ponder")) {
    if (readCheckValue(value, check)) options.ponder = check;
    else printInfoString("Ponder wants true or false, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "Search")) {
    if (equalsIgnoringCase(value, "tournament")) selectSearch(SearchTournament);
    else if (equalsIgnoringCase(value, "classic")) selectSearch(SearchClassic);
    else printInfoString("Search wants tournament or classic, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "UCI_LimitStrength")) {
    if (readCheckValue(value, check)) options.strength.limited = check;
    else printInfoString("UCI_LimitStrength wants true or false, not \"%s\"", value);
  } else if (equalsIgnoringCase(name, "UCI_Elo")) {
    if (readSpinValue(value, WEAKEST_ELO, STRONGEST_ELO, number)) options.strength.elo = number;
    else printInfoString("UCI_Elo wants a rating from %d to %d, not \"%s\"", WEAKEST_ELO, STRONGEST_ELO, value);
  } else if (equalsIgnoringCase(name, "Game Log")) {
    if (readCheckValue(value, check)) {
      options.gameLog = check;
      gameLogsEnabled = check;
    } else {
      printInfoString("Game Log wants true or false, not \"%s\"", value);
    }
  } else {
    printInfoString("no such option: %s", name);
  }
}

// ---------------------------------------------------------------- commands

void newGameCommand() {
  startNextGameLog();
  forgetShownLines(shownLines);
  engine.table.dirty = true;
  clearTranspositionTable(engine.table);
  resetBoard(engine.game.position);
  computeDerivedState(engine.game.position);
  startNewPosition();
  newTournamentGame();
  engine.game.sideToMove = WHITE;
}

// One command line; false after "quit".
bool handleLine(char* text, int64_t readTime) {
  static char* words[MAX_WORDS];
  int count = splitWords(text, words);
  if (count == 0) return true;
  const char* command = words[0];
  if (!std::strcmp(command, "quit")) return false;
  if (!std::strcmp(command, "uci")) {
    printIdentity();
  } else if (!std::strcmp(command, "isready")) {
    printLine("readyok");
  } else if (!std::strcmp(command, "setoption")) {
    setOptionCommand(words, count);
  } else if (!std::strcmp(command, "ucinewgame")) {
    newGameCommand();
  } else if (!std::strcmp(command, "position")) {
    positionCommand(words, count);
  } else if (!std::strcmp(command, "go")) {
    goCommand(words, count, readTime);
    if (quitRequested) return false;
  }
  // Anything else, "stop" and "ponderhit" with no search among them, is passed over.
  return true;
}

}  // namespace

void runUciSession() {
  inputEndOnSignal();
  char notice[GUI_NOTICE_SIZE];
  placeGuiGameLogs(notice, sizeof notice);
  if (guiFilePlacementEnabled()) logLine(gameLog, "entree: uci");
  loadInstalledBookForUci();
  gameLogsAtStart = gameLogsEnabled;
  classicMegabytesAtStart = classicTableMegabytes();
  options = UciOptions{true, DEFAULT_MOVE_OVERHEAD, false, gameLogsAtStart, SearchTournament, 1, {false, STRONGEST_ELO, 0},
                       classicMegabytesAtStart};
  seedPlayingStrength(options.strength);
  haveHeldLine = false;
  quitRequested = false;
  gameLogUsed = false;
  useUciSearchHooks();
  // The tournament search's table is made now, not at the first "go", and
  // the classic one waits at 1 MB until it is selected.
  sizeEngineTables(SearchTournament, options.hashMegabytes, false);
  // The console's prompt came before the token: its line ends here, so that
  // "id name" starts a line of its own.
  if (!xboardMode) printLine("");
  printIdentity();
  if (notice[0] != '\0') printInfoString("%s", notice);
  for (;;) {
    int64_t readTime;
    if (haveHeldLine) {
      std::memcpy(line, heldLine, sizeof line);
      haveHeldLine = false;
      readTime = readWallClockMilliseconds();
    } else {
      bool cut;
      if (!readLine(cut)) break;
      readTime = readWallClockMilliseconds();
      if (cut) {
        printInfoString("a line of more than %d characters is not read", LINE_SIZE - 1);
        continue;
      }
    }
    if (!handleLine(line, readTime)) break;
  }
  // Back to what the other modes expect, for an in-process caller.
  gameLogsEnabled = gameLogsAtStart;
  restoreGameLogFolder();
  endTournamentThreads();
  sizeEngineTables(SearchClassic, classicMegabytesAtStart, false);
}
