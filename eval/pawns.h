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
  int8_t whiteRearRow[10];  // as whiteRearPawnRow
  int8_t blackRearRow[10];
};
static_assert(sizeof(PawnEntry) == 64, "one entry, one cache line, in both builds");

const int PAWN_CACHE_SIZE = 1024;  // a power of two

// A search's cache of pawn structures, and the pawn-file summary of its
// latest entry, indexed by file + 1: the row of each file's rearmost pawn
// (0 White, 7 Black when the file has none).
struct PawnCache {
  PawnEntry entries[PAWN_CACHE_SIZE];
  const int8_t* whiteRearPawnRow;
  const int8_t* blackRearPawnRow;
};

// The entry for the pawns, from the cache or computed afresh into it.
const PawnEntry& pawnEntry(PawnCache& cache, Bitboard whitePawns, Bitboard blackPawns);

// King file -> group of PawnEntry's king tables.
extern const uint8_t kingFileGroup[8];

// Empties the cache. Entries never go stale, so clearing is only needed to
// make two runs alike in their misses.
void clearPawnCache(PawnCache& cache);
