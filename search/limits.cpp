/*
 * Holds the stop flag and the do-nothing hooks; both resets assign a fresh struct, so the header's
 * member initialisers supply the defaults and abortSearch stays untouched.
 */
#include "search/limits.h"

#include "search/timeman.h"

volatile std::sig_atomic_t abortSearch = 0;

void resetSearchLimits(SearchLimits& limits) { limits = SearchLimits{}; }

void quietRootMove(const SearchWorker&, int, int, int) {}
void quietLine(const SearchWorker&, int) {}
void quietMoveReport(const SearchWorker&, int, ScoredMove) {}
bool noInput(SearchWorker&) { return false; }
bool stopAfterInterruption(const SearchWorker&, int) { return false; }

void useSilentSearchHooks(SearchHooks& hooks) { hooks = SearchHooks{}; }
