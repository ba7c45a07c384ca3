#pragma once
#include <cstdint>

struct SearchWorker;

// Processor time (user plus system) used by the process, in centiseconds.
int64_t readClock();
// Wall time from a monotonic clock, in milliseconds: the clock interfaces
// measure by, for the front ends whose protocols ask for it.
int64_t readWallClockMilliseconds();
// Time since the search started, by the clock of the search's limits.
int64_t searchElapsed(const SearchWorker& w);
// ownTime divided by the moves left to the next control, at least four.
int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl);
// True when the search must stop for time; grants one extension per search
// when the score has fallen by more than 40.
bool checkTime(SearchWorker& w);
// From a hook while the search runs (a ponder hit): the clock restarts now
// with this allotment and cap, and the search is no longer infinite.
void restartSearchClock(SearchWorker& w, int64_t allottedTime, int64_t maximumTime);
