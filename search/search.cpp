#include "search/search.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/rules.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/movepick.h"
#include "search/progress.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace {

// A look at the clock and the input is due on every node whose count ends in
// 255. The count can step by two (the evaluation counts too) and miss that
// residue for long; so a look is also taken once this many nodes have gone by
// without one: ordinary trees hardly ever go so long, a vast capture tree (a
// board of queens) does.
const int64_t LONGEST_NODES_WITHOUT_A_LOOK = 32768;

void lookAtClockAndInput() {
  lastPollNodeCount = nodeCount;
  if (checkTime()) timeUp = true;
  if (searchHooks.pollInput()) abortSearch = 1;
}

}  // namespace

void pollClockAndInput() {
  // The node limit is kept to the node: it is only a comparison.
  if (searchLimits.nodeLimit > 0 && nodeCount >= searchLimits.nodeLimit) timeUp = true;
  if (nodeCount % 256 != 255 && nodeCount - lastPollNodeCount < LONGEST_NODES_WITHOUT_A_LOOK) return;
  lookAtClockAndInput();
}

bool captureSearchMustStop() {
  bool timed = !searchLimits.infinite;
  if (searchLimits.nodeLimit > 0 && nodeCount >= searchLimits.nodeLimit) {
    timeUp = true;
    if (timed) return true;
  }
  // Below a look of its own only: a stop seen by the ordinary looks lets the
  // capture search run on as it always has.
  if (nodeCount - lastPollNodeCount >= LONGEST_NODES_WITHOUT_A_LOOK) {
    lookAtClockAndInput();
    captureSearchCutOff = abortSearch || (timeUp && timed);
  }
  return captureSearchCutOff && (abortSearch || (timeUp && timed));
}

namespace {

inline bool isFullWindow(int ply, int alpha, int beta) {
  if (ply & 1) return alpha == root_alpha && beta == root_beta;
  return alpha == -root_beta && beta == -root_alpha;
}

inline int32_t searchChild(int newDepth, int ply, int side, int alpha, int beta) {
  if (newDepth > 0) return -pvSearch(newDepth, ply + 1, 1 - side, alpha, beta, true);
  return -quiescence(ply + 1, 1 - side, alpha, beta);
}

inline int menBesidesKing(int side) {
  return side ? board.whiteTypeCount[5] : board.blackTypeCount[5];
}

}  // namespace

int32_t pvSearch(int depth, int ply, int side, int alpha, int beta, bool allowNull) {
  if (ply > MAX_SEARCH_PLY) return beta;
  nodeCount++;
  if (abortSearch) return beta;
  if (timeUp && !searchLimits.infinite) return beta;
  int startAlpha = alpha;
  int moveCount = 0;
  pollClockAndInput();
  if (isDraw()) return 0;

  ProbeResult probed = probe(ply, depth, side, alpha, beta);
  if (probed == ProbeExact || probed == ProbeUpperCut) return alpha;
  if (probed == ProbeLowerCut) return beta;

  if (probed == ProbeMiss && allowNull && !board.inCheckAtPly[ply] && menBesidesKing(side) > 5 &&
      depth > 3 && alpha == beta - 1) {
    int savedWhite = board.whiteEpSquare[ply + 1], savedBlack = board.blackEpSquare[ply + 1];
    board.whiteEpSquare[ply + 1] = board.blackEpSquare[ply + 1] = -1;
    int score = -pvSearch(depth - 3, ply + 1, 1 - side, -beta, 1 - beta, false);
    board.whiteEpSquare[ply + 1] = savedWhite;
    board.blackEpSquare[ply + 1] = savedBlack;
    if (score >= beta) {
      storeLowerBound(ply, depth, side, score);
      return score;
    }
  }

  MoveList& list = board.moveLists[ply];
  pickStage[ply] = StageHashMove;
  while (pickStage[ply] != StageDone) {
    if (!nextMove(ply, side)) continue;
    ScoredMove m = list.moves[list.current];
    makeMove(ply, m, side);
    board.currentMoves.moves[ply] = m;
    int score;
    if (inCheck(side)) {
      score = -INFINITE_SCORE;
    } else {
      moveCount++;
      int ext = 0;
      if (inCheck(1 - side)) {
        board.inCheckAtPly[ply + 1] = 1;
        ext = 1;
      } else {
        board.inCheckAtPly[ply + 1] = 0;
      }
      int to = moveTo(m.move);
      if (movePiece(m.move) == PAWN && to >= 8 && to <= 15) ext = 1;
      if (depth == 2 && !board.inCheckAtPly[ply] && ext == 0) {
        int e = evaluate(ply, side, alpha, beta);
        if (!side) e = -e;
        if (e + 50 < alpha) ext = -1;
      }
      int newDepth = depth + ext - 1;
      if (isFullWindow(ply, alpha, beta)) {
        score = searchChild(newDepth, ply, side, -beta, -alpha);
      } else {
        score = searchChild(newDepth, ply, side, -alpha - 1, -alpha);
        if (score > alpha && score < beta) {
          pvsresearch++;
          score = searchChild(newDepth, ply, side, -beta, -alpha);
        }
      }
    }
    list.moves[list.current].score = score;
    unmakeMove(ply, m, side);
    if (score <= alpha) continue;
    if (score >= beta) {
      storeLowerBound(ply, depth, side, score);
      cutoffCount++;
      switch (pickStage[ply]) {
        case StageKiller2: board.killers[ply][0].score++; break;
        case StageGenerateAll: board.killers[ply][1].score++; break;
        case StageRemaining: storeKiller(board.currentMoves.moves[ply], ply); break;
        default: break;
      }
      return score;
    }
    adoptChildLine(ply);
    alpha = score;
  }

  if (moveCount == 0) {
    if (inCheck(side)) {
      alpha = -MATE_SCORE;
    } else {
      pvTable[ply][ply] = board.currentMoves.moves[ply];
      return 0;
    }
  }
  storeResult(ply, depth, side, alpha, startAlpha);
  return alpha;
}
