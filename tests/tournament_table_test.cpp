// The tournament search's table: mate scores stored relative to the node,
// and a replacement that keeps deep entries of the current search.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "search/tournament.h"
#include "search/tournament_table.h"

namespace {

// Keys of one bucket (bucket 5), told apart by their upper half.
uint64_t keyOf(uint32_t check) { return ((uint64_t)check << 32) | 5; }

struct Table {
  TournamentTable table{};
  Table() { EXPECT_TRUE(resizeTournamentTable(table, 1)); }
  ~Table() { releaseTournamentTable(table); }
};

TEST(TournamentTable, MatesAreCountedFromTheNode) {
  Table t;
  struct Case {
    int score, storedAt, readAt, read;
  } cases[] = {
      {TOURNAMENT_MATE - 5, 3, 3, TOURNAMENT_MATE - 5},
      {TOURNAMENT_MATE - 5, 3, 7, TOURNAMENT_MATE - 9},    // the same mate, four plies further from the root
      {-TOURNAMENT_MATE + 6, 4, 2, -TOURNAMENT_MATE + 4},  // mated, nearer the root
      {250, 3, 9, 250},                                    // no mate: as stored
  };
  uint32_t check = 1;
  for (const Case& c : cases) {
    storeTournamentTable(t.table, keyOf(check), c.storedAt, 0, c.score, 0, 5, TableExact, false);
    TableHit hit = probeTournamentTable(t.table, keyOf(check), c.readAt);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.score, c.read) << c.score << " stored at " << c.storedAt << ", read at " << c.readAt;
    check++;
  }
}

TEST(TournamentTable, DeepAndCurrentEntriesStay) {
  Table t;
  // A full bucket: depths 9, 3, 7, 12.
  const int depths[] = {9, 3, 7, 12};
  for (uint32_t i = 0; i < 4; i++) storeTournamentTable(t.table, keyOf(10 + i), 0, 0, 0, 0, depths[i], TableLower, false);
  // A fifth position takes the shallowest's place.
  storeTournamentTable(t.table, keyOf(20), 0, 0, 0, 0, 4, TableLower, false);
  EXPECT_TRUE(probeTournamentTable(t.table, keyOf(20), 0).found);
  EXPECT_FALSE(probeTournamentTable(t.table, keyOf(11), 0).found);
  for (uint32_t kept : {10u, 12u, 13u}) EXPECT_TRUE(probeTournamentTable(t.table, keyOf(kept), 0).found) << kept;
  // A shallower result for a position does not wipe its deeper one...
  storeTournamentTable(t.table, keyOf(13), 0, 0, 77, 0, 2, TableUpper, false);
  EXPECT_EQ(probeTournamentTable(t.table, keyOf(13), 0).depth, 12);
  // ... but in a later search old entries go first, deep as they are.
  ageTournamentTable(t.table);
  ageTournamentTable(t.table);
  storeTournamentTable(t.table, keyOf(30), 0, 0, 0, 0, 1, TableLower, false);
  EXPECT_TRUE(probeTournamentTable(t.table, keyOf(30), 0).found);
  EXPECT_FALSE(probeTournamentTable(t.table, keyOf(20), 0).found);  // the shallowest of the old ones
}

// Threads writing and reading the same bucket at once: whatever is found is
// one write's entry whole, never the words of two.
TEST(TournamentTable, EntriesWrittenAtOnceAreNeverReadTorn) {
  Table t;
  std::atomic<int> torn{0}, found{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; n++)
    threads.emplace_back([&t, &torn, &found, n] {
      uint32_t state = 12345u + (uint32_t)n;
      for (int i = 0; i < 100000; i++) {
        state = state * 1103515245u + 12345u;
        uint32_t check = 1 + (state >> 16) % 24;
        if (i % 2) {
          storeTournamentTable(t.table, keyOf(check), 0, (Move)check, 3 * (int)check, -(int)check, (int)check % 50,
                               TableExact, check % 2 == 1);
          continue;
        }
        TableHit hit = probeTournamentTable(t.table, keyOf(check), 0);
        if (!hit.found) continue;
        found++;
        if (hit.move != check || hit.score != 3 * (int)check || hit.eval != -(int)check ||
            hit.depth != (int)check % 50 || hit.bound != TableExact || hit.onLine != (check % 2 == 1))
          torn++;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(found.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
