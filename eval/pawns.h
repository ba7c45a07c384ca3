#pragma once
#include <cstdint>

#include "board/types.h"

// Everything the evaluation derives from the pawns alone, computed once per
// pawn structure and kept in a small cache. A cached entry holds exactly
// what the pawn loops compute: the two pawn bitboards are its key, compared
// whole, so a hit can never stand for another structure.
struct alignas(64) PawnEntry {
  // The key, each bitboard stored complemented: a zeroed entry then stands
  // for pawns on every square, which no board has, and never matches.
  Bitboard notWhitePawns, notBlackPawns;
  int32_t score;  // the pawn terms, White's point of view
  // King safety before the material scaling, by the king's file group
  // (a-c, d, e, f-h) and by whether its side still has a bishop.
  int8_t whiteKing[2][4];  // [has no bishop][group]
  int8_t blackKing[2][4];
  uint8_t whitePawnsOnLight, whitePawnsOnDark;
  uint8_t blackPawnsOnLight, blackPawnsOnDark;
  // The pawn-file summary, indexed by file + 1: the row of each file's
  // rearmost pawn (0 White, 7 Black when the file has none).
  int8_t whiteRearRow[10];
  int8_t blackRearRow[10];
};
static_assert(sizeof(PawnEntry) == 64, "one entry, one cache line, in both builds");

const int PAWN_CACHE_SIZE = 1024;  // a power of two

// A search's cache of pawn structures.
struct PawnCache {
  PawnEntry entries[PAWN_CACHE_SIZE];
};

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

// Out of line: the rare case, which needs many registers, stays off the hit's path.
__attribute__((noinline)) void computePawnEntry(PawnEntry& e, Bitboard whitePawns, Bitboard blackPawns);

// The entry for the pawns, from the cache or computed afresh into it.
inline const PawnEntry& pawnEntry(PawnCache& cache, Bitboard whitePawns, Bitboard blackPawns) {
  PawnEntry& e = cache.entries[pawnSlot(whitePawns, blackPawns)];
  if (e.notWhitePawns != ~whitePawns || e.notBlackPawns != ~blackPawns)
    computePawnEntry(e, whitePawns, blackPawns);
  return e;
}

// The shelter of a king by the file (file + 1) of its pawns and the enemy's.
int32_t whiteShelter(const PawnEntry& pawns, int fileIndex);
int32_t blackShelter(const PawnEntry& pawns, int fileIndex);
// Ten points for each of the files kf to kf + 2 (file + 1) that has no pawn at all.
int32_t openFilePenalty(const PawnEntry& pawns, int kf);

extern const int32_t pawnTable[64];

// King file -> group of PawnEntry's king tables.
extern const uint8_t kingFileGroup[8];

// Empties the cache. Entries never go stale, so clearing is only needed to
// make two runs alike in their misses.
void clearPawnCache(PawnCache& cache);
