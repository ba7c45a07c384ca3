#pragma once
#include <csignal>
#include <cstdint>

#include "board/types.h"

// What a front end lets the search use, filled before think(). The search
// reads nothing else of the front end: no protocol, no clock of its own.
struct SearchLimits {
  int64_t (*clock)();     // the clock time is measured by (processor centiseconds by default)
  int64_t startTime;      // below 0: the search reads the clock when it starts
  int64_t allottedTime;   // in the clock's units; one extension may double it
  int64_t maximumTime;    // 0: no cap; else the extension never carries the allotment past it
  bool infinite;          // no time limit and no stop on a mate score (analysis, pondering)
  int32_t depthLimit;     // 0: none beyond the search's own
  int64_t nodeLimit;      // 0: none; checked at the input poll, ends the search as time does
  bool useBook;           // think() probes the book first
  int32_t rootMoveCount;  // 0: every legal move; else only these root moves
  Move rootMoves[MOVE_LIST_SIZE];
};

extern SearchLimits searchLimits;

// An allotment no search reaches. The allotment matters in an infinite
// search too: once it has passed, a failing low root is not searched again.
const int64_t NO_TIME_LIMIT = INT64_C(1) << 60;

// The defaults: processor clock, no allotment, the book, no other limit.
void resetSearchLimits();
// From a hook while the search runs (a ponder hit): the clock restarts now
// with this allotment and cap, and the search is no longer infinite.
void restartSearchClock(int64_t allottedTime, int64_t maximumTime);

// Reports out, as plain function pointers; the defaults are silent, poll
// nothing and stop after an interruption.
struct SearchHooks {
  void (*rootMoveStarted)(int depth, int moveIndex, int moveCount);
  void (*newBestLine)(int depth);  // pvTable row 1 up to pvEnd[1] holds it
  void (*failHigh)(int depth, const char* moveText);
  void (*failLow)(int depth, const char* moveText);
  void (*mateFound)(int depth);  // the search stops on a mate score
  bool (*pollInput)();           // every 256 nodes; true interrupts the search
  // After an interrupted iteration: true goes on with the next depth.
  bool (*continueAfterInterruption)(int depth);
  void (*iterationDone)(int depth);  // root_score holds the depth's score
};

extern SearchHooks searchHooks;

void useSilentSearchHooks();

// Set to stop the search: by a hook, a signal handler or an input poll.
extern volatile std::sig_atomic_t abortSearch;
