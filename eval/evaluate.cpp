#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/board.h"
#include "eval/pawns.h"
#include "search/progress.h"

namespace {
const int8_t noSummaryYet[10] = {};
}
const int8_t* whiteRearPawnRow = noSummaryYet;
const int8_t* blackRearPawnRow = noSummaryYet;

const int32_t pawnTable[64] = {
    0, 0,  0,  0,   0,   0,  0,  0,  //
    5, 10, 15, 20,  20,  15, 10, 5,  //
    4, 8,  12, 16,  16,  12, 8,  4,  //
    3, 6,  9,  10,  10,  9,  6,  3,  //
    2, 4,  6,  8,   8,   6,  4,  2,  //
    1, 2,  3,  -20, -20, 3,  2,  1,  //
    0, 0,  0,  -40, -40, 0,  0,  0,  //
    0, 0,  0,  0,   0,   0,  0,  0,
};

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

const int32_t bishopPairBonus[9] = {20, 20, 20, 20, 20, 18, 12, 8, 0};

namespace {

// Shelter of one file: [own rearmost pawn][enemy rearmost pawn], each as
// 2nd rank, 3rd rank, none, elsewhere (ranks from the king's own side);
// the enemy column order is 4th rank, 3rd rank, none, elsewhere.
const int32_t shelterValue[4][4] = {
    {-5, -10, -15, 0},
    {-15, -20, -25, -10},
    {-30, -35, -40, -25},
    {-25, -30, -35, -20},
};

// Row of the rearmost pawn -> shelter row/column, for each point of view.
const uint8_t whiteOwnClass[8] = {2, 3, 3, 3, 3, 1, 0, 3};
const uint8_t whiteEnemyClass[8] = {3, 3, 3, 3, 0, 1, 3, 2};
const uint8_t blackOwnClass[8] = {3, 0, 1, 3, 3, 3, 3, 2};
const uint8_t blackEnemyClass[8] = {2, 3, 1, 0, 3, 3, 3, 3};

// Outpost value by the number of own pawns on the two squares in front.
const int32_t outpostValue[3] = {0, 6, 8};

inline int lowestSquare(Bitboard b) { return lowestBit(b); }

// Bit count of a set of at most two bits, such as a pawn's two attacked squares.
inline int twoBitCount(Bitboard b) { return (b != 0) + ((b & (b - 1)) != 0); }

inline int32_t openFilePenalty(int kf) {
  int32_t v = 0;
  for (int i = kf; i <= kf + 2; i++)
    if (whiteRearPawnRow[i] == 0 && blackRearPawnRow[i] == 7) v -= 10;
  return v;
}

}  // namespace

int32_t whiteShelter(int i) {
  return shelterValue[whiteOwnClass[whiteRearPawnRow[i]]][whiteEnemyClass[blackRearPawnRow[i]]];
}

int32_t blackShelter(int i) {
  return shelterValue[blackOwnClass[blackRearPawnRow[i]]][blackEnemyClass[whiteRearPawnRow[i]]];
}

int32_t whiteKingSafety() {
  int sq = board.whiteKingSquare;
  int kf = sq & 7;
  int32_t v = kingMiddleTable[sq];
  if (kf <= 2) {
    v += whiteShelter(1) + whiteShelter(2) + whiteShelter(3) / 2;
    if (whiteRearPawnRow[2] == 5 && board.whiteTypeCount[BISHOP - 1] == 0) v -= 20;
  } else if (kf <= 4) {
    v += openFilePenalty(kf);
  } else {
    v += whiteShelter(8) + whiteShelter(7) + whiteShelter(6) / 2;
    // Any g-pawn at all here, where Black's side asks for one on g6.
    if (whiteRearPawnRow[7] != 0 && board.whiteTypeCount[BISHOP - 1] == 0) v -= 20;
  }
  return v * board.blackMaterial / 3100;
}

int32_t blackKingSafety() {
  int sq = board.blackKingSquare;
  int kf = sq & 7;
  int32_t v = kingMiddleTable[sq ^ 56];
  if (kf <= 2) {
    v += blackShelter(1) + blackShelter(2) + blackShelter(3) / 2;
    if (blackRearPawnRow[2] == 2 && board.blackTypeCount[BISHOP - 1] == 0) v -= 20;
  } else if (kf <= 4) {
    v += openFilePenalty(kf);
  } else {
    v += blackShelter(8) + blackShelter(7) + blackShelter(6) / 2;
    if (blackRearPawnRow[7] == 2 && board.blackTypeCount[BISHOP - 1] == 0) v -= 20;
  }
  return v * board.whiteMaterial / 3100;
}

