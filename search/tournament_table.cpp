#include "search/tournament_table.h"

#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "search/tournament.h"

namespace {

// An entry's fields, unpacked from its two words.
struct EntryFields {
  uint32_t check;  // the key's upper half
  Move move;
  int16_t score;   // mates counted from this node, not from the root
  int16_t eval;    // the static evaluation, from the side to move
  uint8_t depth;
  uint8_t boundAndAge;  // bound in bits 0-1, age in bits 2-7
  bool onLine;
};

// Spreads every bit of the data word over the upper half, where the check is:
// a torn pair then fails its check. Empty data mixes to zero.
inline uint64_t mixed(uint64_t data) { return data * 0x9E3779B97F4A7C15ULL; }

inline EntryFields readEntry(const TableEntry& e) {
  uint64_t data = e.data.load(std::memory_order_relaxed);
  uint64_t checkAndMove = e.checkAndMove.load(std::memory_order_relaxed) ^ mixed(data);
  EntryFields f;
  f.check = (uint32_t)(checkAndMove >> 32);
  f.move = (Move)(uint32_t)checkAndMove;
  f.score = (int16_t)(uint16_t)data;
  f.eval = (int16_t)(uint16_t)(data >> 16);
  f.depth = (uint8_t)(data >> 32);
  f.boundAndAge = (uint8_t)(data >> 40);
  f.onLine = (data >> 48) & 1;
  return f;
}

inline void writeEntry(TableEntry& e, const EntryFields& f) {
  uint64_t data = (uint64_t)(uint16_t)f.score | (uint64_t)(uint16_t)f.eval << 16 | (uint64_t)f.depth << 32 |
                  (uint64_t)f.boundAndAge << 40 | (uint64_t)f.onLine << 48;
  uint64_t checkAndMove = ((uint64_t)f.check << 32 | f.move) ^ mixed(data);
  e.data.store(data, std::memory_order_relaxed);
  e.checkAndMove.store(checkAndMove, std::memory_order_relaxed);
}

inline int boundOf(const EntryFields& e) { return e.boundAndAge & 3; }
inline int ageOf(const EntryFields& e) { return e.boundAndAge >> 2; }

inline int toTable(int score, int plyFromRoot) {
  if (score >= TOURNAMENT_MATE_FOUND) return score + plyFromRoot;
  if (score <= -TOURNAMENT_MATE_FOUND) return score - plyFromRoot;
  return score;
}

inline int fromTable(int score, int plyFromRoot) {
  if (score >= TOURNAMENT_MATE_FOUND) return score - plyFromRoot;
  if (score <= -TOURNAMENT_MATE_FOUND) return score + plyFromRoot;
  return score;
}

}  // namespace

bool resizeTournamentTable(TournamentTable& table, int width) {
  if (width < 1) width = 1;
  uint64_t bytes = (uint64_t)width << 20;
  uint64_t count = 1;
  while (count * 2 * sizeof(TableBucket) <= bytes) count *= 2;
  // Aligned to large pages where the system offers them: a probe then
  // rarely misses the address cache as well as the data cache.
  const uint64_t largePage = (uint64_t)2 << 20;
  uint64_t alignment = count * sizeof(TableBucket) >= largePage ? largePage : 64;
  void* memory = nullptr;
  if (posix_memalign(&memory, alignment, count * sizeof(TableBucket)) != 0 || !memory) return false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (alignment == largePage) madvise(memory, count * sizeof(TableBucket), MADV_HUGEPAGE);
#endif
  // Written now, while the interface waits, so that no search pays for the first touch.
  std::memset(memory, 0, count * sizeof(TableBucket));
  releaseTournamentTable(table);
  table.buckets = (TableBucket*)memory;
  table.bucketMask = count - 1;
  table.age.store(0, std::memory_order_relaxed);
  table.dirty.store(false, std::memory_order_relaxed);
  return true;
}

void releaseTournamentTable(TournamentTable& table) {
  std::free(table.buckets);
  table.buckets = nullptr;
  table.bucketMask = 0;
}

