#include "eval/pawns.h"

#include <cstring>

#include "board/bitboard.h"
#include "eval/evaluate.h"

const uint8_t kingFileGroup[8] = {0, 0, 0, 1, 2, 3, 3, 3};

namespace {

const int8_t noSummaryYet[10] = {};

inline int lowestSquare(Bitboard b) { return lowestBit(b); }

// Multiplicative hash of the two bitboards: the key itself is compared whole.
inline uint32_t pawnSlot(Bitboard whitePawns, Bitboard blackPawns) {
  if (sizeof(void*) == 8) {
    uint64_t h = whitePawns * 0x9E3779B97F4A7C15ULL ^ blackPawns * 0xC2B2AE3D27D4EB4FULL;
    return (uint32_t)(h >> 40) & (PAWN_CACHE_SIZE - 1);
  }
  // Each board folded to 32 bits first: 64-bit products are dear in the 32-bit build.
  uint32_t white = (uint32_t)whitePawns ^ (uint32_t)(whitePawns >> 32);
  uint32_t black = (uint32_t)blackPawns ^ (uint32_t)(blackPawns >> 32);
  uint32_t h = white * 0x9E3779B1u ^ (black + 0x7F4A7C15u) * 0x85EBCA77u;
  return (h >> 16) & (PAWN_CACHE_SIZE - 1);
}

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

// Out of line: the rare case, which needs many registers, stays off the hit's path.
__attribute__((noinline)) void computeEntry(PawnCache& cache, PawnEntry& e, Bitboard whitePawns,
                                           Bitboard blackPawns) {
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
  cache.whiteRearPawnRow = e.whiteRearRow;
  cache.blackRearPawnRow = e.blackRearRow;
  const int8_t* whiteRearPawnRow = e.whiteRearRow;
  const int8_t* blackRearPawnRow = e.blackRearRow;
  e.notWhitePawns = ~whitePawns;
  e.notBlackPawns = ~blackPawns;
  e.score = pawnTerms(whiteRearPawnRow, blackRearPawnRow, whitePawns, blackPawns);
  // The shelter sums of whiteKingSafety and blackKingSafety, group by group.
  int32_t whiteQueenSide = whiteShelter(cache, 1) + whiteShelter(cache, 2) + whiteShelter(cache, 3) / 2;
  int32_t whiteKingSide = whiteShelter(cache, 8) + whiteShelter(cache, 7) + whiteShelter(cache, 6) / 2;
  int32_t blackQueenSide = blackShelter(cache, 1) + blackShelter(cache, 2) + blackShelter(cache, 3) / 2;
  int32_t blackKingSide = blackShelter(cache, 8) + blackShelter(cache, 7) + blackShelter(cache, 6) / 2;
  int32_t openD = openFilePenalty(cache, 3), openE = openFilePenalty(cache, 4);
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

}  // namespace

void clearPawnCache(PawnCache& cache) {
  std::memset(cache.entries, 0, sizeof cache.entries);
  cache.whiteRearPawnRow = cache.blackRearPawnRow = noSummaryYet;
}

const PawnEntry& pawnEntry(PawnCache& cache, Bitboard whitePawns, Bitboard blackPawns) {
  PawnEntry& e = cache.entries[pawnSlot(whitePawns, blackPawns)];
  if (e.notWhitePawns == ~whitePawns && e.notBlackPawns == ~blackPawns) {
    cache.whiteRearPawnRow = e.whiteRearRow;
    cache.blackRearPawnRow = e.blackRearRow;
    return e;
  }
  computeEntry(cache, e, whitePawns, blackPawns);
  return e;
}
