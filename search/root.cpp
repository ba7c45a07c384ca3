#include "search/root.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "search/limits.h"
#include "search/progress.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"


namespace {

inline MoveList& rootList() { return board.moveLists[1]; }

void sortRootList() { sortMovesByScore(rootList().moves, rootList().count); }

void orderRootMoves(int side) {
  MoveList& list = rootList();
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    makeMove(1, m, side);
    int score = evaluate(1, side, -INFINITE_SCORE, INFINITE_SCORE);
    if (!side) score = -score;
    if (moveCaptured(m.move) != 0) score -= pieceValue[movePiece(m.move)];
    list.moves[i].score = score;
    unmakeMove(1, m, side);
  }
  sortRootList();
}

// Only the root moves a front end named stay, in the generated order.
void keepNamedRootMoves() {
  if (searchLimits.rootMoveCount <= 0) return;
  MoveList& list = rootList();
  int kept = 0;
  for (int i = 0; i < list.count; i++)
    for (int j = 0; j < searchLimits.rootMoveCount; j++)
      if (list.moves[i].move == searchLimits.rootMoves[j]) {
        list.moves[kept++] = list.moves[i];
        break;
      }
  list.count = kept;
}

// The root move just searched gives the new best line; its score goes to
// the line's first entry before the front end shows it.
void recordBestLine(int depth) {
  pvEnd[1] = depth;
  pvTable[1][1].score = board.currentMoves.moves[1].score;
  searchHooks.newBestLine(depth);
}

}  // namespace

bool nextRootMove(int /*side*/) {
  MoveList& list = rootList();
  list.current++;
  return list.current < list.count;
}

int32_t searchRoot(int depth, int side, int alpha, int beta) {
  MoveList& list = rootList();
  pollClockAndInput();
  while (nextRootMove(side)) {
    searchHooks.rootMoveStarted(searchDepth, list.current, list.count);
    nodeCount++;
    ScoredMove m = list.moves[list.current];
    makeMove(1, m, side);
    board.currentMoves.moves[1] = m;
    int ext = 0;
    if (inCheck(1 - side)) {
      board.inCheckAtPly[2] = 1;
      ext = 1;
    } else {
      board.inCheckAtPly[2] = 0;
    }
    int newDepth = depth - 1 + ext;
    auto child = [&](int a, int b) {
      return newDepth > 0 ? -pvSearch(newDepth, 2, 1 - side, a, b, true)
                          : -quiescence(2, 1 - side, a, b);
    };
    int score;
    if (list.current == 0) {
      score = child(-beta, -alpha);
    } else {
      score = child(-alpha - 1, -alpha);
      if (score > alpha && score < beta) score = child(-beta, -alpha);
    }
    board.currentMoves.moves[1].score = score;
    list.moves[list.current].score = score;
    unmakeMove(1, m, side);
    if (timeUp && !searchLimits.infinite) continue;
    if (score > alpha) {
      pvTable[1][1] = board.currentMoves.moves[1];
      pvEnd[1] = pvEnd[2];
      for (int column = 2; column <= pvEnd[2] && column < MAX_PLY; column++)
        pvTable[1][column] = pvTable[2][column];
      recordBestLine(searchDepth);
      if (score >= beta) return score;
      alpha = score;
    } else if (list.current == 0) {
      return alpha;
    }
  }
  return alpha;
}

int32_t think(int side) {
  hashCollisions = 0;
  hashHits = 0;
  cutoffCount = 0;
  pvsresearch = 0;

  MoveList& list = rootList();
  list.count = 0;
  generateCaptures(1, side, list);
  generateQuietMoves(1, side, list);
  removeIllegalMoves(list, 1, side);

  keepNamedRootMoves();

  if (searchLimits.useBook && chooseBookMove(side, list)) return BOOK_MOVE_RESULT;

  orderRootMoves(side);
  searchStartTime = searchLimits.startTime >= 0 ? searchLimits.startTime : searchLimits.clock();
  allottedTime = searchLimits.allottedTime;

  nodeCount = 0;
  lastPollNodeCount = 0;
  captureSearchCutOff = false;
  evaluationCount = 0;
  searchDepth = 1;
  abortSearch = 0;
  timeextension = 0;
  timeUp = false;
  pvTable[1][1].score = 0;

  for (;;) {
    int depth = searchDepth;
    if (timeUp && !searchLimits.infinite) break;
    list.current = -1;
    if (depth == 1) {
      root_alpha = -INFINITE_SCORE;
      root_beta = INFINITE_SCORE;
    } else {
      root_alpha = prev_root_score - 40;
      root_beta = prev_root_score + 40;
      logLine(gameLog, "root_alpha = %d, root_beta = %d", root_alpha, root_beta);
    }
    root_score = searchRoot(depth, side, root_alpha, root_beta);

    char moveText[8];
    if (root_score >= root_beta) {
      root_alpha = root_beta - 1;
      root_beta = INFINITE_SCORE;
      moveToText(list.moves[list.current], moveText);
      list.current--;
      searchHooks.failHigh(depth, moveText);
      root_score = searchRoot(depth, side, root_alpha, root_beta);
    } else if (root_score <= root_alpha && !timeUp && !abortSearch) {
      root_alpha = -INFINITE_SCORE;
      moveToText(list.moves[list.current], moveText);
      list.current--;
      searchHooks.failLow(depth, moveText);
      root_score = searchRoot(depth, side, root_alpha, root_beta);
    }

    if (abortSearch) {
      if (!searchHooks.continueAfterInterruption(depth)) break;
      abortSearch = 0;
    }
    searchHooks.iterationDone(depth);
    if (!searchLimits.infinite) {
      if (root_score > MATE_FOUND_SCORE) {
        searchHooks.mateFound(depth);
        break;
      }
      if (root_score < -MATE_FOUND_SCORE) break;
    }
    if (depth > 39 && root_score == 0) break;
    if (list.count == 1 && depth > 3) break;
    sortRootList();
    searchDepth = depth + 1;
    prev_root_score = root_score;
    if (searchDepth > MAX_SEARCH_DEPTH) break;
    if (searchLimits.depthLimit > 0 && searchDepth > searchLimits.depthLimit) break;
  }
  if (abortSearch) logLine(gameLog, "Abort est a true");
  searchDepth--;
  return pvTable[1][1].score;
}
