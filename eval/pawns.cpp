#include "eval/pawns.h"

#include <cstring>

#include "board/bitboard.h"

const uint8_t kingFileGroup[8] = {0, 0, 0, 1, 2, 3, 3, 3};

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


inline int lowestSquare(Bitboard b) { return lowestBit(b); }

// The pawn loops of the evaluation (the eight-pawn terms stay outside, read
// from the type counts); whiteRearPawnRow and blackRearPawnRow hold the
// structure's summary.
int32_t pawnTerms(const int8_t* whiteRearPawnRow, const int8_t* blackRearPawnRow, Bitboard whitePawns,
                  Bitboard blackPawns) {
  int32_t s = 0;
  for (Bitboard p = whitePawns; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int r = sq >> 3;
    const int8_t* own = whiteRearPawnRow + (sq & 7);  // files f-1, f, f+1
    const int8_t* enemy = blackRearPawnRow + (sq & 7);
    s += pawnTable[sq];
    if (own[1] > r) s -= 10;
    if (own[0] == 0 && own[2] == 0) s -= 20;
    else if (r > own[0] && r > own[2]) s -= 12;
    if (r <= enemy[0] && r <= enemy[1] && r <= enemy[2]) s += 10 * (7 - r);
  }

  for (Bitboard p = blackPawns; p; p &= p - 1) {
    int sq = lowestSquare(p);
    int r = sq >> 3;
    const int8_t* own = blackRearPawnRow + (sq & 7);
    const int8_t* enemy = whiteRearPawnRow + (sq & 7);
    s -= pawnTable[sq ^ 56];
    if (own[1] < r) s += 10;
    if (own[0] == 7 && own[2] == 7) s += 20;
    else if (r < own[0] && r < own[2]) s += 12;
    if (r >= enemy[0] && r >= enemy[1] && r >= enemy[2]) s -= 10 * r;
  }
  return s;
}

}  // namespace

int32_t openFilePenalty(const PawnEntry& pawns, int kf) {
  int32_t v = 0;
  for (int i = kf; i <= kf + 2; i++)
    if (pawns.whiteRearRow[i] == 0 && pawns.blackRearRow[i] == 7) v -= 10;
  return v;
}

int32_t whiteShelter(const PawnEntry& pawns, int i) {
  return shelterValue[whiteOwnClass[pawns.whiteRearRow[i]]][whiteEnemyClass[pawns.blackRearRow[i]]];
}

int32_t blackShelter(const PawnEntry& pawns, int i) {
  return shelterValue[blackOwnClass[pawns.blackRearRow[i]]][blackEnemyClass[pawns.whiteRearRow[i]]];
}

void computePawnEntry(PawnEntry& e, Bitboard whitePawns, Bitboard blackPawns) {
  // Rearmost pawn of each file, one mask per file rather than per pawn. The
  // extra bit on a8 (White) or h1 (Black) only decides an empty file and
  // gives exactly the empty-file value.
  e.whiteRearRow[0] = e.whiteRearRow[9] = 0;
  e.blackRearRow[0] = e.blackRearRow[9] = 7;
  for (int f = 0; f < 8; f++) {
    Bitboard w = (whitePawns & (FILE_A << f)) | 1;
    Bitboard b = (blackPawns & (FILE_A << f)) | (1ULL << 63);
    e.whiteRearRow[f + 1] = (int8_t)(highestBit(w) >> 3);
    e.blackRearRow[f + 1] = (int8_t)(lowestBit(b) >> 3);
  }
  const int8_t* whiteRearPawnRow = e.whiteRearRow;
  const int8_t* blackRearPawnRow = e.blackRearRow;
  e.notWhitePawns = ~whitePawns;
  e.notBlackPawns = ~blackPawns;
  e.score = pawnTerms(whiteRearPawnRow, blackRearPawnRow, whitePawns, blackPawns);
  // The shelter sums of whiteKingSafety and blackKingSafety, group by group.
  int32_t whiteQueenSide = whiteShelter(e, 1) + whiteShelter(e, 2) + whiteShelter(e, 3) / 2;
  int32_t whiteKingSide = whiteShelter(e, 8) + whiteShelter(e, 7) + whiteShelter(e, 6) / 2;
  int32_t blackQueenSide = blackShelter(e, 1) + blackShelter(e, 2) + blackShelter(e, 3) / 2;
  int32_t blackKingSide = blackShelter(e, 8) + blackShelter(e, 7) + blackShelter(e, 6) / 2;
  int32_t openD = openFilePenalty(e, 3), openE = openFilePenalty(e, 4);
  for (int noBishop = 0; noBishop < 2; noBishop++) {
    e.whiteKing[noBishop][0] =
        (int8_t)(whiteQueenSide - (noBishop && whiteRearPawnRow[2] == 5 ? 20 : 0));
    e.whiteKing[noBishop][1] = (int8_t)openD;
    e.whiteKing[noBishop][2] = (int8_t)openE;
    // Any g-pawn at all here, where Black's side asks for one on g6.
    e.whiteKing[noBishop][3] =
        (int8_t)(whiteKingSide - (noBishop && whiteRearPawnRow[7] != 0 ? 20 : 0));
    e.blackKing[noBishop][0] =
        (int8_t)(blackQueenSide - (noBishop && blackRearPawnRow[2] == 2 ? 20 : 0));
    e.blackKing[noBishop][1] = (int8_t)openD;
    e.blackKing[noBishop][2] = (int8_t)openE;
    e.blackKing[noBishop][3] =
        (int8_t)(blackKingSide - (noBishop && blackRearPawnRow[7] == 2 ? 20 : 0));
  }
  e.whitePawnsOnLight = (uint8_t)popCount(whitePawns & lightSquares);
  e.whitePawnsOnDark = (uint8_t)popCount(whitePawns & darkSquares);
  e.blackPawnsOnLight = (uint8_t)popCount(blackPawns & lightSquares);
  e.blackPawnsOnDark = (uint8_t)popCount(blackPawns & darkSquares);
}

void clearPawnCache(PawnCache& cache) { std::memset(cache.entries, 0, sizeof cache.entries); }

