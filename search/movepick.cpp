/*
 * Hands out a node's moves one at a time, so a cutoff spares the work of the later stages.
 * nextMove takes a ply through hash move, PV move, captures, two killers and the rest, keeping its
 * place in pickStage and in the ply's move list. A false return leaves the stage already moved on,
 * so the caller can ask again until StageDone.
 */
#include "search/movepick.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/movegen.h"
#include "search/worker.h"

namespace {
// Piece values by the 4-bit type fields of a move word.
}  // namespace

int captureScore(Move m) { return pieceValue[moveCaptured(m)] - pieceValue[movePiece(m)]; }

namespace {

inline bool offerStoredMove(SearchWorker& w, MoveList& list, int ply, int side, const ScoredMove& move) {
  // Stored moves may stem from another position, so they are tested against the board before they
  // take over the list.
  if (!isPseudoLegal(w.pos, ply, side, move)) return false;
  list.moves[0] = move;
  list.count = 1;
  list.current = 0;
  return true;
}

inline bool nextWinningCapture(SearchWorker& w, MoveList& list, int ply) {
  list.current++;
  if (list.count == 0 || list.current >= list.count) {
    w.pickStage[ply] = StageKiller1;
    return false;
  }
  // One step of a selection sort: the best capture left is swapped to the cursor, so a cutoff
  // saves ordering the tail. Among equals the first wins.
  int best = -INFINITE_SCORE, bestIndex = list.current;
  for (int i = list.current; i < list.count; i++)
    if (list.moves[i].score > best) {
      best = list.moves[i].score;
      bestIndex = i;
    }
  // The best one left loses material, so the others do too; they come back in StageRemaining.
  if (best < 0) {
    w.pickStage[ply] = StageKiller1;
    return false;
  }
  if (bestIndex != list.current) {
    ScoredMove swap = list.moves[bestIndex];
    list.moves[bestIndex] = list.moves[list.current];
    list.moves[list.current] = swap;
  }
  return true;
}

inline bool nextRemainingMove(SearchWorker& w, MoveList& list, int ply) {
  for (;;) {
    // Tested before the step: with three moves the cursor runs from -1 to 2, and the next call
    // ends the stage.
    if (list.count == 0 || list.current >= list.count - 1) {
      w.pickStage[ply] = StageDone;
      return false;
    }
    list.current++;
    Move m = list.moves[list.current].move;
    // Captures that gained material were handed out as winning captures.
    if (moveCaptured(m) == 0 || captureScore(m) <= 0) return true;
  }
}

}  // namespace

bool nextMove(SearchWorker& w, int ply, int side) {
  MoveList& list = w.moveLists[ply];
  switch (w.pickStage[ply]) {
    case StageHashMove:
      w.pickStage[ply] = StagePvMove;
      return offerStoredMove(w, list, ply, side, w.hashMoves[ply]);
    case StagePvMove:
      w.pickStage[ply] = StageGenerateCaptures;
      return offerStoredMove(w, list, ply, side, w.pvTable[1][ply]);
    case StageGenerateCaptures:
      w.pickStage[ply] = StageWinningCaptures;
      list.current = -1;
      list.count = 0;
      generateCaptures(w.pos, ply, side, list);
      if (list.count == 0) {
        w.pickStage[ply] = StageKiller1;
        return false;
      }
      for (int i = 0; i < list.count; i++) list.moves[i].score = captureScore(list.moves[i].move);
      return nextWinningCapture(w, list, ply);
    case StageWinningCaptures:
      return nextWinningCapture(w, list, ply);
    case StageKiller1:
      w.pickStage[ply] = StageKiller2;
      if (!isPseudoLegal(w.pos, ply, side, w.killers[ply][0])) return false;
      // This may overwrite a capture in slot 0, which does not matter because StageGenerateAll
      // builds the list afresh.
      list.moves[0] = w.killers[ply][0];
      list.current = 0;
      return true;
    case StageKiller2:
      w.pickStage[ply] = StageGenerateAll;
      if (!isPseudoLegal(w.pos, ply, side, w.killers[ply][1])) return false;
      list.moves[0] = w.killers[ply][1];
      list.current = 0;
      return true;
    case StageGenerateAll:
      w.pickStage[ply] = StageRemaining;
      list.count = 0;
      generateCaptures(w.pos, ply, side, list);
      generateQuietMoves(w.pos, ply, side, list);
      list.current = -1;
      if (list.count == 0) {
        w.pickStage[ply] = StageDone;
        return false;
      }
      return nextRemainingMove(w, list, ply);
    case StageRemaining:
      return nextRemainingMove(w, list, ply);
    default:
      return false;
  }
}

void storeKiller(SearchWorker& w, ScoredMove move, int ply) {
  ScoredMove* slots = w.killers[ply];
  // The lower score gives way, slot 0 on a tie: scores 5 and 2 replace slot 1, 2 and 2 replace
  // slot 0.
  int replaced = slots[0].score > slots[1].score ? 1 : 0;
  slots[replaced].move = move.move;
  slots[replaced].score = 0;
}
