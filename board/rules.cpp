/*
 * Judges which draws can be claimed under the rules of chess and whether a position may be played
 * from, without changing it.
 */
#include "board/rules.h"

#include "board/attacks.h"
#include "board/bitboard.h"

bool noMatePossible(const Position& pos) {
  if (pos.whiteMaterial == 0 || pos.blackMaterial == 0) return true;
  // A bishop each and nothing else: dead only with both on one colour.
  if (pos.whiteMaterial != pieceValue[BISHOP] || pos.blackMaterial != pieceValue[BISHOP])
    return false;
  Bitboard bishops = pos.whiteBishops | pos.blackBishops;
  // One of the two masks missing both bishops means they share a square colour.
  return (bishops & lightSquares) == 0 || (bishops & darkSquares) == 0;
}

bool drawClaimHolds(const Position& pos, DrawReason reason) {
  if (reason == DrawByRepetition) return repeatedTwiceBefore(pos, true);
  if (reason == DrawByMaterial) return noMatePossible(pos);
  return reason != NoDraw;
}

bool positionIsPlayable(const Position& pos, int side) {
  // Checked first, so the check test runs only with one king a side.
  if (popCount(pos.whiteKing) != 1 || popCount(pos.blackKing) != 1) return false;
  return inCheck(pos, 1 - side) == 0;
}
