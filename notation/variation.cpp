#include "notation/variation.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/progress.h"

void generateLegalMoves(int ply, int side, MoveList& list) {
  list.count = 0;
  list.current = 0;
  generateCaptures(ply, side, list);
  generateQuietMoves(ply, side, list);
  removeIllegalMoves(list, ply, side);
}

bool findLegalMove(Move move, int ply, int side, ScoredMove& legal) {
  static MoveList moves;
  generateLegalMoves(ply, side, moves);
  const ScoredMove* found = findSameMove(moves, move);
  if (found) legal = *found;
  return found != nullptr;
}

void legalBestLine(int side, LegalVariation& line) {
  static MoveList lists[MAX_PLY];
  line.length = 0;
  line.endsInMate = false;
  // Moves at ply p write the slots of ply p + 1, and the mate test after the
  // last move generates one ply further: the deepest test stays in the arrays.
  int wanted = pvEnd[1];
  if (wanted > MAX_SEARCH_PLY - 1) wanted = MAX_SEARCH_PLY - 1;
  int mover = side;
  while (line.length < wanted) {
    int ply = line.length + 1;
    Move entry = pvTable[1][ply].move;
    generateLegalMoves(ply, mover, lists[ply]);
    const ScoredMove* found = findSameMove(lists[ply], entry);
    if (!found) break;
    makeMove(ply, *found, mover);
    line.moves[line.length++] = *found;
    mover = 1 - mover;
  }
  if (line.length > 0) {
    MoveList& after = lists[line.length + 1];
    generateLegalMoves(line.length + 1, mover, after);
    line.endsInMate = after.count == 0 && inCheck(mover);
  }
  for (int i = line.length - 1; i >= 0; i--) {
    mover = 1 - mover;
    unmakeMove(i + 1, line.moves[i], mover);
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
