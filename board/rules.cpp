#include "board/rules.h"

#include "board/attacks.h"
#include "board/bitboard.h"

bool noMatePossible() {
  if (board.whiteMaterial == 0 || board.blackMaterial == 0) return true;
  // A bishop each and nothing else: dead only with both on one colour.
  if (board.whiteMaterial != pieceValue[BISHOP] || board.blackMaterial != pieceValue[BISHOP])
    return false;
  Bitboard bishops = board.whiteBishops | board.blackBishops;
  return (bishops & lightSquares) == 0 || (bishops & darkSquares) == 0;
}

bool drawClaimHolds(DrawReason reason) {
  if (reason == DrawByRepetition) return repeatedTwiceBefore(true);
  if (reason == DrawByMaterial) return noMatePossible();
  return reason != NoDraw;
}

bool positionIsPlayable(int side) {
  if (popCount(board.whiteKing) != 1 || popCount(board.blackKing) != 1) return false;
  return inCheck(1 - side) == 0;
}
