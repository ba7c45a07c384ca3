#include "search/tournament_table.h"

#include <cstdlib>
#include <cstring>

#include "search/tournament.h"

namespace {

inline int boundOf(const TableEntry& e) { return e.boundAndAge & 3; }
inline int ageOf(const TableEntry& e) { return e.boundAndAge >> 2; }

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
  void* memory = nullptr;
  if (posix_memalign(&memory, 64, count * sizeof(TableBucket)) != 0 || !memory) return false;
  // Written now, while the interface waits, so that no search pays for the first touch.
  std::memset(memory, 0, count * sizeof(TableBucket));
  releaseTournamentTable(table);
  table.buckets = (TableBucket*)memory;
  table.bucketMask = count - 1;
  table.age = 0;
  table.dirty = false;
  return true;
}

void releaseTournamentTable(TournamentTable& table) {
  std::free(table.buckets);
  table.buckets = nullptr;
  table.bucketMask = 0;
}

void clearTournamentTable(TournamentTable& table) {
  if (!table.buckets || !table.dirty) return;
  std::memset(table.buckets, 0, (table.bucketMask + 1) * sizeof(TableBucket));
  table.age = 0;
  table.dirty = false;
}

void ageTournamentTable(TournamentTable& table) { table.age = (uint8_t)((table.age + 1) & 63); }

int tournamentTableFull(const TournamentTable& table) {
  if (!table.buckets) return 0;
  uint64_t sample = table.bucketMask + 1 < 250 ? table.bucketMask + 1 : 250;
  int used = 0;
  for (uint64_t b = 0; b < sample; b++)
    for (const TableEntry& e : table.buckets[b].entries)
      used += boundOf(e) != TableNone && ageOf(e) == table.age;
  return (int)(used * 1000 / (sample * TABLE_BUCKET_SIZE));
}

TableHit probeTournamentTable(const TournamentTable& table, uint64_t key, int plyFromRoot) {
  TableHit hit = {false, 0, 0, 0, 0, TableNone};
  const TableBucket& bucket = table.buckets[key & table.bucketMask];
  uint32_t check = (uint32_t)(key >> 32);
  for (const TableEntry& e : bucket.entries) {
    if (e.check != check || boundOf(e) == TableNone) continue;
    hit.found = true;
    hit.move = e.move;
    hit.score = fromTable(e.score, plyFromRoot);
    hit.eval = e.eval;
    hit.depth = e.depth;
    hit.bound = (TableBound)boundOf(e);
    return hit;
  }
  return hit;
}

void storeTournamentTable(TournamentTable& table, uint64_t key, int plyFromRoot, Move move, int score,
                          int eval, int depth, TableBound bound) {
  TableBucket& bucket = table.buckets[key & table.bucketMask];
  uint32_t check = (uint32_t)(key >> 32);
  TableEntry* slot = nullptr;
  for (TableEntry& e : bucket.entries)
    if (e.check == check && boundOf(e) != TableNone) {
      slot = &e;
      break;
    }
  if (slot) {
    // The same position: a shallower result of an older bound keeps the deeper one.
    if (bound != TableExact && depth + 3 < slot->depth && ageOf(*slot) == table.age) return;
    if (!move) move = slot->move;
  } else {
    // Otherwise the entry worth least: empty, then old, then shallow.
    int worst = 1 << 30;
    for (TableEntry& e : bucket.entries) {
      int age = (table.age - ageOf(e)) & 63;
      int worth = boundOf(e) == TableNone ? -1000 : e.depth - 8 * age;
      if (worth < worst) {
        worst = worth;
        slot = &e;
      }
    }
  }
  if (depth < 0) depth = 0;
  if (depth > 255) depth = 255;
  slot->check = check;
  slot->move = move;
  slot->score = (int16_t)toTable(score, plyFromRoot);
  slot->eval = (int16_t)eval;
  slot->depth = (uint8_t)depth;
  slot->boundAndAge = (uint8_t)(bound | (table.age << 2));
  table.dirty = true;
}
