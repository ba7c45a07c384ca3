/*
 * Defines the search's global arrays, counters, window bounds and clock values; having static
 * storage, they are zero at program start.
 */
#include "search/state.h"

ScoredMove pvTable[MAX_PLY][MAX_PLY];
int32_t pvEnd[MAX_PLY];

int32_t nodeCount;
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
int32_t timeextension;
int64_t searchStartTime;
int32_t allottedTime;
