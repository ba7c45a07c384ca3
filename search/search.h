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

// A look at the clock and the input is due on every node whose count ends in
// 255. The count can step by two (the evaluation counts too) and miss that
// residue for long; so a look is also taken once this many nodes have gone by
// without one: ordinary trees hardly ever go so long, a vast capture tree (a
// board of queens) does.
const int64_t LONGEST_NODES_WITHOUT_A_LOOK = 32768;

// The clock and the front end's input, now.
void lookAtClockAndInput(SearchWorker& w);
// The node limit is kept to the node (it is only a comparison): once reached,
// time is up.
inline bool nodeLimitReached(SearchWorker& w) {
  if (w.limits.nodeLimit <= 0 || w.nodeCount < w.limits.nodeLimit) return false;
  w.timeUp = true;
  return true;
}
// At every node: the node limit; on nodes whose count ends in 255, or after a
// long stretch without a look: the clock and the front end's input.
inline void pollClockAndInput(SearchWorker& w) {
  nodeLimitReached(w);
  if (w.nodeCount % 256 != 255 && w.nodeCount - w.lastPollNodeCount < LONGEST_NODES_WITHOUT_A_LOOK) return;
  lookAtClockAndInput(w);
}
// The capture search's own look at the clock and the input.
void captureSearchLook(SearchWorker& w);
// The capture search's look, only after a long stretch without one: true
// when it must return at once (its own look found the search stopped, or
// the node limit is reached).
inline bool captureSearchMustStop(SearchWorker& w) {
  bool timed = !w.limits.infinite;
  if (nodeLimitReached(w) && timed) return true;
  // Below a look of its own only: a stop seen by the ordinary looks lets the
  // capture search run on as it always has.
  if (w.nodeCount - w.lastPollNodeCount >= LONGEST_NODES_WITHOUT_A_LOOK) captureSearchLook(w);
  return w.captureSearchCutOff && (abortSearch || (w.timeUp && timed));
}

// The move searched at ply becomes the ply's line, followed by the child's line.
inline void adoptChildLine(SearchWorker& w, int ply) {
  w.pvTable[ply][ply] = w.currentMoves[ply];
  w.pvEnd[ply] = w.pvEnd[ply + 1];
  int childEnd = w.foundEnd[ply + 1] < w.pvEnd[ply + 1] ? w.foundEnd[ply + 1] : w.pvEnd[ply + 1];
  w.foundEnd[ply] = childEnd > ply ? childEnd : ply;
  for (int column = ply + 1; column <= w.pvEnd[ply + 1] && column < MAX_PLY; column++)
    w.pvTable[ply][column] = w.pvTable[ply + 1][column];
}
