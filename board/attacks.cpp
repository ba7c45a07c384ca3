#include "board/attacks.h"

Bitboard attackersOf(int s, int byWhite) {
  if (byWhite)
    return (knightAttacks[s] & board.whiteKnights) | (blackPawnAttacks[s] & board.whitePawns) |
           (kingAttacks[s] & board.whiteKing) | (rookAttacksOf(s) & board.whiteRooks) |
           (bishopAttacksOf(s) & board.whiteBishops) | (queenAttacksOf(s) & board.whiteQueens);
  return (knightAttacks[s] & board.blackKnights) | (whitePawnAttacks[s] & board.blackPawns) |
         (kingAttacks[s] & board.blackKing) | (rookAttacksOf(s) & board.blackRooks) |
         (bishopAttacksOf(s) & board.blackBishops) | (queenAttacksOf(s) & board.blackQueens);
}

namespace {

inline int cheapestAttacker(int s, Bitboard pawnReach, Bitboard pawns, Bitboard knights,
                            Bitboard bishops, Bitboard rooks, Bitboard queens, Bitboard king) {
  if (pawnReach & pawns) return PAWN;
  if (knightAttacks[s] & knights) return KNIGHT;
  // A slider off the square's lines cannot attack it: most tests skip the lookups.
  Bitboard diagonal = 0, straight = 0;
  if ((bishops | queens) & diagonalLines[s]) {
    diagonal = bishopAttacksOf(s);
    if (diagonal & bishops) return BISHOP;
  }
  if ((rooks | queens) & straightLines[s]) {
    straight = rookAttacksOf(s);
    if (straight & rooks) return ROOK;
  }
  if ((diagonal | straight) & queens) return QUEEN;
  if (kingAttacks[s] & king) return KING;
  return 0;
}

}  // namespace

int leastValuableAttacker(int s, int byWhite) {
  if (byWhite)
    return cheapestAttacker(s, blackPawnAttacks[s], board.whitePawns, board.whiteKnights,
                            board.whiteBishops, board.whiteRooks, board.whiteQueens,
                            board.whiteKing);
  return cheapestAttacker(s, whitePawnAttacks[s], board.blackPawns, board.blackKnights,
                          board.blackBishops, board.blackRooks, board.blackQueens, board.blackKing);
}

int inCheck(int side) {
  if (side) return leastValuableAttacker(board.whiteKingSquare, 0);
  return leastValuableAttacker(board.blackKingSquare, 1);
}

namespace {

// rayMask's direction index opposite to each line step, by step + 9; -1 off the lines.
const int8_t oppositeRayOfStep[19] = {3, 2, 1, -1, -1, -1, -1, -1, 0, -1, 4, -1, -1, -1, -1, -1, 5, 6, 7};

}  // namespace

Bitboard addXrayAttackers(Bitboard attackers, int s, int step) {
  if (step < -9 || step > 9) return attackers;
  int ray = oppositeRayOfStep[step + 9];
  if (ray < 0) return attackers;
  Bitboard candidates, reach;
  if (step == -9 || step == -7 || step == 7 || step == 9) {
    candidates = board.whiteBishops | board.blackBishops | board.whiteQueens | board.blackQueens;
    reach = bishopAttacksOf(s);
  } else {
    candidates = board.whiteRooks | board.blackRooks | board.whiteQueens | board.blackQueens;
    reach = rookAttacksOf(s);
  }
  return attackers | (candidates & reach & rayMask[ray][s]);
}

int staticExchange(int from, int to, int side) {
  int target = board.squares[to];
  int value = pieceValue[target < 0 ? -target : target];
  Bitboard attackers = (attackersOf(to, 1) | attackersOf(to, 0)) & ~squareBit[from];
  int step = lineStep[from][to];
  if (step != 0) attackers = addXrayAttackers(attackers, from, step);
  if (!attackers) return value;

  const Bitboard white[6] = {board.whitePawns,  board.whiteKnights, board.whiteBishops,
                             board.whiteRooks,  board.whiteQueens,  board.whiteKing};
  const Bitboard black[6] = {board.blackPawns,  board.blackKnights, board.blackBishops,
                             board.blackRooks,  board.blackQueens,  board.blackKing};
  int sign = 1;
  int last = from;
  int recapturer = 1 - side;
  for (;;) {
    const Bitboard* kinds = recapturer ? white : black;
    int square = -1;
    for (int k = 0; k < 6; k++) {
      Bitboard candidates = kinds[k] & attackers;
      if (candidates) {
        square = bitScan(candidates);
        break;
      }
    }
    if (square < 0) return value;
    sign = -sign;
    int lastPiece = board.squares[last];
    value += sign * pieceValue[lastPiece < 0 ? -lastPiece : lastPiece];
    attackers &= ~squareBit[square];
    step = lineStep[square][to];
    if (step != 0) attackers = addXrayAttackers(attackers, square, step);
    if (!attackers) return value;
    last = square;
    recapturer = 1 - recapturer;
  }
}

namespace {

bool kingPathSafe(int a, int b, int c, int byWhite) {
  return leastValuableAttacker(a, byWhite) == 0 && leastValuableAttacker(b, byWhite) == 0 &&
         leastValuableAttacker(c, byWhite) == 0;
}

// Castling as the generator offers it: the exact castling word, king and rook
// on their squares, right kept, path empty and not attacked.
bool castlingPlayable(int side, Move m, int from, int to) {
  if (m != makeMoveWord(from, to, KING, 0, 1)) return false;
  const int8_t* sq = board.squares;
  if (side) {
    if (from != 60 || sq[60] != 6) return false;
    if (to == 62)
      return !(board.castleFlags & 1) && sq[63] == 4 && sq[61] == 0 && sq[62] == 0 &&
             kingPathSafe(60, 61, 62, 0);
    if (to == 58)
      return !(board.castleFlags & 2) && sq[56] == 4 && sq[57] == 0 && sq[58] == 0 &&
             sq[59] == 0 && kingPathSafe(60, 59, 58, 0);
    return false;
  }
  if (from != 4 || sq[4] != -6) return false;
  if (to == 6)
    return !(board.castleFlags & 4) && sq[7] == -4 && sq[5] == 0 && sq[6] == 0 &&
           kingPathSafe(4, 5, 6, 1);
  if (to == 2)
    return !(board.castleFlags & 8) && sq[0] == -4 && sq[1] == 0 && sq[2] == 0 && sq[3] == 0 &&
           kingPathSafe(4, 3, 2, 1);
  return false;
}

}  // namespace

bool isPseudoLegal(int /*ply*/, int side, ScoredMove move) {
  Move m = move.move;
  int t = signed4(movePiece(m));
  int c = signed4(moveCaptured(m));
  int from = moveFrom(m), to = moveTo(m);
  if (t <= 0 || t == 7 || c < 0 || c > 5) return false;
  if (board.squares[from] != (side ? t : -t)) return false;
  if (t == PAWN) {
    if (c != 0 || board.squares[to] != 0) return false;
    if (side) {
      if (to - from == -8) return true;
      if (to - from == -16) return board.squares[to + 8] == 0;
      return false;
    }
    if (to - from == 8) return true;
    if (to - from == 16) return board.squares[to - 8] == 0;
    return false;
  }
  int distance = to - from;
  if (t == KING && (distance == 2 || distance == -2)) return castlingPlayable(side, m, from, to);
  int expected = c == 0 ? 0 : (side ? -c : c);
  if (board.squares[to] != expected) return false;
  return (attackersOf(to, side) & squareBit[from]) != 0;
}
