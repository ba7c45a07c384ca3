/*
 * Matches a bare move to the generator's own scored entry, and turns mate scores into signed move
 * counts.
 */
#include "notation/variation.h"

#include "board/board.h"
#include "board/movegen.h"
#include "search/worker.h"

bool findLegalMove(Position& pos, Move move, int ply, int side, ScoredMove& legal) {
  static MoveList moves;
  generateLegalMoves(pos, ply, side, moves);
  const ScoredMove* found = findSameMove(moves, move);
  if (found) legal = *found;
  return found != nullptr;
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
