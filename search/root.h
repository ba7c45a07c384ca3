#pragma once
#include <cstdint>

// Settings of the fixed-depth bench; the engine itself leaves them alone.
extern int32_t fixedDepthLimit;   // 0: no limit
extern bool pollStandardInput;    // false: input never interrupts a search

// Chooses the move of side: from the book (BOOK_MOVE_RESULT) or by iterative
// deepening; the move and its score are left in pvTable row 1, column 1.
int32_t think(int side);
int32_t searchRoot(int depth, int side, int alpha, int beta);
bool nextRootMove(int side);
void printThinking(int depth);
