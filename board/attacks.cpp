/*
 * Finds which men attack a square, and builds check tests, exchange values and the vetting of
 * single moves on that. The queries look outward from the target: an attack set placed on it,
 * intersected with the men of that kind, yields the attackers. leastValuableAttacker answers with
 * a type or 0, which the check and castling tests read as yes or no, while staticExchange starts
 * from the whole attacker set and lets addXrayAttackers uncover sliders as men leave. The position
 * is only read, so its bitboards, rotated ones included, and the attack tables must already be
 * built.
 */
#include "board/attacks.h"

// Pawns need the other colour's table: white pawns hitting square 36 stand on 43 or 45, the very
// squares a black pawn on 36 would attack.
Bitboard attackersOf(const Position& pos, int s, int byWhite) {
  if (byWhite)
    return (knightAttacks[s] & pos.whiteKnights) | (blackPawnAttacks[s] & pos.whitePawns) |
           (kingAttacks[s] & pos.whiteKing) | (rookAttacksOf(pos, s) & pos.whiteRooks) |
           (bishopAttacksOf(pos, s) & pos.whiteBishops) | (queenAttacksOf(pos, s) & pos.whiteQueens);
  return (knightAttacks[s] & pos.blackKnights) | (whitePawnAttacks[s] & pos.blackPawns) |
         (kingAttacks[s] & pos.blackKing) | (rookAttacksOf(pos, s) & pos.blackRooks) |
         (bishopAttacksOf(pos, s) & pos.blackBishops) | (queenAttacksOf(pos, s) & pos.blackQueens);
}

namespace {

// Tests run in rising order of value, so the first hit is the answer. pawnReach must be the pawn
// table of the defending colour, as in attackersOf.
inline int cheapestAttacker(const Position& pos, int s, Bitboard pawnReach, Bitboard pawns, Bitboard knights,
                            Bitboard bishops, Bitboard rooks, Bitboard queens, Bitboard king) {
  if (pawnReach & pawns) return PAWN;
  if (knightAttacks[s] & knights) return KNIGHT;
  // A slider off the square's lines cannot attack it: most tests skip the lookups.
  Bitboard diagonal = 0, straight = 0;
  if ((bishops | queens) & diagonalLines[s]) {
    diagonal = bishopAttacksOf(pos, s);
    if (diagonal & bishops) return BISHOP;
  }
  if ((rooks | queens) & straightLines[s]) {
    straight = rookAttacksOf(pos, s);
    if (straight & rooks) return ROOK;
  }
  // A queen on one of the square's lines has already forced that line's lookup above, so a set
  // left at 0 cannot hide one.
  if ((diagonal | straight) & queens) return QUEEN;
  if (kingAttacks[s] & king) return KING;
  return 0;
}

}  // namespace

int leastValuableAttacker(const Position& pos, int s, int byWhite) {
  if (byWhite)
    return cheapestAttacker(pos, s, blackPawnAttacks[s], pos.whitePawns, pos.whiteKnights,
                            pos.whiteBishops, pos.whiteRooks, pos.whiteQueens,
                            pos.whiteKing);
  return cheapestAttacker(pos, s, whitePawnAttacks[s], pos.blackPawns, pos.blackKnights,
                          pos.blackBishops, pos.blackRooks, pos.blackQueens, pos.blackKing);
}

// Trusts the stored king square; computeDerivedState leaves it at 0 for a side without a king, and
// square 0 is then what gets tested.
int inCheck(const Position& pos, int side) {
  if (side) return leastValuableAttacker(pos, pos.whiteKingSquare, 0);
  return leastValuableAttacker(pos, pos.blackKingSquare, 1);
}

namespace {

// rayMask's direction index opposite to each line step, by step + 9; -1 off the lines.
const int8_t oppositeRayOfStep[19] = {3, 2, 1, -1, -1, -1, -1, -1, 0, -1, 4, -1, -1, -1, -1, -1, 5, 6, 7};

}  // namespace

// Adds the slider, of either colour, that stands first behind s as seen from the exchange square;
// step leads from s towards that square. The man on s may still be in the occupancy, since a
// lookup ignores its own origin.
Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int s, int step) {
  // Keeps step + 9 inside the 19 entries of the table.
  if (step < -9 || step > 9) return attackers;
  int ray = oppositeRayOfStep[step + 9];
  if (ray < 0) return attackers;
  Bitboard candidates, reach;
  if (step == -9 || step == -7 || step == 7 || step == 9) {
    candidates = pos.whiteBishops | pos.blackBishops | pos.whiteQueens | pos.blackQueens;
    reach = bishopAttacksOf(pos, s);
  } else {
    candidates = pos.whiteRooks | pos.blackRooks | pos.whiteQueens | pos.blackQueens;
    reach = rookAttacksOf(pos, s);
  }
  return attackers | (candidates & reach & rayMask[ray][s]);
}

