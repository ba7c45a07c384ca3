#pragma once
#include <cstdint>

#include "search/limits.h"

struct SearchWorker;

// Searches w.pos for side within w.limits by iterative deepening, reporting
// through w.hooks; the move and its score are left in w.pvTable row 1,
// column 1. Returns the score.
int32_t think(SearchWorker& w, int side);
// The table and cut-off statistics of one move back to zero; think() does
// this itself, a caller whose move comes from the book instead calls it.
void clearSearchStatistics(SearchWorker& w);
int32_t searchRoot(SearchWorker& w, int depth, int side, int alpha, int beta);
bool nextRootMove(SearchWorker& w, int side);
// Only the root moves the limits name stay, in the generated order.
void keepNamedRootMoves(const SearchLimits& limits, MoveList& list);
