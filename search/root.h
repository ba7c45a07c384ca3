#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/legalline.h"
#include "search/limits.h"

struct SearchWorker;

// What a search found, as the front ends print and play it.
struct SearchResult {
  ScoredMove best;  // the move, its score with it
  int32_t score;
  int32_t depth;  // the last depth searched
  int64_t nodes;
  // The best line as the search's table holds it: line[1] (the best move)
  // to line[lineEnd], older entries beyond the line just found included.
  ScoredMove line[MAX_PLY];
  int32_t lineEnd;
  int32_t foundLineEnd;  // the end of the part of it that this search found
  LegalVariation variation;  // the line as far as its moves are legal from the root
  Move ponder;               // the variation's second move, 0 when it has none
  // The root's moves in the search's order of the last iteration: a search
  // stopped before its first root move leaves an older best move, which
  // need not be one of them.
  int32_t rootMoveCount;
  ScoredMove firstRootMove;
  bool bestIsRootMove;
  // For the log: evaluations, table hits and refused stores, cut-offs, re-searches.
  int32_t evaluations;
  int32_t hashHits;
  int32_t hashCollisions;
  int32_t cutoffs;
  int32_t researches;
};

// Searches w.pos for side within w.limits by iterative deepening, reporting
// through w.hooks, and returns what it found.
SearchResult think(SearchWorker& w, int side);
// What w holds now, its line walked from root (side to move).
void readSearchResult(const SearchWorker& w, Position& root, int side, SearchResult& result);
// The table and cut-off statistics of one move back to zero; think() does
// this itself, a caller whose move comes from the book instead calls it.
void clearSearchStatistics(SearchWorker& w);
int32_t searchRoot(SearchWorker& w, int depth, int side, int alpha, int beta);
bool nextRootMove(SearchWorker& w, int side);
// Only the root moves the limits name stay, in the generated order.
void keepNamedRootMoves(const SearchLimits& limits, MoveList& list);
