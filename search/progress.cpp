/*
 * Defines the counters, clocks, root window and line table shared through progress.h, with one
 * reset for them all.
 */
#include "search/progress.h"

ScoredMove pvTable[MAX_PLY][MAX_PLY];
int32_t pvEnd[MAX_PLY];

int64_t nodeCount;
int64_t lastPollNodeCount;
bool captureSearchCutOff;
int32_t evaluationCount;
int32_t hashHits;
int32_t hashCollisions;
int32_t cutoffCount;
int32_t pvsresearch;
int32_t searchDepth;

int32_t pickStage[MAX_PLY];

int32_t root_alpha;
int32_t root_beta;
int32_t root_score;
int32_t prev_root_score;

bool timeUp;
int64_t timeextension;
int64_t searchStartTime;
int64_t allottedTime;

void resetSearchProgress() {
  for (int p = 0; p < MAX_PLY; p++) {
    pvEnd[p] = 0;
    pickStage[p] = 0;
    // Every column is cleared, not just those up to pvEnd, because entries past a row's end
    // outlive the line that wrote them.
    for (int c = 0; c < MAX_PLY; c++) pvTable[p][c] = ScoredMove{};
  }
  nodeCount = 0;
  lastPollNodeCount = 0;
  captureSearchCutOff = false;
  evaluationCount = 0;
  hashHits = 0;
  hashCollisions = 0;
  cutoffCount = 0;
  pvsresearch = 0;
  searchDepth = 0;
  root_alpha = root_beta = root_score = prev_root_score = 0;
  timeUp = false;
  timeextension = 0;
  searchStartTime = 0;
  allottedTime = 0;
}
