/*
 * Scores a position by adding terms for White and subtracting the mirrored terms for Black.
 * evaluate starts from the material balance, takes what depends on the pawns alone from one cached
 * PawnEntry, then walks the bishop, knight and rook bitboards. Squares run from a8 = 0 to h1 = 63,
 * so row 0 is the eighth rank; the tables are written for White and read for Black through sq ^
 * 56. The rear-row arrays are indexed by file + 1, which leaves a spare entry at each edge for
 * neighbour lookups.
 */
#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/board.h"
#include "eval/pawns.h"

// The two -30 entries are b1 and g1; a black knight on g8 (6) reads 6 ^ 56 = 62, the same -30.
const int32_t knightTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, -30, -10, -10, -10, -10, -30, -10,
};

const int32_t bishopTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, -10, -20, -10, -10, -20, -10, -10,
};

const int32_t kingEndTable[64] = {
    0,  10, 20, 30, 30, 20, 10, 0,   //
    10, 20, 30, 40, 40, 30, 20, 10,  //
    20, 30, 40, 50, 50, 40, 30, 20,  //
    30, 40, 50, 60, 60, 50, 40, 30,  //
    30, 40, 50, 60, 60, 50, 40, 30,  //
    20, 30, 40, 50, 50, 40, 30, 20,  //
    10, 20, 30, 40, 40, 30, 20, 10,  //
    0,  10, 20, 30, 30, 20, 10, 0,
};

// The last row is White's first rank: b1, g1 and h1 earn 30, while d1 and f1 cost 20.
const int32_t kingMiddleTable[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    0,   30,  20,  -20, 0,   -20, 30,  30,
};

// Indexed by the number of own pawns: 18 points with five, nothing with eight.
const int32_t bishopPairBonus[9] = {20, 20, 20, 20, 20, 18, 12, 8, 0};

namespace {

// Outpost value by the number of own pawns on the two squares in front.
const int32_t outpostValue[3] = {0, 6, 8};

inline int lowestSquare(Bitboard b) { return lowestBit(b); }

// Bit count of a set of at most two bits, such as a pawn's two attacked squares.
inline int twoBitCount(Bitboard b) { return (b != 0) + ((b & (b - 1)) != 0); }

}  // namespace

// Adds to the table value one of three terms chosen by the king's file: the shelter of files a-c
// or f-h, or the open-file penalty around a king on d or e. evaluate reads the same sums from the
// PawnEntry, so a change here must be made in computePawnEntry too.
int32_t whiteKingSafety(const Position& pos, const PawnEntry& pawns) {
  const int8_t* whiteRearPawnRow = pawns.whiteRearRow;
  int sq = pos.whiteKingSquare;
  int kf = sq & 7;
  int32_t v = kingMiddleTable[sq];
  if (kf <= 2) {
    v += whiteShelter(pawns, 1) + whiteShelter(pawns, 2) + whiteShelter(pawns, 3) / 2;
    // Row 5 is the third rank: a rearmost b-pawn on b3 with no own bishop left costs 20.
    if (whiteRearPawnRow[2] == 5 && pos.whiteTypeCount[BISHOP - 1] == 0) v -= 20;
  } else if (kf <= 4) {
    // Indices kf to kf + 2 are the king's file and its two neighbours, since the arrays are
    // shifted by one.
    v += openFilePenalty(pawns, kf);
  } else {
    v += whiteShelter(pawns, 8) + whiteShelter(pawns, 7) + whiteShelter(pawns, 6) / 2;
    // Any g-pawn at all here, where Black's side asks for one on g6.
    if (whiteRearPawnRow[7] != 0 && pos.whiteTypeCount[BISHOP - 1] == 0) v -= 20;
  }
  // The term fades with the enemy's material: v = -40 counts in full at 3100 but as -20 at 1550.
  return v * pos.blackMaterial / 3100;
}

int32_t blackKingSafety(const Position& pos, const PawnEntry& pawns) {
  const int8_t* blackRearPawnRow = pawns.blackRearRow;
  int sq = pos.blackKingSquare;
  int kf = sq & 7;
  int32_t v = kingMiddleTable[sq ^ 56];
  if (kf <= 2) {
    v += blackShelter(pawns, 1) + blackShelter(pawns, 2) + blackShelter(pawns, 3) / 2;
    if (blackRearPawnRow[2] == 2 && pos.blackTypeCount[BISHOP - 1] == 0) v -= 20;
  } else if (kf <= 4) {
    v += openFilePenalty(pawns, kf);
  } else {
    v += blackShelter(pawns, 8) + blackShelter(pawns, 7) + blackShelter(pawns, 6) / 2;
    if (blackRearPawnRow[7] == 2 && pos.blackTypeCount[BISHOP - 1] == 0) v -= 20;
  }
  return v * pos.whiteMaterial / 3100;
}

