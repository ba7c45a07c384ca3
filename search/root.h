#pragma once
#include <cstdint>

// Chooses the move of side within searchLimits, reporting through
// searchHooks: from the book (BOOK_MOVE_RESULT) or by iterative deepening;
// the move and its score are left in pvTable row 1, column 1.
int32_t think(int side);
int32_t searchRoot(int depth, int side, int alpha, int beta);
bool nextRootMove(int side);
