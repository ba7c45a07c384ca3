/*
 * Searches captures alone to settle a position before it is scored. The static evaluation serves
 * as a floor, since no side is obliged to capture. Captures that seem unable to lift alpha or that
 * lose the exchange are dropped, and the others are played through nextMove, each child's score
 * negated.
 */
#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/worker.h"
#include "search/search.h"

int32_t quiescence(SearchWorker& w, int ply, int side, int alpha, int beta) {
  // The parent negates beta back into its own alpha, so an abandoned node never looks like an
  // improvement.
  if (ply > MAX_SEARCH_PLY) return beta;
  w.foundEnd[ply] = ply - 1;
  w.nodeCount++;
  // A capture tree can be vast (a board of queens): it looks at the clock and
  // the input too, so that every search stops in time.
  if (captureSearchMustStop(w)) return beta;
  int standPat = evaluateNode(w);
  if (!side) standPat = -standPat;
  if (standPat == 100) standPat = 101;
  if (standPat > alpha) {
    if (standPat >= beta) return standPat;
    w.pvEnd[ply] = ply - 1;
    alpha = standPat;
  }

  MoveList& list = w.moveLists[ply];
  list.count = 0;
  generateCaptures(w.pos, ply, side, list);
  int balance = w.pos.whiteMaterial - w.pos.blackMaterial;
  if (!side) balance = -balance;
  // With alpha 250 and a balance of 50 the threshold is 100: captures of less are skipped.
  int threshold = alpha - 100 - balance;

  int kept = 0;
  for (int i = 0; i < list.count; i++) {
    Move m = list.moves[i].move;
    int captured = moveCaptured(m);
    int value = pieceValue[captured];
    int gain = value - pieceValue[movePiece(m)];
    if (value < threshold) continue;
    if (captured == KING) return beta;  // the last move left a king en prise
    int score;
    if (gain > 0) {
      score = gain;
    } else if (gain == 0 && threshold <= 0) {
      score = 0;
    } else {
      score = staticExchange(w.pos, moveFrom(m), moveTo(m), side);
      if (score < 0) continue;
    }
    list.moves[kept].move = m;
    list.moves[kept].score = score;
    kept++;
  }
  list.count = kept;
  list.current = -1;
  sortMovesByScore(list.moves, kept);

  // Starting at this stage keeps the filtered list; the loop ends at the first false, before
  // killers or quiet moves.
  w.pickStage[ply] = StageWinningCaptures;
  int score = -INFINITE_SCORE;
  while (nextMove(w, ply, side)) {
    ScoredMove m = list.moves[list.current];
    makeMove(w.pos, ply, m, side);
    w.currentMoves[ply] = m;
    // An illegal capture keeps the last searched score, which is no higher than alpha, so it
    // changes nothing.
    if (!inCheck(w.pos, side)) score = -quiescence(w, ply + 1, 1 - side, -beta, -alpha);
    list.moves[list.current].score = score;
    unmakeMove(w.pos, ply, m, side);
    if (score > alpha) {
      if (score >= beta) return score;
      adoptChildLine(w, ply);
      alpha = score;
    }
  }
  return alpha;
}
