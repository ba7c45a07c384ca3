#pragma once
#include <csignal>
#include <cstdint>

#include "board/types.h"
#include "search/timeman.h"

// What a front end lets the search use, filled before think(). The search
// reads nothing else of the front end: no protocol, no clock of its own.
struct SearchLimits {
  int64_t (*clock)() = readClock;  // the clock time is measured by (processor centiseconds by default)
  int64_t startTime = -1;          // below 0: the search reads the clock when it starts
  int64_t allottedTime = 0;        // in the clock's units; one extension may double it
  int64_t maximumTime = 0;         // 0: no cap; else the extension never carries the allotment past it
  bool infinite = false;           // no time limit and no stop on a mate score (analysis, pondering)
  int32_t depthLimit = 0;          // 0: none beyond the search's own
  int64_t nodeLimit = 0;           // 0: none; checked at the input poll, ends the search as time does
  bool useBook = true;             // the caller asks the book before the search
  int32_t rootMoveCount = 0;       // 0: every legal move; else only these root moves
  Move rootMoves[MOVE_LIST_SIZE] = {};
};

// An allotment no search reaches. The allotment matters in an infinite
// search too: once it has passed, a failing low root is not searched again.
const int64_t NO_TIME_LIMIT = INT64_C(1) << 60;

// The defaults: processor clock, no allotment, the book, no other limit.
void resetSearchLimits(SearchLimits& limits);

struct SearchWorker;

// The silent hooks: they report nothing, poll nothing and stop after an
// interruption.
void quietRootMove(const SearchWorker& w, int depth, int moveIndex, int moveCount);
void quietLine(const SearchWorker& w, int depth);
void quietMoveReport(const SearchWorker& w, int depth, ScoredMove move);
bool noInput(SearchWorker& w);
bool stopAfterInterruption(const SearchWorker& w, int depth);

// Reports out, as plain function pointers, silent by default; each is
// handed the search that reports.
struct SearchHooks {
  void (*rootMoveStarted)(const SearchWorker& w, int depth, int moveIndex, int moveCount) = quietRootMove;
  void (*newBestLine)(const SearchWorker& w, int depth) = quietLine;  // w.pvTable row 1 up to w.pvEnd[1] holds it
  // The root move whose score fell outside the window, searched again.
  void (*failHigh)(const SearchWorker& w, int depth, ScoredMove move) = quietMoveReport;
  void (*failLow)(const SearchWorker& w, int depth, ScoredMove move) = quietMoveReport;
  void (*mateFound)(const SearchWorker& w, int depth) = quietLine;  // the search stops on a mate score
  // Every 256 nodes; true interrupts the search. A ponder hit may restart its clock.
  bool (*pollInput)(SearchWorker& w) = noInput;
  // After an interrupted iteration: true goes on with the next depth.
  bool (*continueAfterInterruption)(const SearchWorker& w, int depth) = stopAfterInterruption;
  void (*iterationDone)(const SearchWorker& w, int depth) = quietLine;  // w.root_score holds the depth's score
};

void useSilentSearchHooks(SearchHooks& hooks);

// Set to stop the search: by a hook, a signal handler or an input poll.
extern volatile std::sig_atomic_t abortSearch;
