/*
 * Searches a node below the root by alpha-beta, scoring for the side to move and keeping its state
 * in w under the node's ply. Stop tests, the draw test and the table probe come first, then a
 * possible null move, then the staged moves from nextMove(). Each legal move goes through
 * searchChild(), which drops to quiescence() when no depth is left. Looks at the clock and input
 * only raise flags, which nodes read on entry.
 */
#include "search/search.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/rules.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/movepick.h"
#include "search/worker.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"

void lookAtClockAndInput(SearchWorker& w) {
  w.lastPollNodeCount = w.nodeCount;
  if (checkTime(w)) w.timeUp = true;
  if (w.hooks.pollInput(w)) abortSearch = 1;
}

void captureSearchLook(SearchWorker& w) {
  lookAtClockAndInput(w);
  w.captureSearchCutOff = abortSearch || (w.timeUp && !w.limits.infinite);
}

namespace {

// The root is ply 1, so odd plies see its window as it is and even plies see it negated and
// swapped: -20 to 60 at the root is -60 to 20 at ply 2. Once a node raises alpha, it no longer
// matches.
inline bool isFullWindow(SearchWorker& w, int ply, int alpha, int beta) {
  if (ply & 1) return alpha == w.root_alpha && beta == w.root_beta;
  return alpha == -w.root_beta && beta == -w.root_alpha;
}

inline int32_t searchChild(SearchWorker& w, int newDepth, int ply, int side, int alpha, int beta) {
  if (newDepth > 0) return -pvSearch(w, newDepth, ply + 1, 1 - side, alpha, beta, true);
  return -quiescence(w, ply + 1, 1 - side, alpha, beta);
}

inline int menBesidesKing(SearchWorker& w, int side) {
  return side ? w.pos.whiteTypeCount[5] : w.pos.blackTypeCount[5];
}

}  // namespace

int32_t pvSearch(SearchWorker& w, int depth, int ply, int side, int alpha, int beta, bool allowNull) {
  if (ply > MAX_SEARCH_PLY) return beta;
  // Marks the line as empty before the exits below, so a parent adopting it counts only its own
  // move as found.
  w.foundEnd[ply] = ply - 1;
  w.nodeCount++;
  // After negation the parent receives exactly its own alpha, so a child that stops here cannot
  // become its best move.
  if (abortSearch) return beta;
  if (w.timeUp && !w.limits.infinite) return beta;
  int startAlpha = alpha;
  int moveCount = 0;
  pollClockAndInput(w);
  if (isDraw(w.pos)) return 0;

  ProbeResult probed = probe(w, ply, depth, side, alpha, beta);
  if (probed == ProbeExact || probed == ProbeUpperCut) return alpha;
  if (probed == ProbeLowerCut) return beta;

  if (probed == ProbeMiss && allowNull && !w.inCheckAtPly[ply] && menBesidesKing(w, side) > 5 &&
      depth > 3 && alpha == beta - 1) {
    int savedWhite = w.pos.whiteEpSquare[ply + 1], savedBlack = w.pos.blackEpSquare[ply + 1];
    // Passing gives up any en-passant capture, and no makeMove() runs here to set the next ply's
    // squares.
    w.pos.whiteEpSquare[ply + 1] = w.pos.blackEpSquare[ply + 1] = -1;
    int score = -pvSearch(w, depth - 3, ply + 1, 1 - side, -beta, 1 - beta, false);
    w.pos.whiteEpSquare[ply + 1] = savedWhite;
    w.pos.blackEpSquare[ply + 1] = savedBlack;
    if (score >= beta) {
      storeLowerBound(w, ply, depth, side, score);
      return score;
    }
  }

  MoveList& list = w.moveLists[ply];
  w.pickStage[ply] = StageHashMove;
  while (w.pickStage[ply] != StageDone) {
    // False means only that this step gave no move; StageDone alone ends the loop.
    if (!nextMove(w, ply, side)) continue;
    ScoredMove m = list.moves[list.current];
    makeMove(w.pos, ply, m, side);
    w.currentMoves[ply] = m;
    int score;
    if (inCheck(w.pos, side)) {
      // An illegal move can never beat alpha, and it stays out of moveCount, which must count
      // legal moves for the mate test below.
      score = -INFINITE_SCORE;
    } else {
      moveCount++;
      int ext = 0;
      if (inCheck(w.pos, 1 - side)) {
        w.inCheckAtPly[ply + 1] = 1;
        ext = 1;
      } else {
        w.inCheckAtPly[ply + 1] = 0;
      }
      int to = moveTo(m.move);
      if (movePiece(m.move) == PAWN && to >= 8 && to <= 15) ext = 1;
      if (depth == 2 && !w.inCheckAtPly[ply] && ext == 0) {
        int e = evaluateNode(w);
        if (!side) e = -e;
        // With alpha 100 and e 40, 90 falls short, so newDepth becomes 2 - 1 - 1 = 0 and the move
        // gets only quiescence().
        if (e + 50 < alpha) ext = -1;
      }
      int newDepth = depth + ext - 1;
      if (isFullWindow(w, ply, alpha, beta)) {
        score = searchChild(w, newDepth, ply, side, -beta, -alpha);
      } else {
        score = searchChild(w, newDepth, ply, side, -alpha - 1, -alpha);
        if (score > alpha && score < beta) {
          w.pvsresearch++;
          score = searchChild(w, newDepth, ply, side, -beta, -alpha);
        }
      }
    }
    list.moves[list.current].score = score;
    unmakeMove(w.pos, ply, m, side);
    if (score <= alpha) continue;
    if (score >= beta) {
      storeLowerBound(w, ply, depth, side, score);
      w.cutoffCount++;
      switch (w.pickStage[ply]) {
        case StageKiller2: w.killers[ply][0].score++; break;
        case StageGenerateAll: w.killers[ply][1].score++; break;
        case StageRemaining: storeKiller(w, w.currentMoves[ply], ply); break;
        default: break;
      }
      return score;
    }
    adoptChildLine(w, ply);
    alpha = score;
  }

  if (moveCount == 0) {
    if (inCheck(w.pos, side)) {
      alpha = -MATE_SCORE;
    } else {
      w.pvTable[ply][ply] = w.currentMoves[ply];
      return 0;
    }
  }
  storeResult(w, ply, depth, side, alpha, startAlpha);
  return alpha;
}
