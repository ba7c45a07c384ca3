#include "xboard2/xboard2_search.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "notation/variation.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tournament_threads.h"
#include "search/tt.h"
#include "search/worker.h"

Protocol2Clock protocol2Clock = {0, 0, 0, 0, START_CLOCK_CENTISECONDS, START_CLOCK_CENTISECONDS};
int protocol2SearchChoice = SearchTournament;
int protocol2MultiPv = 1;
PlayingStrength protocol2Strength = {false, STRONGEST_ELO, 0};

namespace {

// The protocol's mate scores: 100000 + N for a mate in N moves.
const int PROTOCOL_MATE = 100000;

enum StopReason { NotStopped, StoppedForMoveNow, StoppedByLine };

struct SearchSession {
  Protocol2Services services;
  Protocol2SearchKind kind;  // a ponder hit turns Pondering into SearchingMove
  bool tournament;           // the tournament search runs, else the classic one
  Position* root;            // the position searched: the game's, or the one pondered on
  char linePrefix[10];       // while pondering: the reply pondered on, ahead of every line's moves
  StopReason stop;
  bool lineKept;        // a line waits for the loop (it stopped the search, or waits for the move)
  bool inputExhausted;  // the end of input was read during this search
  int side;
  int depth, moveIndex, moveCount;  // the root move being searched, for "stat01:"
  char keptLine[PROTOCOL2_LINE_SIZE];
};

SearchSession session;
char expectedReply[8];
Move expectedMove;  // the same reply, 0 when there is none
// The position after the reply pondered on, the ponder search's root.
Position ponderRoot;

// The classic search's lines shown so far, which carry a later line on past
// a table entry.
ShownLines shownLines;

inline MoveList& rootList() { return engine.search.moveLists[1]; }

// The best line as far as its moves are legal one after the other from the
// root, with its text and the reply it expects (0 when there is none).
struct LegalLine {
  int length;
  bool endsInMate;
  Move second;
  char text[PV_TEXT_SIZE];
};

void walkBestLine(const SearchWorker& w, int side, int depth, LegalLine& line) {
  static LegalVariation variation;
  lineToShow(*session.root, side, w.pvTable[1], w.foundEnd[1], w.pvEnd[1], depth, *w.table, shownLines, variation);
  line.length = variation.length;
  line.endsInMate = variation.endsInMate;
  line.second = variation.length >= 2 ? variation.moves[1].move : 0;
  char* end = line.text;
  *end = '\0';
  for (int i = 0; i < variation.length; i++) {
    if (end != line.text) *end++ = ' ';
    moveToAnnouncedText(variation.moves[i], end);
    end += std::strlen(end);
  }
}

// The score as the protocol shows it: a mate in N moves (mateMoves, 0 for no
// mate) as 100000 + N, mated as -100000 - N.
int protocolScoreOf(int score, int mateMoves) {
  if (mateMoves > 0) return PROTOCOL_MATE + mateMoves;
  if (mateMoves < 0) return -PROTOCOL_MATE + mateMoves;
  return score;
}

// The classic search's score, N counted as UCI counts it.
int protocolScore(int score, const LegalLine& line) {
  return protocolScoreOf(score, mateDistanceInMoves(score, line.length, line.endsInMate));
}

// Once the search is told to stop, nothing more is printed for it: after
// "?" no line of a lower depth may follow the last one.
bool reportsWanted() { return session.stop == NotStopped && session.services.thinkingLinesWanted(); }

void printSearchLine(const SearchWorker& w, int depth, int score, const char* text) {
  char out[PV_TEXT_SIZE + 80];
  std::snprintf(out, sizeof out, "%d %d %lld %lld %s%s", depth, score, (long long)searchElapsed(w),
                (long long)w.nodeCount, session.linePrefix, text);
  std::printf("%s\n", out);
  logLine(gameLog, "%s", out);
}

void onRootMove(const SearchWorker&, int depth, int moveIndex, int moveCount) {
  session.depth = depth;
  session.moveIndex = moveIndex;
  session.moveCount = moveCount;
}

void onNewBestLine(const SearchWorker& w, int depth) {
  if (!reportsWanted()) return;
  LegalLine line;
  walkBestLine(w, session.side, depth, line);
  printSearchLine(w, depth, protocolScore(w.pvTable[1][1].score, line), line.text);
}

// A fail high or low: the root move alone, with no mark (interfaces would
// show one as part of the move).
void onFailedWindow(const SearchWorker& w, int depth, ScoredMove move) {
  char moveText[8];
  moveToText(move, moveText);
  if (!reportsWanted()) return;
  LegalLine none = {0, false, 0, ""};
  printSearchLine(w, depth, protocolScore(w.root_score, none), moveText);
}

void onQuietEvent(const SearchWorker&, int) {}

void keepLine(const char* line) {
  std::snprintf(session.keptLine, sizeof session.keptLine, "%s", line);
  session.lineKept = true;
}

// Milliseconds kept off the tournament search's allotments for the move to reach the interface.
const int64_t TOURNAMENT_MOVE_OVERHEAD = 50;

// The tournament search's time for the engine's move, from the clock as the interface set it.
void setTournamentTime(TournamentLimits& limits) {
  const Protocol2Clock& c = protocol2Clock;
  TournamentTime time;
  if (c.timePerMove > 0) {
    int64_t fixed = c.timePerMove * 10 - TOURNAMENT_MOVE_OVERHEAD;
    time.soft = time.hard = fixed > c.timePerMove * 5 ? fixed : c.timePerMove * 5;
  } else {
    int64_t movesToGo = c.movesPerControl > 0 ? c.movesPerControl - (engine.game.position.gamePly / 2) % c.movesPerControl : 0;
    time = tournamentAllotment(c.ownTime * 10, c.increment * 10, movesToGo, TOURNAMENT_MOVE_OVERHEAD);
  }
  int64_t timeCap = (int64_t)session.services.timeCap * 10;
  if (timeCap > 0 && time.hard > timeCap) time.hard = timeCap;
  if (timeCap > 0 && time.soft > timeCap) time.soft = timeCap;
  limits.timed = true;
  limits.fixedTime = c.timePerMove > 0;
  limits.soft = time.soft;
  limits.hard = time.hard;
}

// The classic search's time for the engine's move, in centiseconds, from the clock as the interface set it.
void classicAllotment(int64_t& allotted, int64_t& maximum) {
  computeProtocol2Allotment(protocol2Clock, engine.game.position.gamePly, allotted, maximum);
  int32_t timeCap = session.services.timeCap;
  if (timeCap > 0 && allotted > timeCap) allotted = timeCap;
  if (timeCap > 0 && maximum > timeCap) maximum = timeCap;
}

// The opponent played the reply pondered on: the search goes on as the
// engine's move, its clock started now with the time the engine has now;
// what it found so far, its table and its tree, stay.
void ponderHit() {
  session.kind = SearchingMove;
  session.linePrefix[0] = '\0';
  expectedReply[0] = '\0';
  expectedMove = 0;
  if (session.tournament) {
    TournamentLimits& limits = engineTournamentSearch().limits;
    limits.startTime = readWallClockMilliseconds();
    limits.infinite = false;
    setTournamentTime(limits);
    return;
  }
  int64_t allotted, maximum;
  classicAllotment(allotted, maximum);
  restartSearchClock(engine.search, allotted, maximum);
}

// Every 256 nodes: a line that has arrived is read and handled here when it
// can be; one that needs the loop stops the search, or (a "ping" while the
// engine is on move) waits for the move.
bool onPollInput(SearchWorker&) {
  if (session.stop == NotStopped && inputEndedBySignal()) {
    // A signal ends the engine: the search ends now, a move still goes out.
    session.inputExhausted = true;
    session.stop = session.kind == SearchingMove ? StoppedForMoveNow : StoppedByLine;
    return true;
  }
  if (session.stop != NotStopped || session.lineKept || session.inputExhausted) return false;
  if (!inputPending()) return false;
  char line[PROTOCOL2_LINE_SIZE];
  if (!session.services.readLine(line, sizeof line)) {
    // Nobody is left to read an analysis; a move is still searched and sent.
    session.inputExhausted = true;
    if (session.kind == SearchingMove) return false;
    session.stop = StoppedByLine;
    return true;
  }
  switch (session.services.handleLine(line, session.kind)) {
    case LineHandled:
      return false;
    case LineMoveNow:
      if (session.kind != SearchingMove) return false;
      session.stop = StoppedForMoveNow;
      return true;
    case LinePonderHit:
      if (session.kind == Pondering) ponderHit();
      return false;
    case LineWaits:
      keepLine(line);
      return false;
    case LineStops:
      keepLine(line);
      session.stop = StoppedByLine;
      return true;
  }
  return false;
}

// A ponder search that ended by itself (its depth, or a mate) waits for the
// opponent's move as it would while searching: the result stands for a hit.
void waitForPonderEnd() {
  while (session.kind == Pondering && session.stop == NotStopped) {
    char line[PROTOCOL2_LINE_SIZE];
    if (!session.services.readLine(line, sizeof line)) {
      session.inputExhausted = true;
      session.stop = StoppedByLine;
      return;
    }
    switch (session.services.handleLine(line, Pondering)) {
      case LineHandled:
      case LineMoveNow:
        break;
      case LinePonderHit:
        ponderHit();
        break;
      case LineWaits:
      case LineStops:
        keepLine(line);
        session.stop = StoppedByLine;
        break;
    }
  }
}

// A search interrupted by a signal alone goes on with the next depth.
bool onInterrupted(const SearchWorker&, int) { return session.stop == NotStopped; }

void startSession(int side, Protocol2SearchKind kind, int64_t startTime, const Protocol2Services& services) {
  session.services = services;
  session.kind = kind;
  // A rating below full strength is played by the tournament search, whichever is chosen.
  session.tournament = protocol2SearchChoice == SearchTournament ||
                       (kind != Analysing && strengthIsLimited(protocol2Strength));
  session.root = &engine.game.position;
  session.linePrefix[0] = '\0';
  session.stop = NotStopped;
  session.lineKept = false;
  session.inputExhausted = false;
  session.side = side;
  session.depth = 1;
  session.moveIndex = 0;
  session.moveCount = 0;
  // While pondering, the reply pondered on is still the hint.
  if (kind != Pondering) {
    expectedReply[0] = '\0';
    expectedMove = 0;
  }

  resetSearchLimits(engine.search.limits);
  engine.search.limits.clock = wallClockCentiseconds;
  engine.search.limits.startTime = startTime;
  // Root move, best line, fail high, fail low, mate, input, interruption, iteration.
  engine.search.hooks = SearchHooks{onRootMove, onNewBestLine, onFailedWindow, onFailedWindow,
                                    onQuietEvent, onPollInput, onInterrupted, onQuietEvent};
  // No search reuses entries of an earlier position's search.
  clearTranspositionTable(engine.table);
}

// The best move must be a legal move of this position: a search stopped
// before its first root move was done leaves the table's row as it was. The
// move played goes to the head of the search's line, where the next search
// stopped as early finds it.
void makeBestMoveLegal(int side, SearchResult& result) {
  if (result.bestIsRootMove) return;
  ScoredMove legal;
  if (findLegalMove(engine.game.position, result.best.move, 1, side, legal)) {
    engine.search.pvTable[1][1] = legal;
  } else {
    if (result.rootMoveCount > 0) engine.search.pvTable[1][1] = result.firstRootMove;
    engine.search.pvEnd[1] = 1;
  }
  readSearchResult(engine.search, engine.game.position, side, result);
}

// ---- the tournament search

// The tournament search in progress, for "." (null when none).
const TournamentSearch* tournamentRunning = nullptr;

// One thinking line of the tournament search.
void printTournamentVariation(const TournamentSearch& search, int depth, int score, const Move* moves, int length) {
  int shown = protocolScoreOf(score, tournamentMateMoves(score));
  char text[PV_TEXT_SIZE];
  char* end = text;
  *end = '\0';
  for (int i = 0; i < length && end - text < PV_TEXT_SIZE - 8; i++) {
    if (end != text) *end++ = ' ';
    moveToAnnouncedText(ScoredMove{moves[i], 0}, end);
    end += std::strlen(end);
  }
  char out[PV_TEXT_SIZE + 80];
  int64_t elapsed = (search.limits.clock() - search.limits.startTime) / 10;
  std::snprintf(out, sizeof out, "%d %d %lld %lld %s%s", depth, shown, (long long)(elapsed > 0 ? elapsed : 0),
                (long long)tournamentNodes(search), session.linePrefix, text);
  std::printf("%s\n", out);
  logLine(gameLog, "%s", out);
}

void onTournamentLine(const TournamentSearch& search, int depth, int score, TableBound) {
  // Interfaces show a bound's mark as part of the move: the line says it all.
  if (!reportsWanted() || search.bestLength == 0) return;
  printTournamentVariation(search, depth, score, search.bestLine, search.bestLength);
}

// Several lines: one thinking line each, of the same depth, best first.
void onTournamentLines(const TournamentSearch& search, int depth) {
  if (!reportsWanted()) return;
  for (int i = 0; i < search.lineCount; i++)
    printTournamentVariation(search, depth, search.lines[i].score, search.lines[i].moves, search.lines[i].length);
}

bool onTournamentPoll(TournamentSearch&) { return onPollInput(engine.search); }

void onTournamentRootMove(const TournamentSearch&, int depth, int moveIndex, int moveCount) {
  onRootMove(engine.search, depth, moveIndex, moveCount);
}

// The tournament search of side's move in session.root as session.kind
// says (analysing: until a line stops it; pondering: timed from a ponder
// hit), its clock started at startTime (centiseconds; below 0: now). Its
// move goes to best (unless no move is to be played).
void runTournament(int side, int64_t startTime, bool useBook, ScoredMove& best) {
  TournamentSearch& search = engineTournamentSearch();
  TournamentLimits& limits = search.limits;
  bool analysing = session.kind == Analysing;
  bool pondering = session.kind == Pondering;
  limits = TournamentLimits{};
  limits.clock = readWallClockMilliseconds;
  limits.startTime = startTime >= 0 ? startTime * 10 : readWallClockMilliseconds();
  limits.infinite = analysing || pondering;
  int32_t cap = session.services.depthCap;
  limits.depthLimit = analysing ? cap : protocol2Clock.depthLimit;
  if (cap > 0 && (limits.depthLimit == 0 || limits.depthLimit > cap)) limits.depthLimit = cap;
  if (!limits.infinite) setTournamentTime(limits);
  search.hooks.bestLine = onTournamentLine;
  search.hooks.pollInput = onTournamentPoll;
  search.hooks.rootMoveStarted = onTournamentRootMove;
  search.hooks.lines = onTournamentLines;
  limits.multiPv = protocol2MultiPv;
  static MoveList legal;
  // While pondering the game's position is the opponent's to move: its moves come after a hit.
  if (!pondering) generateLegalMoves(engine.game.position, 1, side, legal);
  if (useBook && chooseBookMove(engine.book, engine.game.position, side, legal, engine.bookChoice)) {
    best = engine.bookChoice.move;
    return;
  }
  tournamentRunning = &search;
  if (!analysing && strengthIsLimited(protocol2Strength))
    runWeakenedSearch(search, *session.root, side, protocol2Strength);
  else
    runTournamentThreads(search, *session.root, side);
  tournamentRunning = nullptr;
  if (pondering && session.stop == NotStopped) waitForPonderEnd();
  if (session.kind != SearchingMove || session.stop == StoppedByLine) return;
  // After a hit the game's position is the one searched.
  if (pondering) generateLegalMoves(engine.game.position, 1, side, legal);
  best = legal.count > 0 ? legal.moves[0] : ScoredMove{0, 0};
  for (int i = 0; i < legal.count; i++)
    if (legal.moves[i].move == search.bestMove) best = legal.moves[i];
  if (search.ponderMove) {
    moveToAnnouncedText(ScoredMove{search.ponderMove, 0}, expectedReply);
    expectedMove = search.ponderMove;
  }
}

}  // namespace