// Built twice, the clone with the popcnt instruction chosen at load time on
// processors that have it; both compute alike.
POPCNT_CLONES int32_t evaluate(int, int, int, int) {
  const int whitePieces = board.whitePieceCount;
  const int blackPieces = board.blackPieceCount;
  const int whitePawnCount = board.whiteTypeCount[PAWN - 1];
  const int blackPawnCount = board.blackTypeCount[PAWN - 1];
  const int whiteBishopCount = board.whiteTypeCount[BISHOP - 1];
  const int blackBishopCount = board.blackTypeCount[BISHOP - 1];

  int32_t s = board.whiteMaterial - board.blackMaterial;

  if (whitePieces == 0 && blackPieces == 0) {
    if (whitePawnCount > blackPawnCount) s += 50;
    else if (whitePawnCount < blackPawnCount) s -= 50;
  }

  // The side ahead in pieces is pushed to trade the rest off.
  if (whitePieces > blackPieces) s -= 5 * blackPieces;
  else if (whitePieces < blackPieces) s += 5 * whitePieces;

  if (board.whiteMaterial == board.blackMaterial) {
    if (whitePieces > blackPieces) s += 30;
    else if (whitePieces < blackPieces) s -= 30;
  }

  evaluationCount++;
  nodeCount++;

  const Bitboard whitePawns = board.whitePawns;
  const Bitboard blackPawns = board.blackPawns;
  const PawnEntry& pawns = pawnEntry(whitePawns, blackPawns);
  const int8_t* whiteRear = pawns.whiteRearRow;
  const int8_t* blackRear = pawns.blackRearRow;

  // whiteKingSafety and blackKingSafety, with the shelter from the entry.
  if (board.blackMaterial - 100 * blackPawnCount <= 1400) {
    s += kingEndTable[board.whiteKingSquare];
  } else {
    int sq = board.whiteKingSquare;
    int32_t v = kingMiddleTable[sq] + pawns.whiteKing[whiteBishopCount == 0][kingFileGroup[sq & 7]];
    s += v * board.blackMaterial / 3100;
  }
  if (board.whiteMaterial - 100 * whitePawnCount <= 1400) {
    s -= kingEndTable[board.blackKingSquare ^ 56];
  } else {
    int sq = board.blackKingSquare;
    int32_t v =
        kingMiddleTable[sq ^ 56] + pawns.blackKing[blackBishopCount == 0][kingFileGroup[sq & 7]];
    s -= v * board.whiteMaterial / 3100;
  }

  if (whitePawnCount == 8) s -= 20;
  if (blackPawnCount == 8) s += 20;
  s += pawns.score;

  // A position set up by hand can hold more than eight pawns: they count as eight.
  if (whiteBishopCount == 2 && blackBishopCount < 2)
    s += bishopPairBonus[whitePawnCount < 8 ? whitePawnCount : 8];
  if (blackBishopCount == 2 && whiteBishopCount < 2)
    s -= bishopPairBonus[blackPawnCount < 8 ? blackPawnCount : 8];

  const Bitboard notWhite = ~board.whiteOccupied;
  const Bitboard notBlack = ~board.blackOccupied;

  for (Bitboard p = board.whiteBishops; p; p &= p - 1) {
    int sq = lowestSquare(p);
    s += bishopTable[sq];
    s += popCount(bishopAttacksOf(sq) & notWhite);
    if (whiteBishopCount == 1)
      s += (squareBit[sq] & lightSquares) ? pawns.whitePawnsOnLight : pawns.whitePawnsOnDark;
  }
  for (Bitboard p = board.blackBishops; p; p &= p - 1) {
    int sq = lowestSquare(p);
    s -= bishopTable[sq ^ 56];
    s -= popCount(bishopAttacksOf(sq) & notBlack);
    if (blackBishopCount == 1)
      s -= (squareBit[sq] & lightSquares) ? pawns.blackPawnsOnLight : pawns.blackPawnsOnDark;
  }

  // Outpost: no enemy pawn on a neighbouring file can come to attack it.
  for (Bitboard p = board.whiteKnights; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7, r = sq >> 3;
    s += knightTable[sq];
    if (blackRear[f] >= r && blackRear[f + 2] >= r)
      s += outpostValue[twoBitCount(whitePawns & whitePawnAttacks[sq])];
  }
  for (Bitboard p = board.blackKnights; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7, r = sq >> 3;
    s -= knightTable[sq ^ 56];
    if (whiteRear[f] <= r && whiteRear[f + 2] <= r)
      s -= outpostValue[twoBitCount(blackPawns & blackPawnAttacks[sq])];
  }

  for (Bitboard p = board.whiteRooks; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7;
    if (whiteRear[f + 1] == 0) s += blackRear[f + 1] == 7 ? 15 : 10;
    if ((sq >> 3) == 1) s += 20;
  }
  for (Bitboard p = board.blackRooks; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int f = sq & 7;
    if (blackRear[f + 1] == 7) s -= whiteRear[f + 1] == 0 ? 15 : 10;
    if ((sq >> 3) == 6) s -= 20;
  }

  return s;
}
