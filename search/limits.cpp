#include "search/limits.h"

#include "search/progress.h"
#include "search/timeman.h"

SearchLimits searchLimits;
SearchHooks searchHooks;
volatile std::sig_atomic_t abortSearch = 0;

void resetSearchLimits() {
  searchLimits = SearchLimits{};
  searchLimits.clock = readClock;
  searchLimits.startTime = -1;
  searchLimits.useBook = true;
}

void restartSearchClock(int64_t allotted, int64_t maximum) {
  searchLimits.infinite = false;
  searchLimits.allottedTime = allotted;
  searchLimits.maximumTime = maximum;
  searchStartTime = searchLimits.clock();
  allottedTime = allotted;
  timeextension = 0;
  timeUp = false;
}

namespace {

void quietRootMove(int, int, int) {}
void quietLine(int) {}
void quietMoveReport(int, const char*) {}
bool noInput() { return false; }
bool stopAfterInterruption(int) { return false; }

// Static objects start with their defaults, so that a tool need not call
// anything before its first search.
struct Defaults {
  Defaults() {
    resetSearchLimits();
    useSilentSearchHooks();
  }
} defaults;

}  // namespace

void useSilentSearchHooks() {
  searchHooks.rootMoveStarted = quietRootMove;
  searchHooks.newBestLine = quietLine;
  searchHooks.failHigh = quietMoveReport;
  searchHooks.failLow = quietMoveReport;
  searchHooks.mateFound = quietLine;
  searchHooks.pollInput = noInput;
  searchHooks.continueAfterInterruption = stopAfterInterruption;
  searchHooks.iterationDone = quietLine;
}
