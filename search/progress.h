#pragma once
#include <cstdint>

#include "board/types.h"

// Search state shared by the search, the book and the driver.

const int32_t BOOK_MOVE_RESULT = 100000;
const int32_t MATE_SCORE = 30000;
const int32_t INFINITE_SCORE = 32767;
// Scores beyond this are mates: the search stops on one at the root, and
// the front ends show them as mates.
const int32_t MATE_FOUND_SCORE = 29949;
// Scores from this on are mates, stored in the table relative to their ply.
const int32_t MATE_BOUND_SCORE = 29900;
// A node deeper than this returns at once; the per-ply arrays end just after.
const int MAX_SEARCH_PLY = MAX_PLY - 2;
// The deepest iteration the root starts.
const int MAX_SEARCH_DEPTH = MAX_PLY - 1;

// Triangular principal-variation table: row p holds the best line found at
// ply p from column p on; pvEnd[p] is its last column (p - 1 when empty).
// Never cleared: rows keep old entries beyond their current end.
extern ScoredMove pvTable[MAX_PLY][MAX_PLY];
extern int32_t pvEnd[MAX_PLY];

extern int64_t nodeCount;  // 64 bits: a long analysis must not wrap it
extern int64_t lastPollNodeCount;  // the node count at the last look at the clock and input
extern bool captureSearchCutOff;   // the capture search's own look found the search stopped
extern int32_t evaluationCount;
extern int32_t hashHits;
extern int32_t hashCollisions;
extern int32_t cutoffCount;
extern int32_t pvsresearch;
extern int32_t searchDepth;

extern int32_t pickStage[MAX_PLY];

extern int32_t root_alpha;
extern int32_t root_beta;
extern int32_t root_score;
extern int32_t prev_root_score;

extern bool timeUp;
extern int64_t timeextension;
extern int64_t searchStartTime;
extern int64_t allottedTime;

// Everything above back to its value at start-up (zero).
void resetSearchProgress();
