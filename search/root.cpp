/*
 * Runs iterative deepening at the root, which is ply 1. think() builds and orders the legal moves,
 * then calls searchRoot() for each depth, and again with a wider window when the score falls
 * outside the first one. The move cursor in moveLists[1] outlives the call, so a repeated search
 * resumes at the move that failed. Children at ply 2 go to pvSearch() or quiescence(); a line that
 * raises alpha lands in pvTable[1], from which readSearchResult() fills the answer.
 */
#include "search/root.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "log/gamelog.h"
#include "search/limits.h"
#include "search/worker.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"


namespace {

inline MoveList& rootList(SearchWorker& w) { return w.moveLists[1]; }

void sortRootList(SearchWorker& w) { sortMovesByScore(rootList(w).moves, rootList(w).count); }

// Scores each move by a static evaluation of the position after it, negated for side 0 to suit the
// mover. A capture loses the capturing man's value, so between equal evaluations the cheaper
// capturer scores higher.
void orderRootMoves(SearchWorker& w, int side) {
  MoveList& list = rootList(w);
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    makeMove(w.pos, 1, m, side);
    int score = evaluateNode(w);
    if (!side) score = -score;
    if (moveCaptured(m.move) != 0) score -= pieceValue[movePiece(m.move)];
    list.moves[i].score = score;
    unmakeMove(w.pos, 1, m, side);
  }
  sortRootList(w);
}

// The root move just searched gives the new best line; its score goes to
// the line's first entry before the front end shows it.
void recordBestLine(SearchWorker& w, int depth) {
  // adoptChildLine() has just set this end from ply 2. The nominal depth replaces it, while
  // foundEnd[1] still marks what was really found, so entries past that can be older.
  w.pvEnd[1] = depth;
  w.pvTable[1][1].score = w.currentMoves[1].score;
  w.hooks.newBestLine(w, depth);
}

}  // namespace

void keepNamedRootMoves(const SearchLimits& limits, MoveList& list) {
  if (limits.rootMoveCount <= 0) return;
  int kept = 0;
  for (int i = 0; i < list.count; i++)
    for (int j = 0; j < limits.rootMoveCount; j++)
      if (list.moves[i].move == limits.rootMoves[j]) {
        // kept never passes i, so compacting in place loses no unread move; the break keeps a move
        // named twice from being copied twice.
        list.moves[kept++] = list.moves[i];
        break;
      }
  list.count = kept;
}

bool nextRootMove(SearchWorker& w, int /*side*/) {
  MoveList& list = rootList(w);
  list.current++;
  return list.current < list.count;
}

int32_t searchRoot(SearchWorker& w, int depth, int side, int alpha, int beta) {
  MoveList& list = rootList(w);
  pollClockAndInput(w);
  while (nextRootMove(w, side)) {
    w.hooks.rootMoveStarted(w, w.searchDepth, list.current, list.count);
    w.nodeCount++;
    ScoredMove m = list.moves[list.current];
    makeMove(w.pos, 1, m, side);
    w.currentMoves[1] = m;
    int ext = 0;
    if (inCheck(w.pos, 1 - side)) {
      w.inCheckAtPly[2] = 1;
      ext = 1;
    } else {
      w.inCheckAtPly[2] = 0;
    }
    // At depth 1 a move without check leaves 0 and goes to quiescence(), while a checking move
    // leaves 1 and still gets a pvSearch() node.
    int newDepth = depth - 1 + ext;
    auto child = [&](int a, int b) {
      return newDepth > 0 ? -pvSearch(w, newDepth, 2, 1 - side, a, b, true)
                          : -quiescence(w, 2, 1 - side, a, b);
    };
    int score;
    if (list.current == 0) {
      score = child(-beta, -alpha);
    } else {
      // With alpha 20 the child gets the window -21 to -20, enough to show whether the move beats
      // 20; only a score strictly between alpha and beta needs the second search.
      score = child(-alpha - 1, -alpha);
      if (score > alpha && score < beta) score = child(-beta, -alpha);
    }
    w.currentMoves[1].score = score;
    list.moves[list.current].score = score;
    unmakeMove(w.pos, 1, m, side);
    // Once time is up a child may return a bound instead of a searched score, so it must not touch
    // the best line; the loop just runs through the remaining moves.
    if (w.timeUp && !w.limits.infinite) continue;
    if (score > alpha) {
      adoptChildLine(w, 1);
      recordBestLine(w, w.searchDepth);
      if (score >= beta) return score;
      alpha = score;
    } else if (list.current == 0) {
      return alpha;
    }
  }
  return alpha;
}

void clearSearchStatistics(SearchWorker& w) {
  w.hashCollisions = 0;
  w.hashHits = 0;
  w.cutoffCount = 0;
  w.pvsresearch = 0;
}