Protocol2SearchEnd searchEngineMove(int side, int64_t moveStart, bool useBook,
                                    const Protocol2Services& services, ScoredMove& best) {
  startSession(side, SearchingMove, moveStart, services);
  if (session.tournament) {
    runTournament(side, moveStart, useBook, best);
    if (session.stop == StoppedByLine) return SearchStoppedByLine;
    return session.stop == StoppedForMoveNow ? SearchMovedNow : SearchRanOut;
  }
  int64_t allotted, maximum;
  classicAllotment(allotted, maximum);
  engine.search.limits.allottedTime = allotted;
  engine.search.limits.maximumTime = maximum;
  engine.search.limits.depthLimit = protocol2Clock.depthLimit;
  int32_t cap = services.depthCap;
  if (cap > 0 && (engine.search.limits.depthLimit == 0 || engine.search.limits.depthLimit > cap))
    engine.search.limits.depthLimit = cap;
  engine.search.limits.useBook = useBook;
  static SearchResult result;
  bool fromBook = engineThink(side, result);
  if (session.stop == StoppedByLine) return SearchStoppedByLine;
  if (!fromBook) {
    makeBestMoveLegal(side, result);  // a book move is a legal move already
    if (result.ponder) {
      moveToAnnouncedText(ScoredMove{result.ponder, 0}, expectedReply);
      expectedMove = result.ponder;
    }
  }
  best = result.best;
  return session.stop == StoppedForMoveNow ? SearchMovedNow : SearchRanOut;
}