// Built twice, the clone with the popcnt instruction chosen at load time on
// processors that have it; both compute alike.
POPCNT_CLONES int32_t evaluate(const Position& pos, PawnCache& cache) {
  const int whitePieces = pos.whitePieceCount;
  const int blackPieces = pos.blackPieceCount;
  const int whitePawnCount = pos.whiteTypeCount[PAWN - 1];
  const int blackPawnCount = pos.blackTypeCount[PAWN - 1];
  const int whiteBishopCount = pos.whiteTypeCount[BISHOP - 1];
  const int blackBishopCount = pos.blackTypeCount[BISHOP - 1];

  int32_t s = pos.whiteMaterial - pos.blackMaterial;

  if (whitePieces == 0 && blackPieces == 0) {
    if (whitePawnCount > blackPawnCount) s += 50;
    else if (whitePawnCount < blackPawnCount) s -= 50;
  }

  // The side ahead in pieces is pushed to trade the rest off.
  if (whitePieces > blackPieces) s -= 5 * blackPieces;
  else if (whitePieces < blackPieces) s += 5 * whitePieces;

  // With four pieces against three at equal material, the -15 from the trade term and this +30
  // leave White 15 ahead.
  if (pos.whiteMaterial == pos.blackMaterial) {
    if (whitePieces > blackPieces) s += 30;
    else if (whitePieces < blackPieces) s -= 30;
  }

  const Bitboard whitePawns = pos.whitePawns;
  const Bitboard blackPawns = pos.blackPawns;
  const PawnEntry& pawns = pawnEntry(cache, whitePawns, blackPawns);
  const int8_t* whiteRear = pawns.whiteRearRow;
  const int8_t* blackRear = pawns.blackRearRow;

  // whiteKingSafety and blackKingSafety, with the shelter from the entry.
  if (pos.blackMaterial - 100 * blackPawnCount <= 1400) {
    // Black's material beyond its pawns, taken at 100 each, is 1400 or less: the king is drawn to
    // the centre and its shelter no longer counts.
    s += kingEndTable[pos.whiteKingSquare];
  } else {
    int sq = pos.whiteKingSquare;
    // The first index is 1 when White has no bishop, which selects the sums holding the b-pawn or
    // g-pawn deduction.
    int32_t v = kingMiddleTable[sq] + pawns.whiteKing[whiteBishopCount == 0][kingFileGroup[sq & 7]];
    s += v * pos.blackMaterial / 3100;
  }
  if (pos.whiteMaterial - 100 * whitePawnCount <= 1400) {
    s -= kingEndTable[pos.blackKingSquare ^ 56];
  } else {
    int sq = pos.blackKingSquare;
    int32_t v =
        kingMiddleTable[sq ^ 56] + pawns.blackKing[blackBishopCount == 0][kingFileGroup[sq & 7]];
    s -= v * pos.whiteMaterial / 3100;
  }

  if (whitePawnCount == 8) s -= 20;
  if (blackPawnCount == 8) s += 20;
  s += pawns.score;

  // A position set up by hand can hold more than eight pawns: they count as eight.
  if (whiteBishopCount == 2 && blackBishopCount < 2)
    s += bishopPairBonus[whitePawnCount < 8 ? whitePawnCount : 8];
  if (blackBishopCount == 2 && whiteBishopCount < 2)
    s -= bishopPairBonus[blackPawnCount < 8 ? blackPawnCount : 8];

  const Bitboard notWhite = ~pos.whiteOccupied;
  const Bitboard notBlack = ~pos.blackOccupied;

  for (Bitboard p = pos.whiteBishops; p; p &= p - 1) {
    int sq = lowestSquare(p);
    s += bishopTable[sq];
    // Mobility: one point for each attacked square not held by an own man, captures included.
    s += popCount(bishopAttacksOf(pos, sq) & notWhite);
    if (whiteBishopCount == 1)
      s += (squareBit[sq] & lightSquares) ? pawns.whitePawnsOnLight : pawns.whitePawnsOnDark;
  }
  for (Bitboard p = pos.blackBishops; p; p &= p - 1) {
    int sq = lowestSquare(p);
    s -= bishopTable[sq ^ 56];
    s -= popCount(bishopAttacksOf(pos, sq) & notBlack);
    if (blackBishopCount == 1)
      s -= (squareBit[sq] & lightSquares) ? pawns.blackPawnsOnLight : pawns.blackPawnsOnDark;
  }

  // Outpost: no enemy pawn on a neighbouring file can come to attack it.
  for (Bitboard p = pos.whiteKnights; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7, r = sq >> 3;
    s += knightTable[sq];
    // Black pawns advance towards higher rows, so only one above the knight's row could still come
    // to attack it. For a knight on e5 (row 3) a pawn on d7 (row 1) spoils the outpost and one on
    // d5 does not; an empty file holds 7 and passes.
    if (blackRear[f] >= r && blackRear[f + 2] >= r)
      s += outpostValue[twoBitCount(whitePawns & whitePawnAttacks[sq])];
  }
  for (Bitboard p = pos.blackKnights; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7, r = sq >> 3;
    s -= knightTable[sq ^ 56];
    if (whiteRear[f] <= r && whiteRear[f + 2] <= r)
      s -= outpostValue[twoBitCount(blackPawns & blackPawnAttacks[sq])];
  }

  for (Bitboard p = pos.whiteRooks; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7;
    // 0 means no white pawn on the file and 7 no black one: 10 points when only White's are
    // missing, 15 when both are.
    if (whiteRear[f + 1] == 0) s += blackRear[f + 1] == 7 ? 15 : 10;
    if ((sq >> 3) == 1) s += 20;
  }
  for (Bitboard p = pos.blackRooks; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7;
    if (blackRear[f + 1] == 7) s -= whiteRear[f + 1] == 0 ? 15 : 10;
    if ((sq >> 3) == 6) s -= 20;
  }

  return s;
}