// Only between searches: no search reads it meanwhile.
void clearTournamentTable(TournamentTable& table) {
  if (!table.buckets || !table.dirty.load(std::memory_order_relaxed)) return;
  std::memset((void*)table.buckets, 0, (table.bucketMask + 1) * sizeof(TableBucket));
  table.age.store(0, std::memory_order_relaxed);
  table.dirty.store(false, std::memory_order_relaxed);
}

void ageTournamentTable(TournamentTable& table) {
  table.age.store((uint8_t)((table.age.load(std::memory_order_relaxed) + 1) & 63), std::memory_order_relaxed);
}

int tournamentTableFull(const TournamentTable& table) {
  if (!table.buckets) return 0;
  uint64_t sample = table.bucketMask + 1 < 250 ? table.bucketMask + 1 : 250;
  int age = table.age.load(std::memory_order_relaxed);
  int used = 0;
  for (uint64_t b = 0; b < sample; b++)
    for (const TableEntry& entry : table.buckets[b].entries) {
      EntryFields e = readEntry(entry);
      used += boundOf(e) != TableNone && ageOf(e) == age;
    }
  return (int)(used * 1000 / (sample * TABLE_BUCKET_SIZE));
}

int tournamentTableMegabytes(const TournamentTable& table) {
  if (!table.buckets) return 0;
  return (int)((table.bucketMask + 1) * sizeof(TableBucket) >> 20);
}

TableHit probeTournamentTable(const TournamentTable& table, uint64_t key, int plyFromRoot) {
  TableHit hit = {false, 0, 0, 0, 0, TableNone, false};
  const TableBucket& bucket = table.buckets[key & table.bucketMask];
  uint32_t check = (uint32_t)(key >> 32);
  for (const TableEntry& entry : bucket.entries) {
    EntryFields e = readEntry(entry);
    if (e.check != check || boundOf(e) == TableNone) continue;
    hit.found = true;
    hit.move = e.move;
    hit.score = fromTable(e.score, plyFromRoot);
    hit.eval = e.eval;
    hit.depth = e.depth;
    hit.bound = (TableBound)boundOf(e);
    hit.onLine = e.onLine;
    return hit;
  }
  return hit;
}

void storeTournamentTable(TournamentTable& table, uint64_t key, int plyFromRoot, Move move, int score,
                          int eval, int depth, TableBound bound, bool onLine) {
  TableBucket& bucket = table.buckets[key & table.bucketMask];
  uint32_t check = (uint32_t)(key >> 32);
  int tableAge = table.age.load(std::memory_order_relaxed);
  // One pass: the same position's entry if there is one, else the entry
  // worth least (empty, then old, then shallow; the first of equals).
  int same = -1, worstSlot = 0;
  int worst = 1 << 30;
  EntryFields sameEntry;
  for (int i = 0; i < TABLE_BUCKET_SIZE; i++) {
    EntryFields e = readEntry(bucket.entries[i]);
    if (e.check == check && boundOf(e) != TableNone) {
      same = i;
      sameEntry = e;
      break;
    }
    int age = (tableAge - ageOf(e)) & 63;
    int worth = boundOf(e) == TableNone ? -1000 : e.depth - 8 * age;
    if (worth < worst) {
      worst = worth;
      worstSlot = i;
    }
  }
  if (same >= 0) {
    // The same position: a shallower result of an older bound keeps the deeper one.
    if (bound != TableExact && depth + 3 < sameEntry.depth && ageOf(sameEntry) == tableAge) return;
    if (!move) move = sameEntry.move;
  }
  int slot = same >= 0 ? same : worstSlot;
  if (depth < 0) depth = 0;
  if (depth > 255) depth = 255;
  EntryFields written;
  written.check = check;
  written.move = move;
  written.score = (int16_t)toTable(score, plyFromRoot);
  written.eval = (int16_t)eval;
  written.depth = (uint8_t)depth;
  written.boundAndAge = (uint8_t)(bound | (tableAge << 2));
  written.onLine = onLine;
  writeEntry(bucket.entries[slot], written);
  if (!table.dirty.load(std::memory_order_relaxed)) table.dirty.store(true, std::memory_order_relaxed);
}