Protocol2SearchEnd ponderExpectedReply(const Position& afterReply, int side, const Protocol2Services& services,
                                       ScoredMove& best) {
  startSession(side, Pondering, -1, services);
  ponderRoot = afterReply;
  session.root = &ponderRoot;
  std::snprintf(session.linePrefix, sizeof session.linePrefix, "%s ", expectedReply);
  if (session.tournament) {
    runTournament(side, -1, false, best);
  } else {
    SearchLimits& limits = engine.search.limits;
    limits.infinite = true;
    limits.allottedTime = NO_TIME_LIMIT;
    limits.useBook = false;
    limits.depthLimit = protocol2Clock.depthLimit;
    int32_t cap = services.depthCap;
    if (cap > 0 && (limits.depthLimit == 0 || limits.depthLimit > cap)) limits.depthLimit = cap;
    static SearchResult result;
    engine.search.pos = ponderRoot;
    engine.search.table = &engine.table;
    result = think(engine.search, side);
    if (session.stop == NotStopped) waitForPonderEnd();
    if (session.kind == SearchingMove && session.stop != StoppedByLine) {
      makeBestMoveLegal(side, result);
      if (result.ponder) {
        moveToAnnouncedText(ScoredMove{result.ponder, 0}, expectedReply);
        expectedMove = result.ponder;
      }
      best = result.best;
    }
  }
  if (session.kind != SearchingMove || session.stop == StoppedByLine) return SearchStoppedByLine;
  return session.stop == StoppedForMoveNow ? SearchMovedNow : SearchRanOut;
}

