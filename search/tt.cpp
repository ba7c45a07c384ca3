#include "search/tt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "board/board.h"
#include "search/worker.h"

TranspositionTable transpositionTable = {nullptr, nullptr, 0, 0, false};

namespace {

inline HashEntry& entryFor(SearchWorker& w, int side) {
  HashEntry* entries = side ? transpositionTable.whiteEntries : transpositionTable.blackEntries;
  return entries[(uint32_t)w.pos.hashKey & (uint32_t)transpositionTable.indexMask];
}

// Huge pages for the whole 2 MB blocks inside a table: a probe then rarely
// misses the address-translation cache. Advice only.
void adviseHugePages(void* table, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = (uintptr_t)2 << 20;
  uintptr_t begin = ((uintptr_t)table + huge - 1) & ~(huge - 1);
  uintptr_t end = ((uintptr_t)table + bytes) & ~(huge - 1);
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
#else
  (void)table;
  (void)bytes;
#endif
}

inline int storedDepth(const HashEntry& e) { return (int)(e.data & 0xFFF); }

inline uint64_t packData(int depth, Move move, int score, int bound) {
  return ((uint64_t)depth & 0xFFF) | ((uint64_t)move << 12) |
         ((uint64_t)((uint32_t)score & 0xFFFF) << 44) | ((uint64_t)bound << 61);
}

// Every page written once now, while the interface waits for the table to be
// made, so that no search pays for the first touch of its pages.
void touchPages(void* table, size_t bytes) {
  volatile char* bytesOf = (volatile char*)table;
  for (size_t offset = 0; offset < bytes; offset += 4096) bytesOf[offset] = 0;
}

}  // namespace

bool resizeTranspositionTable(int width) {
  if (width < 1 || width > MAX_TABLE_WIDTH) return false;
  int32_t positions = (int32_t)(width * 1048576LL / 16);
  int bits = 32 - __builtin_clz((uint32_t)positions);
  int32_t count = (int32_t)1 << (bits - 2);
  HashEntry* white = (HashEntry*)std::calloc(count, sizeof(HashEntry));
  HashEntry* black = white ? (HashEntry*)std::calloc(count, sizeof(HashEntry)) : nullptr;
  if (!white || !black) {
    std::free(white);
    return false;
  }
  adviseHugePages(white, (size_t)count * sizeof(HashEntry));
  adviseHugePages(black, (size_t)count * sizeof(HashEntry));
  touchPages(white, (size_t)count * sizeof(HashEntry));
  touchPages(black, (size_t)count * sizeof(HashEntry));
  releaseTranspositionTable();
  transpositionTable.whiteEntries = white;
  transpositionTable.blackEntries = black;
  transpositionTable.entryCount = count;
  transpositionTable.indexMask = count - 1;
  transpositionTable.dirty = false;
  return true;
}

void printTranspositionTableSize(const char* prefix) {
  int32_t count = transpositionTable.entryCount;
  std::printf("%sTranposition: %d positions\n", prefix, 2 * count);
  std::printf("%sHash table size: %dk\n", prefix, (int)((int64_t)count * 32 / 1024));
  std::printf("%sMask: 0x%x\n", prefix, (unsigned)(count - 1));
}

bool createTranspositionTable(int width) {
  if (!resizeTranspositionTable(width)) return false;
  printTranspositionTableSize("");
  return true;
}

void releaseTranspositionTable() {
  std::free(transpositionTable.whiteEntries);
  std::free(transpositionTable.blackEntries);
  transpositionTable.whiteEntries = transpositionTable.blackEntries = nullptr;
  transpositionTable.entryCount = transpositionTable.indexMask = 0;
}

void clearTranspositionTable() {
  // Only a search writes the table, so a clean table needs no pass over memory.
  if (!transpositionTable.dirty || !transpositionTable.whiteEntries) return;
  size_t bytes = (size_t)transpositionTable.entryCount * sizeof(HashEntry);
  std::memset(transpositionTable.whiteEntries, 0, bytes);
  std::memset(transpositionTable.blackEntries, 0, bytes);
  transpositionTable.dirty = false;
}

Move exactTableMove(const Position& pos, int side) {
  if (!transpositionTable.whiteEntries) return 0;
  const HashEntry* entries = side ? transpositionTable.whiteEntries : transpositionTable.blackEntries;
  const HashEntry& e = entries[(uint32_t)pos.hashKey & (uint32_t)transpositionTable.indexMask];
  if (e.key != pos.hashKey || ((e.data >> 61) & 3) != BoundExact) return 0;
  return (Move)(e.data >> 12);
}

ProbeResult probe(SearchWorker& w, int ply, int depth, int side, int& alpha, int& beta) {
  const HashEntry& e = entryFor(w, side);
  if (e.key != w.pos.hashKey) return ProbeMiss;
  if (storedDepth(e) < depth) return ProbeMiss;
  w.hashMoves[ply].move = (Move)(e.data >> 12);
  w.hashMoves[ply].score = 0;
  w.hashHits++;
  int16_t s = (int16_t)(uint16_t)(e.data >> 44);
  switch ((e.data >> 61) & 3) {
    case BoundExact:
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
  if (storedDepth(e) > depth) {
    w.hashCollisions++;
    return false;
  }
  e.key = w.pos.hashKey;
  e.data = packData(depth, 0, score, BoundLower);
  transpositionTable.dirty = true;
  return true;
}

bool storeResult(SearchWorker& w, int ply, int depth, int side, int score, int startAlpha) {
  HashEntry& e = entryFor(w, side);
  if (storedDepth(e) >= depth) return false;
  e.key = w.pos.hashKey;
  e.data = packData(depth, w.pvTable[ply][ply].move, score, score > startAlpha ? BoundExact : BoundUpper);
  transpositionTable.dirty = true;
  return true;
}
