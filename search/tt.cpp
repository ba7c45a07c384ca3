/*
 * Keeps the classic search's results in two arrays, one per side to move: the key's low bits pick
 * a single entry and the whole key confirms it. A resize must have succeeded before any probe or
 * store, since these do not check for null arrays. A probe turns an entry that is deep enough into
 * an exact score, a cut or just a move to try, and the two stores decide by depth alone whether to
 * overwrite. A store that writes also sets the dirty flag, without which a later clear would leave
 * the entries in place.
 */
#include "search/tt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "board/board.h"
#include "search/worker.h"

namespace {

// The entry count is a power of two, so the mask keeps the index in range: with 2^20 entries it is
// 0xfffff. Keys that agree in those bits share one entry, so callers must compare the full key.
inline HashEntry& entryFor(SearchWorker& w, int side) {
  const TranspositionTable& table = *w.table;
  HashEntry* entries = side ? table.whiteEntries : table.blackEntries;
  return entries[(uint32_t)w.pos.hashKey & (uint32_t)table.indexMask];
}

// Huge pages for the whole 2 MB blocks inside a table: a probe then rarely
// misses the address-translation cache. Advice only.
void adviseHugePages(void* table, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = (uintptr_t)2 << 20;
  // The start is rounded up and the end down to 2 MB: 4 MB at 0x300000 gives 0x400000 to 0x600000,
  // one whole block. A table holding no whole block gives no range and is left alone.
  uintptr_t begin = ((uintptr_t)table + huge - 1) & ~(huge - 1);
  uintptr_t end = ((uintptr_t)table + bytes) & ~(huge - 1);
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
#else
  (void)table;
  (void)bytes;
#endif
}

inline int storedDepth(const HashEntry& e) { return (int)(e.data & 0xFFF); }

// The score's mask keeps the sign bits of a negative score out of the bound: -5 is packed as
// 0xFFFB, and the int16_t cast in probe makes it -5 again.
inline uint64_t packData(int depth, Move move, int score, int bound) {
  return ((uint64_t)depth & 0xFFF) | ((uint64_t)move << 12) |
         ((uint64_t)((uint32_t)score & 0xFFFF) << 44) | ((uint64_t)bound << 61);
}

// Every page written once now, while the interface waits for the table to be
// made, so that no search pays for the first touch of its pages.
void touchPages(void* table, size_t bytes) {
  // Volatile keeps the compiler from dropping these writes. They put a zero in each page, so they
  // suit only memory that is still empty.
  volatile char* bytesOf = (volatile char*)table;
  for (size_t offset = 0; offset < bytes; offset += 4096) bytesOf[offset] = 0;
}

}  // namespace

bool resizeTranspositionTable(TranspositionTable& table, int width) {
  if (width < 1 || width > MAX_TABLE_WIDTH) return false;
  // Counts 16-byte entries for both sides together, then rounds down to a power of two and halves
  // it for one side. Width 100 gives 6553600 positions, 23 bits and 2^21 entries a side, which is
  // 64 MB in all.
  int32_t positions = (int32_t)(width * 1048576LL / 16);
  int bits = 32 - __builtin_clz((uint32_t)positions);
  int32_t count = (int32_t)1 << (bits - 2);
  // Both new arrays are obtained before the old ones are freed, so a failure leaves the old table
  // usable; for a moment memory must hold both.
  HashEntry* white = (HashEntry*)std::calloc(count, sizeof(HashEntry));
  HashEntry* black = white ? (HashEntry*)std::calloc(count, sizeof(HashEntry)) : nullptr;
  if (!white || !black) {
    std::free(white);
    return false;
  }
  // The advice comes before the first touch, so that the pages can be huge from the moment they
  // are filled in.
  adviseHugePages(white, (size_t)count * sizeof(HashEntry));
  adviseHugePages(black, (size_t)count * sizeof(HashEntry));
  touchPages(white, (size_t)count * sizeof(HashEntry));
  touchPages(black, (size_t)count * sizeof(HashEntry));
  releaseTranspositionTable(table);
  table.whiteEntries = white;
  table.blackEntries = black;
  table.entryCount = count;
  table.indexMask = count - 1;
  table.dirty = false;
  return true;
}

