#pragma once
#include "board/types.h"

// Tables that never change after start-up: bit masks, the bit-scan table,
// the rotation maps of the three rotated occupancies and the attack tables.

extern Bitboard squareBit[64];
extern uint8_t bitScanTable[65536];

extern int rot90Map[64], rot90Inverse[64];
extern int rotA1H8Map[64], rotA1H8Inverse[64];
extern int rotA8H1Map[64], rotA8H1Inverse[64];
extern int diagA1H8Shift[64], diagA8H1Shift[64];
extern int diagA1H8Length[64], diagA8H1Length[64];
extern int diagA1H8Position[64], diagA8H1Position[64];

// Single bits of each square in the rotated layouts, for make/unmake.
extern Bitboard rot90Bit[64], rotA1H8Bit[64], rotA8H1Bit[64];
extern int diagA1H8Mask[64], diagA8H1Mask[64];
// The same four bits of a square side by side, one cache line for make/unmake.
struct SquareBits {
  Bitboard normal, rot90, rotA1H8, rotA8H1;
};
extern SquareBits squareBits[64];

extern Bitboard whitePawnAttacks[64], blackPawnAttacks[64];
extern Bitboard knightAttacks[64], kingAttacks[64];
extern Bitboard rankAttacks[64][256], fileAttacks[64][256];
extern Bitboard diagA8H1Attacks[64][256], diagA1H8Attacks[64][256];
extern Bitboard rayMask[8][64];
// The diagonals and the rank and file through each square, on an empty board.
extern Bitboard diagonalLines[64], straightLines[64];
extern int lineStep[64][64];
extern const Bitboard lightSquares, darkSquares;

const Bitboard FILE_A = 0x0101010101010101ULL;
const Bitboard FILE_H = 0x8080808080808080ULL;

void buildBitScanTable();
void buildAttackTables();

// The program's one order of walking a bitboard: squares 32-47, then 48-63,
// then 0-15, then 16-31, highest first within each group. It fixes the
// order of generated moves, so any faster form must return the same square.
inline int bitScan(Bitboard b) {
  // With the 16-bit halves of each 32-bit half swapped, the order is that of
  // the highest set bit; flipping bit 4 of its index undoes the swap.
  if (sizeof(void*) == 8) {
    if (!b) return 16;
    const Bitboard lowHalves = 0x0000FFFF0000FFFFULL;
    Bitboard swapped = ((b & lowHalves) << 16) | ((b >> 16) & lowHalves);
    return (63 - __builtin_clzll(swapped)) ^ 16;
  }
  uint32_t high = (uint32_t)(b >> 32);
  if (high) return (63 - __builtin_clz((high << 16) | (high >> 16))) ^ 16;
  uint32_t low = (uint32_t)b;
  if (low) return (31 - __builtin_clz((low << 16) | (low >> 16))) ^ 16;
  return 16;
}

// Index of the lowest and of the highest set bit (b != 0). The 32-bit build
// works on the two halves: GCC calls a library routine for the 64-bit forms.
inline int lowestBit(Bitboard b) {
  if (sizeof(void*) == 8) return __builtin_ctzll(b);
  uint32_t low = (uint32_t)b;
  return low ? __builtin_ctz(low) : 32 + __builtin_ctz((uint32_t)(b >> 32));
}

inline int highestBit(Bitboard b) {
  if (sizeof(void*) == 8) return 63 - __builtin_clzll(b);
  uint32_t high = (uint32_t)(b >> 32);
  return high ? 63 - __builtin_clz(high) : 31 - __builtin_clz((uint32_t)b);
}

// A function GCC builds twice, with and without the popcnt instruction, for
// the loader to pick by the processor; other compilers (the fuzz build's
// clang) build the portable form only, and so does a ThreadSanitizer build,
// whose runtime is not ready when the loader runs the choosing function.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define POPCNT_CLONES
#endif

// Bit count without needing the popcnt instruction, which the baseline
// x86 targets of both builds do not promise.
inline int popCount(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return (int)((b * 0x0101010101010101ULL) >> 56);
}