void readSearchResult(const SearchWorker& w, Position& root, int side, SearchResult& result) {
  result.best = w.pvTable[1][1];
  result.score = w.pvTable[1][1].score;
  result.depth = w.searchDepth;
  result.nodes = w.nodeCount;
  for (int column = 0; column < MAX_PLY; column++) result.line[column] = w.pvTable[1][column];
  result.lineEnd = w.pvEnd[1];
  result.foundLineEnd = w.foundEnd[1];
  legalBestLine(root, side, result.line, result.lineEnd, result.variation);
  result.ponder = result.variation.length >= 2 ? result.variation.moves[1].move : 0;
  const MoveList& list = w.moveLists[1];
  result.rootMoveCount = list.count;
  result.firstRootMove = list.count > 0 ? list.moves[0] : ScoredMove{0, 0};
  result.bestIsRootMove = false;
  for (int i = 0; i < list.count; i++) result.bestIsRootMove |= list.moves[i].move == result.best.move;
  result.evaluations = w.evaluationCount;
  result.hashHits = w.hashHits;
  result.hashCollisions = w.hashCollisions;
  result.cutoffs = w.cutoffCount;
  result.researches = w.pvsresearch;
}

SearchResult think(SearchWorker& w, int side) {
  clearSearchStatistics(w);

  MoveList& list = rootList(w);
  list.count = 0;
  generateCaptures(w.pos, 1, side, list);
  generateQuietMoves(w.pos, 1, side, list);
  // Unlike pvSearch(), searchRoot() does not test whether a move leaves its own king in check, so
  // illegal moves have to go here.
  removeIllegalMoves(w.pos, list, 1, side);

  keepNamedRootMoves(w.limits, list);

  orderRootMoves(w, side);
  w.searchStartTime = w.limits.startTime >= 0 ? w.limits.startTime : w.limits.clock();
  w.allottedTime = w.limits.allottedTime;

  // The counts restart only after orderRootMoves(), whose evaluations would otherwise be included.
  w.nodeCount = 0;
  w.lastPollNodeCount = 0;
  w.captureSearchCutOff = false;
  w.evaluationCount = 0;
  w.searchDepth = 1;
  abortSearch = 0;
  w.timeextension = 0;
  w.timeUp = false;
  w.pvTable[1][1].score = 0;

  for (;;) {
    int depth = w.searchDepth;
    if (w.timeUp && !w.limits.infinite) break;
    list.current = -1;
    if (depth == 1) {
      w.root_alpha = -INFINITE_SCORE;
      w.root_beta = INFINITE_SCORE;
    } else {
      // A previous score of 20 gives the window -20 to 60. A result of 75 then repeats the move
      // with 59 to INFINITE_SCORE; a result of -20 repeats it with -INFINITE_SCORE to 60.
      w.root_alpha = w.prev_root_score - 40;
      w.root_beta = w.prev_root_score + 40;
      logLine(gameLog, "root_alpha = %d, root_beta = %d", w.root_alpha, w.root_beta);
    }
    w.root_score = searchRoot(w, depth, side, w.root_alpha, w.root_beta);

    if (w.root_score >= w.root_beta) {
      w.root_alpha = w.root_beta - 1;
      w.root_beta = INFINITE_SCORE;
      ScoredMove failed = list.moves[list.current];
      list.current--;
      w.hooks.failHigh(w, depth, failed);
      w.root_score = searchRoot(w, depth, side, w.root_alpha, w.root_beta);
    } else if (w.root_score <= w.root_alpha && !w.timeUp && !abortSearch) {
      w.root_alpha = -INFINITE_SCORE;
      ScoredMove failed = list.moves[list.current];
      list.current--;
      w.hooks.failLow(w, depth, failed);
      w.root_score = searchRoot(w, depth, side, w.root_alpha, w.root_beta);
    }

    if (abortSearch) {
      if (!w.hooks.continueAfterInterruption(w, depth)) break;
      abortSearch = 0;
    }
    w.hooks.iterationDone(w, depth);
    if (!w.limits.infinite) {
      if (w.root_score > MATE_FOUND_SCORE) {
        w.hooks.mateFound(w, depth);
        break;
      }
      if (w.root_score < -MATE_FOUND_SCORE) break;
    }
    if (depth > 39 && w.root_score == 0) break;
    if (list.count == 1 && depth > 3) break;
    // The scores searchRoot() left in the list set the next depth's order; the move placed first
    // gets the full window at once.
    sortRootList(w);
    w.searchDepth = depth + 1;
    w.prev_root_score = w.root_score;
    if (w.searchDepth > MAX_SEARCH_DEPTH) break;
    if (w.limits.depthLimit > 0 && w.searchDepth > w.limits.depthLimit) break;
  }
  if (abortSearch) logLine(gameLog, "Abort est a true");
  w.searchDepth--;
  SearchResult result;
  readSearchResult(w, w.pos, side, result);
  return result;
}
