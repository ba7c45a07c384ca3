#include "board/legalcount.h"

#include "board/attacks.h"
#include "board/makemove.h"

namespace {

const Bitboard ROW_0 = 0x00000000000000FFULL;  // rank 8
const Bitboard ROW_7 = 0xFF00000000000000ULL;  // rank 1

inline int lowestSquare(Bitboard b) { return lowestBit(b); }

// rayMask's direction index of each line step, by step + 9.
const int8_t rayOfStep[19] = {7, 6, 5, -1, -1, -1, -1, -1, 4, -1, 0, -1, -1, -1, -1, -1, 1, 2, 3};

// The squares strictly between two squares of one line; empty when they share none.
inline Bitboard squaresBetween(int a, int b) {
  int step = lineStep[a][b];
  if (step == 0) return 0;
  int ray = rayOfStep[step + 9];
  return (rayMask[ray][a] ^ rayMask[ray][b]) & ~squareBit[b];
}

// Pawn moves of the pawns P onto the squares of allowed, as the generator
// makes them (four per promotion), leaving out en passant.
template <bool white>
__attribute__((always_inline)) inline int pawnMoveCount(const Position& pos, Bitboard pawns, Bitboard enemies,
                                                       Bitboard allowed) {
  const Bitboard lastRow = white ? ROW_0 : ROW_7;
  const Bitboard empty = pos.emptySquares;
  Bitboard single, twice, left, right;
  if (white) {
    single = empty & (pawns >> 8);
    twice = empty & ((single & pos.whitePawnStepRank) >> 8);
    left = ((pawns & ~FILE_A) >> 9) & enemies;
    right = ((pawns & ~FILE_H) >> 7) & enemies;
  } else {
    single = empty & (pawns << 8);
    twice = empty & ((single & pos.blackPawnStepRank) << 8);
    left = ((pawns & ~FILE_A) << 7) & enemies;
    right = ((pawns & ~FILE_H) << 9) & enemies;
  }
  single &= allowed;
  left &= allowed;
  right &= allowed;
  Bitboard promoting = (single | left | right) & lastRow;
  int count = popCount(single) + popCount(twice & allowed) + popCount(left) + popCount(right);
  if (promoting)
    count += 3 * (popCount(single & lastRow) + popCount(left & lastRow) + popCount(right & lastRow));
  return count;
}

// Captures onto the en-passant target that the generator offers, each made
// and tested, since taking the pawn can bare the king along its rank.
template <bool white>
int enPassantCount(Position& pos, int ply, Bitboard enemies) {
  int target = white ? pos.blackEpSquare[ply] : pos.whiteEpSquare[ply];
  if (target == -1 || (enemies & squareBit[target])) return 0;
  const int side = white ? 1 : 0;
  const int pawn = white ? 1 : -1;
  int count = 0;
  int from[2] = {-1, -1};
  if (white) {
    if (fileOf(target) != 0 && pos.squares[target + 7] == pawn) from[0] = target + 7;
    if (fileOf(target) != 7 && pos.squares[target + 9] == pawn) from[1] = target + 9;
  } else {
    if (fileOf(target) != 7 && pos.squares[target - 7] == pawn) from[0] = target - 7;
    if (fileOf(target) != 0 && pos.squares[target - 9] == pawn) from[1] = target - 9;
  }
  for (int f : from) {
    if (f < 0) continue;
    int there = pos.squares[target];
    ScoredMove m;
    m.move = there == 0 ? makeMoveWord(f, target, PAWN, PAWN, 0, 1)
                        : makeMoveWord(f, target, PAWN, there < 0 ? -there : there);
    m.score = 0;
    makeMove(pos, ply, m, side);
    if (!inCheck(pos, side)) count++;
    unmakeMove(pos, ply, m, side);
  }
  return count;
}

template <bool white>
__attribute__((always_inline)) inline int countFor(Position& pos, int ply) {
  const int enemyIsWhite = white ? 0 : 1;
  const Bitboard own = white ? pos.whiteOccupied : pos.blackOccupied;
  const Bitboard enemies = white ? pos.blackOccupied : pos.whiteOccupied;
  const int king = white ? pos.whiteKingSquare : pos.blackKingSquare;
  int count = 0;

  // King steps, tested with the king off the board so that a slider's line
  // through its square counts as attacking the square behind it.
  Bitboard steps = kingAttacks[king] & ~own;
  if (steps) {
    const SquareBits& kingBits = squareBits[king];
    pos.occupied ^= kingBits.normal;
    pos.occupiedRot90 ^= kingBits.rot90;
    pos.occupiedRotA1H8 ^= kingBits.rotA1H8;
    pos.occupiedRotA8H1 ^= kingBits.rotA8H1;
    for (; steps; steps &= steps - 1)
      if (!leastValuableAttacker(pos, lowestSquare(steps), enemyIsWhite)) count++;
    pos.occupied ^= kingBits.normal;
    pos.occupiedRot90 ^= kingBits.rot90;
    pos.occupiedRotA1H8 ^= kingBits.rotA1H8;
    pos.occupiedRotA8H1 ^= kingBits.rotA8H1;
  }

  Bitboard checkers = attackersOf(pos, king, enemyIsWhite);
  if (checkers & (checkers - 1)) return count;  // double check: only the king moves
  // Where a move must go: off its own men and, in check, onto the checking
  // line or the checker.
  Bitboard allowed = ~own;
  if (checkers) {
    int checker = lowestSquare(checkers);
    allowed = squaresBetween(king, checker) | checkers;
  }

  // Men pinned to the king, each with the line it may still move along.
  const Bitboard enemyQueens = white ? pos.blackQueens : pos.whiteQueens;
  const Bitboard straightPinners =
      ((white ? pos.blackRooks : pos.whiteRooks) | enemyQueens) & straightLines[king];
  const Bitboard diagonalPinners =
      ((white ? pos.blackBishops : pos.whiteBishops) | enemyQueens) & diagonalLines[king];
  Bitboard pinned = 0;
  Bitboard pinLine[64];
  for (Bitboard p = straightPinners | diagonalPinners; p; p &= p - 1) {
    int s = lowestSquare(p);
    Bitboard between = squaresBetween(king, s) & pos.occupied;
    if (between && !(between & (between - 1)) && (between & own)) {
      pinned |= between;
      pinLine[lowestSquare(between)] = squaresBetween(king, s) | squareBit[s];
    }
  }

  const Bitboard free = ~pinned;
  for (Bitboard p = (white ? pos.whiteKnights : pos.blackKnights) & free; p; p &= p - 1)
    count += popCount(knightAttacks[lowestSquare(p)] & allowed);
  for (Bitboard p = white ? pos.whiteBishops : pos.blackBishops; p; p &= p - 1) {
    int s = lowestSquare(p);
    Bitboard reach = bishopAttacksOf(pos, s) & allowed;
    if (pinned & squareBit[s]) reach &= pinLine[s];
    count += popCount(reach);
  }
  for (Bitboard p = white ? pos.whiteRooks : pos.blackRooks; p; p &= p - 1) {
    int s = lowestSquare(p);
    Bitboard reach = rookAttacksOf(pos, s) & allowed;
    if (pinned & squareBit[s]) reach &= pinLine[s];
    count += popCount(reach);
  }
  for (Bitboard p = white ? pos.whiteQueens : pos.blackQueens; p; p &= p - 1) {
    int s = lowestSquare(p);
    Bitboard reach = queenAttacksOf(pos, s) & allowed;
    if (pinned & squareBit[s]) reach &= pinLine[s];
    count += popCount(reach);
  }

  const Bitboard pawns = white ? pos.whitePawns : pos.blackPawns;
  count += pawnMoveCount<white>(pos, pawns & free, enemies, allowed);
  for (Bitboard p = pawns & pinned; p; p &= p - 1) {
    int s = lowestSquare(p);
    count += pawnMoveCount<white>(pos, squareBit[s], enemies, allowed & pinLine[s]);
  }
  count += enPassantCount<white>(pos, ply, enemies);

  // Castling on the generator's own conditions; a king that lands on a
  // square tested as not attacked is never in check after it.
  const int8_t* sq = pos.squares;
  if (white) {
    if (!(pos.castleFlags & 1) && sq[60] == 6 && sq[63] == 4 && sq[61] == 0 && sq[62] == 0 &&
        !leastValuableAttacker(pos, 60, 0) && !leastValuableAttacker(pos, 61, 0) &&
        !leastValuableAttacker(pos, 62, 0))
      count++;
    if (!(pos.castleFlags & 2) && sq[57] == 0 && sq[58] == 0 && sq[59] == 0 && sq[60] == 6 &&
        sq[56] == 4 && !leastValuableAttacker(pos, 60, 0) && !leastValuableAttacker(pos, 59, 0) &&
        !leastValuableAttacker(pos, 58, 0))
      count++;
  } else {
    if (!(pos.castleFlags & 4) && sq[4] == -6 && sq[7] == -4 && sq[5] == 0 && sq[6] == 0 &&
        !leastValuableAttacker(pos, 4, 1) && !leastValuableAttacker(pos, 5, 1) &&
        !leastValuableAttacker(pos, 6, 1))
      count++;
    if (!(pos.castleFlags & 8) && sq[4] == -6 && sq[0] == -4 && sq[1] == 0 && sq[2] == 0 &&
        sq[3] == 0 && !leastValuableAttacker(pos, 4, 1) && !leastValuableAttacker(pos, 3, 1) &&
        !leastValuableAttacker(pos, 2, 1))
      count++;
  }
  return count;
}

}  // namespace

// Built twice, the clone with the popcnt instruction chosen at load time on
// processors that have it; both count alike.
POPCNT_CLONES int countLegalMoves(Position& pos, int ply, int side) {
  return side ? countFor<true>(pos, ply) : countFor<false>(pos, ply);
}
