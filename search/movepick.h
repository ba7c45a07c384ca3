#pragma once
#include "board/types.h"

struct SearchWorker;

// Pick stages of a search ply, in the order a node passes through them.
enum PickStage {
  StagePvMove = 2,
  StageGenerateCaptures = 3,
  StageWinningCaptures = 4,
  StageKiller1 = 5,
  StageKiller2 = 6,
  StageRemaining = 7,
  StageGenerateAll = 8,
  StageHashMove = 9,
  StageDone = 10
};

// Leaves the next move of the ply at its list's cursor and returns true, or
// returns false when the current stage gave nothing (call again until done).
bool nextMove(SearchWorker& w, int ply, int side);
void storeKiller(SearchWorker& w, ScoredMove move, int ply);
int captureScore(Move m);
