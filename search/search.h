#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/evaluate.h"
#include "search/worker.h"

int32_t pvSearch(SearchWorker& w, int depth, int ply, int side, int alpha, int beta, bool allowNull);
int32_t quiescence(SearchWorker& w, int ply, int side, int alpha, int beta);
// A static evaluation, counted as a node and an evaluation of the search.
inline int32_t evaluateNode(SearchWorker& w) {
  w.evaluationCount++;
  w.nodeCount++;
  return evaluate(w.pos, w.pawnCache);
}

// The clock, the node limit and the front end's input, now.
void lookAtClockAndInput(SearchWorker& w);
// Every 256 nodes: the clock, the node limit and the front end's input.
inline void pollClockAndInput(SearchWorker& w) {
  // Every node whose count ends in 255, as ever; and since the count can step
  // by two (the evaluation counts too) and skip that residue for long, also
  // whenever 256 nodes have gone by without a look.
  if (w.nodeCount % 256 != 255 && w.nodeCount - w.lastPollNodeCount < 256) return;
  lookAtClockAndInput(w);
}

// The move searched at ply becomes the ply's line, followed by the child's line.
inline void adoptChildLine(SearchWorker& w, int ply) {
  w.pvTable[ply][ply] = w.currentMoves[ply];
  w.pvEnd[ply] = w.pvEnd[ply + 1];
  for (int column = ply + 1; column <= w.pvEnd[ply + 1] && column < MAX_PLY; column++)
    w.pvTable[ply][column] = w.pvTable[ply + 1][column];
}
