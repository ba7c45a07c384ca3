#include "notation/variation.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/worker.h"

void generateLegalMoves(Position& pos, int ply, int side, MoveList& list) {
  list.count = 0;
  list.current = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
  removeIllegalMoves(pos, list, ply, side);
}

bool findLegalMove(Position& pos, Move move, int ply, int side, ScoredMove& legal) {
  static MoveList moves;
  generateLegalMoves(pos, ply, side, moves);
  for (int i = 0; i < moves.count; i++)
    if (sameSquaresAndPromotion(moves.moves[i].move, move)) {
      legal = moves.moves[i];
      return true;
    }
  return false;
}

void legalBestLine(Position& pos, int side, const ScoredMove* row, int end, LegalVariation& line) {
  static MoveList lists[MAX_PLY];
  line.length = 0;
  line.endsInMate = false;
  // Moves at ply p write the slots of ply p + 1, and the mate test after the
  // last move generates one ply further: the deepest test stays in the arrays.
  int wanted = end;
  if (wanted > MAX_SEARCH_PLY - 1) wanted = MAX_SEARCH_PLY - 1;
  int mover = side;
  while (line.length < wanted) {
    int ply = line.length + 1;
    Move entry = row[ply].move;
    generateLegalMoves(pos, ply, mover, lists[ply]);
    const ScoredMove* found = nullptr;
    for (int i = 0; i < lists[ply].count && !found; i++)
      if (sameSquaresAndPromotion(lists[ply].moves[i].move, entry)) found = &lists[ply].moves[i];
    if (!found) break;
    makeMove(pos, ply, *found, mover);
    line.moves[line.length++] = *found;
    mover = 1 - mover;
  }
  if (line.length > 0) {
    MoveList& after = lists[line.length + 1];
    generateLegalMoves(pos, line.length + 1, mover, after);
    line.endsInMate = after.count == 0 && inCheck(pos, mover);
  }
  for (int i = line.length - 1; i >= 0; i--) {
    mover = 1 - mover;
    unmakeMove(pos, i + 1, line.moves[i], mover);
  }
}

int mateDistanceInMoves(int score, int lineLength, bool lineMates) {
  if (score <= MATE_FOUND_SCORE && score >= -MATE_FOUND_SCORE) return 0;
  bool winning = score > 0;
  int plies = lineLength;
  if (!lineMates) {
    int fromScore = MATE_SCORE - (winning ? score : -score) + 1;
    plies = lineLength + 1 > fromScore ? lineLength + 1 : fromScore;
  }
  // The side that mates moves on odd plies: the winner's line has an odd length.
  if ((plies % 2 == 1) != winning) plies++;
  return winning ? (plies + 1) / 2 : -(plies / 2);
}
