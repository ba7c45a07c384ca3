#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/progress.h"

int32_t pvSearch(int depth, int ply, int side, int alpha, int beta, bool allowNull);
int32_t quiescence(int ply, int side, int alpha, int beta);
// At every node: the node limit; on nodes whose count ends in 255, or after a
// long stretch without a look: the clock and the front end's input.
void pollClockAndInput();
// The capture search's look, only after a long stretch without one: true
// when it must return at once (its own look found the search stopped, or
// the node limit is reached).
bool captureSearchMustStop();

// The move searched at ply becomes the ply's line, followed by the child's line.
inline void adoptChildLine(int ply) {
  pvTable[ply][ply] = board.currentMoves.moves[ply];
  pvEnd[ply] = pvEnd[ply + 1];
  for (int column = ply + 1; column <= pvEnd[ply + 1] && column < MAX_PLY; column++)
    pvTable[ply][column] = pvTable[ply + 1][column];
}