// Sums the captures on one square, starting with side's move from one square to the other. Both
// sides go on recapturing with their cheapest man while they have one; neither may stop early. A
// rook takes a pawn guarded by a pawn, with a second rook behind the first: 100, then 100 - 500 =
// -400, then -400 + 100 = -300.
int staticExchange(const Position& pos, int from, int to, int side) {
  int target = pos.squares[to];
  int value = pieceValue[target < 0 ? -target : target];
  // The first capturer has used its turn and must not recapture; it also still blocks its line
  // here, so the next step looks behind it.
  Bitboard attackers = (attackersOf(pos, to, 1) | attackersOf(pos, to, 0)) & ~squareBit[from];
  int step = lineStep[from][to];
  if (step != 0) attackers = addXrayAttackers(pos, attackers, from, step);
  if (!attackers) return value;

  const Bitboard white[6] = {pos.whitePawns,  pos.whiteKnights, pos.whiteBishops,
                             pos.whiteRooks,  pos.whiteQueens,  pos.whiteKing};
  const Bitboard black[6] = {pos.blackPawns,  pos.blackKnights, pos.blackBishops,
                             pos.blackRooks,  pos.blackQueens,  pos.blackKing};
  int sign = 1;
  int last = from;
  int recapturer = 1 - side;
  for (;;) {
    const Bitboard* kinds = recapturer ? white : black;
    int square = -1;
    // The arrays run from pawn to king, so the first kind with a bit in attackers is the cheapest.
    for (int k = 0; k < 6; k++) {
      Bitboard candidates = kinds[k] & attackers;
      if (candidates) {
        square = bitScan(candidates);
        break;
      }
    }
    if (square < 0) return value;
    sign = -sign;
    int lastPiece = pos.squares[last];
    // What falls now is the man that captured last, still found on its starting square because the
    // board is never updated.
    value += sign * pieceValue[lastPiece < 0 ? -lastPiece : lastPiece];
    attackers &= ~squareBit[square];
    step = lineStep[square][to];
    if (step != 0) attackers = addXrayAttackers(pos, attackers, square, step);
    if (!attackers) return value;
    last = square;
    recapturer = 1 - recapturer;
  }
}

namespace {

// The king still stands on a and could screen b and c from a slider behind it, but that slider
// attacks a and fails the first test.
bool kingPathSafe(const Position& pos, int a, int b, int c, int byWhite) {
  return leastValuableAttacker(pos, a, byWhite) == 0 && leastValuableAttacker(pos, b, byWhite) == 0 &&
         leastValuableAttacker(pos, c, byWhite) == 0;
}

// Castling as the generator offers it: the exact castling word, king and rook
// on their squares, right kept, path empty and not attacked.
bool castlingPlayable(const Position& pos, int side, Move m, int from, int to) {
  if (m != makeMoveWord(from, to, KING, 0, 1)) return false;
  const int8_t* sq = pos.squares;
  if (side) {
    if (from != 60 || sq[60] != 6) return false;
    if (to == 62)
      return !(pos.castleFlags & 1) && sq[63] == 4 && sq[61] == 0 && sq[62] == 0 &&
             kingPathSafe(pos, 60, 61, 62, 0);
    // Square 57 must be empty for the rook to pass but may be attacked, since the king crosses
    // only 59 and 58.
    if (to == 58)
      return !(pos.castleFlags & 2) && sq[56] == 4 && sq[57] == 0 && sq[58] == 0 &&
             sq[59] == 0 && kingPathSafe(pos, 60, 59, 58, 0);
    return false;
  }
  if (from != 4 || sq[4] != -6) return false;
  if (to == 6)
    return !(pos.castleFlags & 4) && sq[7] == -4 && sq[5] == 0 && sq[6] == 0 &&
           kingPathSafe(pos, 4, 5, 6, 1);
  if (to == 2)
    return !(pos.castleFlags & 8) && sq[0] == -4 && sq[1] == 0 && sq[2] == 0 && sq[3] == 0 &&
           kingPathSafe(pos, 4, 3, 2, 1);
  return false;
}

}  // namespace

// Checks one move against the board without generating any. Pawn captures and en passant get
// false, so for a pawn only true is conclusive; whether the own king is left in check is not
// tested.
bool isPseudoLegal(const Position& pos, int /*ply*/, int side, ScoredMove move) {
  Move m = move.move;
  int t = signed4(movePiece(m));
  int c = signed4(moveCaptured(m));
  int from = moveFrom(m), to = moveTo(m);
  // A captured type above 5 would be the king, which is never taken.
  if (t <= 0 || t == 7 || c < 0 || c > 5) return false;
  if (pos.squares[from] != (side ? t : -t)) return false;
  if (t == PAWN) {
    if (c != 0 || pos.squares[to] != 0) return false;
    if (side) {
      if (to - from == -8) return true;
      // The square jumped over must be empty too: from 52 to 36 it is 44, which is to + 8.
      if (to - from == -16) return pos.squares[to + 8] == 0;
      return false;
    }
    if (to - from == 8) return true;
    if (to - from == 16) return pos.squares[to - 8] == 0;
    return false;
  }
  int distance = to - from;
  // An ordinary king step changes the file by at most one, so a distance of two can only be
  // castling.
  if (t == KING && (distance == 2 || distance == -2)) return castlingPlayable(pos, side, m, from, to);
  int expected = c == 0 ? 0 : (side ? -c : c);
  if (pos.squares[to] != expected) return false;
  // Looking back from the target covers blocked lines and every remaining kind of man in one test.
  return (attackersOf(pos, to, side) & squareBit[from]) != 0;
}
