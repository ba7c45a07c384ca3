#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/pawns.h"
#include "search/limits.h"

struct TranspositionTable;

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

// Everything one search works on: its own copy of the position, the limits
// and hooks it was handed, its per-ply stack, its best lines, its counters,
// and the table it was handed. Nothing else of it is shared, so several can
// exist side by side. What a search
// leaves here (lines, killers, stored moves) the next search of the same
// worker starts from.
struct SearchWorker {
  Position pos;
  SearchLimits limits;
  SearchHooks hooks;
  TranspositionTable* table;  // set by whoever starts the search

  // The per-ply stack; moveLists[1] is the root's list of legal moves.
  MoveList moveLists[MAX_PLY];
  ScoredMove currentMoves[MAX_PLY];
  ScoredMove hashMoves[MAX_PLY];
  uint8_t inCheckAtPly[MAX_PLY];
  ScoredMove killers[MAX_PLY][2];
  int32_t pickStage[MAX_PLY];

  // Triangular principal-variation table: row p holds the best line found at
  // ply p from column p on; pvEnd[p] is its last column (p - 1 when empty).
  // Never cleared: rows keep old entries beyond their current end.
  ScoredMove pvTable[MAX_PLY][MAX_PLY];
  int32_t pvEnd[MAX_PLY];
  // The last column of row p that this visit of the node found (p - 1 when
  // none): a row stops there when a table entry or a draw ended the node.
  // Read by the front ends that show a line to an interface, never by the search.
  int32_t foundEnd[MAX_PLY];

  int64_t nodeCount;          // 64 bits: a long analysis must not wrap it
  int64_t lastPollNodeCount;  // the node count at the last look at the clock and input
  bool captureSearchCutOff;   // the capture search's own look found the search stopped
  int32_t evaluationCount;
  int32_t hashHits;
  int32_t hashCollisions;
  int32_t cutoffCount;
  int32_t pvsresearch;
  int32_t searchDepth;

  // The root's window and scores.
  int32_t root_alpha;
  int32_t root_beta;
  int32_t root_score;
  int32_t prev_root_score;

  bool timeUp;
  int64_t timeextension;
  int64_t searchStartTime;
  int64_t allottedTime;

  PawnCache pawnCache;
};

// The counters, lines, picker stages, root window and clock back to zero.
void resetSearchProgress(SearchWorker& w);
// The per-ply stack back to zero (en-passant targets are the position's):
// a new position set up in a game starts with no killers or stored moves.
void clearSearchStack(SearchWorker& w);
