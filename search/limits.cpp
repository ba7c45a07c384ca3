#include "search/limits.h"

#include "search/timeman.h"

volatile std::sig_atomic_t abortSearch = 0;

void resetSearchLimits(SearchLimits& limits) { limits = SearchLimits{}; }

void quietRootMove(int, int, int) {}
void quietLine(int) {}
void quietMoveReport(int, ScoredMove) {}
bool noInput() { return false; }
bool stopAfterInterruption(int) { return false; }

void useSilentSearchHooks(SearchHooks& hooks) { hooks = SearchHooks{}; }