Protocol2SearchEnd analysePosition(int side, const Protocol2Services& services) {
  startSession(side, Analysing, -1, services);
  if (session.tournament) {
    ScoredMove none;
    runTournament(side, -1, false, none);
    return session.stop == StoppedByLine ? SearchStoppedByLine : SearchRanOut;
  }
  engine.search.limits.infinite = true;
  engine.search.limits.allottedTime = NO_TIME_LIMIT;
  engine.search.limits.useBook = false;
  engine.search.limits.depthLimit = services.depthCap;
  static SearchResult result;
  engineThink(side, result);
  return session.stop == StoppedByLine ? SearchStoppedByLine : SearchRanOut;
}

bool takeKeptLine(char* line, int size) {
  if (!session.lineKept) return false;
  session.lineKept = false;
  std::snprintf(line, size, "%s", session.keptLine);
  return true;
}

const char* expectedReplyText() { return expectedReply; }

Move expectedReplyMove() { return expectedMove; }

// "." during analysis: the search's progress.
void printAnalysisStatus() {
  if (tournamentRunning) {
    const TournamentSearch& search = *tournamentRunning;
    char move[8] = "";
    if (session.moveIndex >= 0 && session.moveIndex < search.rootMoveCount)
      moveToAnnouncedText(ScoredMove{search.rootMoves[session.moveIndex].move, 0}, move);
    int left = session.moveCount - session.moveIndex - 1;
    std::printf("stat01: %lld %lld %d %d %d %s\n",
                (long long)((search.limits.clock() - search.limits.startTime) / 10), (long long)tournamentNodes(search),
                session.depth, left > 0 ? left : 0, session.moveCount, move);
    return;
  }
  char move[8] = "";
  MoveList& list = rootList();
  if (session.moveIndex >= 0 && session.moveIndex < list.count)
    moveToAnnouncedText(list.moves[session.moveIndex], move);
  int left = session.moveCount - session.moveIndex - 1;
  std::printf("stat01: %lld %lld %d %d %d %s\n", (long long)searchElapsed(engine.search),
              (long long)engine.search.nodeCount, session.depth, left > 0 ? left : 0, session.moveCount, move);
}
