/*
 * Puts a worker's state back to zero in two separate parts: the progress of one search, and the
 * per-ply stack that otherwise carries over to the next. Neither part touches the position,
 * limits, hooks, table or pawn cache.
 */
#include "search/worker.h"

#include <cstring>

void resetSearchProgress(SearchWorker& w) {
  for (int p = 0; p < MAX_PLY; p++) {
    w.pvEnd[p] = 0;
    w.foundEnd[p] = 0;
    // The picker stages are reset here and not in clearSearchStack.
    w.pickStage[p] = 0;
    for (int c = 0; c < MAX_PLY; c++) w.pvTable[p][c] = ScoredMove{};
  }
  w.nodeCount = 0;
  w.lastPollNodeCount = 0;
  w.captureSearchCutOff = false;
  w.evaluationCount = 0;
  w.hashHits = 0;
  w.hashCollisions = 0;
  w.cutoffCount = 0;
  w.pvsresearch = 0;
  w.searchDepth = 0;
  w.root_alpha = w.root_beta = w.root_score = w.prev_root_score = 0;
  w.timeUp = false;
  w.timeextension = 0;
  w.searchStartTime = 0;
  w.allottedTime = 0;
}

void clearSearchStack(SearchWorker& w) {
  std::memset(w.moveLists, 0, sizeof w.moveLists);
  std::memset(w.currentMoves, 0, sizeof w.currentMoves);
  std::memset(w.hashMoves, 0, sizeof w.hashMoves);
  std::memset(w.inCheckAtPly, 0, sizeof w.inCheckAtPly);
  std::memset(w.killers, 0, sizeof w.killers);
}