void printTranspositionTableSize(const TranspositionTable& table, const char* prefix) {
  int32_t count = table.entryCount;
  std::printf("%sTranposition: %d positions\n", prefix, 2 * count);
  // An index stands for two entries of 16 bytes, hence 32: width 32 has 2^20 entries a side and
  // prints 32768k.
  std::printf("%sHash table size: %dk\n", prefix, (int)((int64_t)count * 32 / 1024));
  std::printf("%sMask: 0x%x\n", prefix, (unsigned)(count - 1));
}

bool createTranspositionTable(TranspositionTable& table, int width) {
  if (!resizeTranspositionTable(table, width)) return false;
  printTranspositionTableSize(table, "");
  return true;
}

void releaseTranspositionTable(TranspositionTable& table) {
  // Freeing null does nothing, so a zeroed or already released table may be passed.
  std::free(table.whiteEntries);
  std::free(table.blackEntries);
  table.whiteEntries = table.blackEntries = nullptr;
  table.entryCount = table.indexMask = 0;
}

void clearTranspositionTable(TranspositionTable& table) {
  // Only a search writes the table, so a clean table needs no pass over memory.
  if (!table.dirty || !table.whiteEntries) return;
  size_t bytes = (size_t)table.entryCount * sizeof(HashEntry);
  std::memset(table.whiteEntries, 0, bytes);
  std::memset(table.blackEntries, 0, bytes);
  table.dirty = false;
}

Move exactTableMove(const TranspositionTable& table, const Position& pos, int side) {
  if (!table.whiteEntries) return 0;
  const HashEntry* entries = side ? table.whiteEntries : table.blackEntries;
  const HashEntry& e = entries[(uint32_t)pos.hashKey & (uint32_t)table.indexMask];
  if (e.key != pos.hashKey || ((e.data >> 61) & 3) != BoundExact) return 0;
  return (Move)(e.data >> 12);
}

ProbeResult probe(SearchWorker& w, int ply, int depth, int side, int& alpha, int& beta) {
  const HashEntry& e = entryFor(w, side);
  if (e.key != w.pos.hashKey) return ProbeMiss;
  if (storedDepth(e) < depth) return ProbeMiss;
  // Set before the bound is looked at, so that a probe without a cut still leaves a move to try.
  // An entry from storeLowerBound holds move 0.
  w.hashMoves[ply].move = (Move)(e.data >> 12);
  w.hashMoves[ply].score = 0;
  w.hashHits++;
  int16_t s = (int16_t)(uint16_t)(e.data >> 44);
  switch ((e.data >> 61) & 3) {
    case BoundExact:
      // The root is ply 1, so a mate score moves towards zero by ply - 1: 29990 read at ply 3
      // becomes 29988.
      if (s >= MATE_BOUND_SCORE || s <= -MATE_BOUND_SCORE) s = (int16_t)(s > 0 ? s - ply + 1 : s + ply - 1);
      alpha = s;
      return ProbeExact;
    case BoundUpper:
      if (s <= alpha) {
        alpha = s;
        return ProbeUpperCut;
      }
      return ProbeNoCut;
    case BoundLower:
      if (s >= beta) {
        beta = s;
        return ProbeLowerCut;
      }
      return ProbeNoCut;
    default:
      return ProbeNoCut;
  }
}

bool storeLowerBound(SearchWorker& w, int /*ply*/, int depth, int side, int score) {
  HashEntry& e = entryFor(w, side);
  // An equal depth is overwritten here but not in storeResult: over an entry of depth 6, a lower
  // bound of depth 6 is written and a result of depth 6 is refused.
  if (storedDepth(e) > depth) {
    w.hashCollisions++;
    return false;
  }
  e.key = w.pos.hashKey;
  e.data = packData(depth, 0, score, BoundLower);
  w.table->dirty = true;
  return true;
}

bool storeResult(SearchWorker& w, int ply, int depth, int side, int score, int startAlpha) {
  HashEntry& e = entryFor(w, side);
  if (storedDepth(e) >= depth) return false;
  e.key = w.pos.hashKey;
  // The move is the first of this node's best line, so row ply must still hold that line. With
  // startAlpha 20, a score of 35 is exact and 20 an upper bound.
  e.data = packData(depth, w.pvTable[ply][ply].move, score, score > startAlpha ? BoundExact : BoundUpper);
  w.table->dirty = true;
  return true;
}
