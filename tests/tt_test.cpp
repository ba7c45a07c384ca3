// Transposition table: sizing and its lines, probe results with the
// mate-score adjustment, the two replacement rules, and clearing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "scratch_dir.h"
#include "search/worker.h"
#include "search/tt.h"
#include "test_support.h"

namespace {

// Creates a table with stdout captured; returns what it printed.
std::string createCaptured(int width, bool& created) {
  // The capture has to be open before the table is created, because creation prints its lines to
  // descriptor 1. A silent refusal therefore comes back as an empty string.
  StreamCapture out(1);
  created = createTranspositionTable(engine.table, width);
  return out.finish();
}

// Replaces the shared table with one of width 1, 32768 entries. A failed ASSERT returns from this
// helper only, so the caller carries on after it.
void useSmallTable() {
  bool created = false;
  createCaptured(1, created);
  ASSERT_TRUE(created);
}

TEST(TableSize, WidthGivesPowerOfTwoEntriesAndThreeLines) {
  ensureEngineReady();
  struct Case { int width; int entries; const char* lines; };
  // Entries are 32768 times the largest power of two not above the width, so width 3 gives 65536
  // like width 2, and 48 gives the same as 32. The positions printed are twice the entries: 65536
  // positions in 1024k is 16 bytes each.
  const Case cases[] = {
      {1, 32768, "Tranposition: 65536 positions\nHash table size: 1024k\nMask: 0x7fff\n"},
      {2, 65536, "Tranposition: 131072 positions\nHash table size: 2048k\nMask: 0xffff\n"},
      {3, 65536, "Tranposition: 131072 positions\nHash table size: 2048k\nMask: 0xffff\n"},
      {32, 1048576, "Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n"},
      {48, 1048576, "Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n"},
      {2047, 33554432,
       "Tranposition: 67108864 positions\nHash table size: 1048576k\nMask: 0x1ffffff\n"},
  };
  for (const Case& c : cases) {
    bool created = false;
    std::string printed = createCaptured(c.width, created);
    // Only the widest case with 4-byte pointers may fail. A refusal anywhere else reaches the
    // ASSERT below.
    if (!created && c.width == 2047 && sizeof(void*) == 4) {
      // 1 GB may not fit a 32-bit address space: refused silently.
      EXPECT_EQ(printed, "");
      continue;
    }
    ASSERT_TRUE(created) << c.width;
    EXPECT_EQ(printed, c.lines) << c.width;
    EXPECT_EQ(engine.table.entryCount, c.entries) << c.width;
    EXPECT_EQ(engine.table.indexMask, c.entries - 1) << c.width;
  }
  // The table is global and outlives the test, so the last, 1 GB one is replaced before later
  // tests clear it again and again.
  useSmallTable();
}

TEST(TableSize, WidthOutOfRangeIsRefusedSilentlyAndKeepsTheTable) {
  ensureEngineReady();
  useSmallTable();
  for (int width : {0, -1, -2048, 2048, 100000}) {
    // Starts as true, so that finding false afterwards proves the call wrote it.
    bool created = true;
    EXPECT_EQ(createCaptured(width, created), "") << width;
    EXPECT_FALSE(created) << width;
    EXPECT_EQ(engine.table.entryCount, 32768) << width;
    EXPECT_NE(engine.table.whiteEntries, nullptr);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, whose shadow memory reserves far more address space than the
// limit set here would allow.
TEST(TableSize, AllocationFailureIsRefusedSilentlyAndKeepsTheTable) {
  ensureEngineReady();
  useSmallTable();
  // Room for a few hundred megabytes more than now, not for the 1 GB of width 2047.
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  ASSERT_NE(statm, nullptr);
  // The first field of statm is the total size of the process's address space, in pages, which is
  // the quantity RLIMIT_AS bounds.
  ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
  std::fclose(statm);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit tight = saved;
  // Widened before multiplying, so the product can't overflow a 32-bit long. With 4096-byte pages,
  // 5000 pages give 20480000 bytes, and 256 MB on top makes 288915456.
  rlim_t wanted = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (rlim_t)(256u << 20);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < wanted) GTEST_SKIP() << "address-space limit too low";
  // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
  // again.
  tight.rlim_cur = wanted;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  bool created = true;
  std::string printed = createCaptured(2047, created);
  // Restored before any check: a failing ASSERT would leave the test with the limit still in
  // force, and reporting a failure needs memory too.
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_FALSE(created);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(engine.table.entryCount, 32768);
  ASSERT_NE(engine.table.whiteEntries, nullptr);
  // The old table still works.
  board.hashKey = 0x1234;
  EXPECT_TRUE(storeLowerBound(worker, 2, 3, 1, 10));
  int alpha = 0, beta = 5;
  EXPECT_EQ(probe(worker, 2, 3, 1, alpha, beta), ProbeLowerCut);
  clearTranspositionTable(engine.table);
}
#endif

// Keys A and B share their low 32 bits (one slot); C lies in another slot.
const uint64_t KEY_A = 0x0123456789AB0042ull;
// A and B differ only in their upper halves, so telling them apart takes a comparison of bits
// above the low 32. A and C differ only in the last bit.
const uint64_t KEY_B = 0x7654321089AB0042ull;
const uint64_t KEY_C = 0x0123456789AB0043ull;

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEngineReady();
    // A table left by an earlier test is kept at whatever size it has, so tests of this fixture
    // must not depend on the entry count.
    if (!engine.table.whiteEntries) useSmallTable();
    clearTranspositionTable(engine.table);
    worker.hashHits = worker.hashCollisions = 0;
    board.hashKey = KEY_A;
  }
  // Tests overwrite board.hashKey without moving a man, so the position is set up afresh for
  // whatever runs next.
  void TearDown() override {
    clearTranspositionTable(engine.table);
    setInitialPosition();
  }
  // An exact or upper-bound entry for the board's key, with move as the node's best.
  static void storeFinal(int depth, int side, int score, int startAlpha, Move move = 0, int ply = 2) {
    // storeResult takes the move from this cell, so it is written first; the default 0 also wipes
    // a move left by an earlier test. The score decides the kind: 75 with startAlpha 0 is exact,
    // 50 with startAlpha 50 an upper bound. The slot must be empty or hold a shallower entry, or
    // the store is refused.
    worker.pvTable[ply][ply].move = move;
    ASSERT_TRUE(storeResult(worker, ply, depth, side, score, startAlpha));
  }
  static ProbeResult probeWith(int ply, int depth, int side, int& alpha, int& beta) {
    return probe(worker, ply, depth, side, alpha, beta);
  }
};

TEST_F(TableTest, ExactMateScoresMoveTowardZeroByTheDistanceFromTheRoot) {
  struct Case { int stored; int ply; int expected; };
  // From 29900 up in absolute value a score counts as mate and shrinks by ply - 1: 30000 at ply 5
  // gives 29996, -29900 at ply 7 gives -29894. 29899 stays as it is, and so does any score at ply
  // 1.
  const Case cases[] = {
      {30000, 5, 29996}, {-30000, 3, -29998}, {29899, 5, 29899}, {-29899, 5, -29899},
      {29900, 5, 29896}, {-29900, 7, -29894}, {30000, 1, 30000}, {123, 9, 123},
  };
  for (const Case& c : cases) {
    // Without this the next store, of equal depth, would be refused.
    clearTranspositionTable(engine.table);
    storeFinal(4, 1, c.stored, -32767);  // above startAlpha: exact
    int alpha = 10, beta = 20;
    // An exact score goes into alpha even when it lies outside the window, and beta is untouched.
    EXPECT_EQ(probeWith(c.ply, 4, 1, alpha, beta), ProbeExact) << c.stored;
    EXPECT_EQ(alpha, c.expected) << c.stored << " at ply " << c.ply;
    EXPECT_EQ(beta, 20);
  }
}

TEST_F(TableTest, BoundsCutAtEqualityOnly) {
  struct Case { bool lower; int stored; int alpha; int beta; ProbeResult result; int alphaAfter; int betaAfter; };
  // An upper bound cuts when it is at or below alpha and then becomes alpha: 50 against alpha 80
  // leaves alpha 50, against 49 nothing changes. A lower bound cuts when it is at or above beta
  // and then becomes beta: 50 against beta 20 leaves beta 50.
  const Case cases[] = {
      {false, 50, 50, 60, ProbeUpperCut, 50, 60},
      {false, 50, 80, 90, ProbeUpperCut, 50, 90},
      {false, 50, 49, 60, ProbeNoCut, 49, 60},
      {false, -30000, -29000, 0, ProbeUpperCut, -30000, 0},  // bounds keep mate scores as stored
      {true, 50, 40, 50, ProbeLowerCut, 40, 50},
      {true, 50, 10, 20, ProbeLowerCut, 10, 50},
      {true, 50, 40, 51, ProbeNoCut, 40, 51},
      {true, -100, -300, -200, ProbeLowerCut, -300, -100},  // sign of the 16-bit score
  };
  for (const Case& c : cases) {
    clearTranspositionTable(engine.table);
    if (c.lower) ASSERT_TRUE(storeLowerBound(worker, 2, 5, 0, c.stored));
    else storeFinal(5, 0, c.stored, c.stored);  // not above startAlpha: upper bound
    int alpha = c.alpha, beta = c.beta;
    EXPECT_EQ(probeWith(3, 5, 0, alpha, beta), c.result) << c.stored << " " << c.alpha << " " << c.beta;
    EXPECT_EQ(alpha, c.alphaAfter);
    EXPECT_EQ(beta, c.betaAfter);
  }
}

TEST_F(TableTest, HitSetsHashMoveOfThePlyAndCountsAHit) {
  const Move move = makeMoveWord(52, 36, PAWN);
  storeFinal(6, 1, 75, 0, move, 4);
  // Junk in both fields shows that the hit overwrites them. The entry was stored at ply 4, yet the
  // move lands at the ply of the probe.
  worker.hashMoves[7] = {12345, 99};
  int alpha = 0, beta = 100;
  EXPECT_EQ(probeWith(7, 6, 1, alpha, beta), ProbeExact);
  EXPECT_EQ(worker.hashMoves[7].move, move);
  EXPECT_EQ(worker.hashMoves[7].score, 0);
  EXPECT_EQ(worker.hashHits, 1);
  // Probes asking for less depth hit too.
  EXPECT_EQ(probeWith(7, 1, 1, alpha, beta), ProbeExact);
  EXPECT_EQ(worker.hashHits, 2);
  // A fail-high entry carries no move.
  ASSERT_TRUE(storeLowerBound(worker, 2, 9, 1, 500));
  EXPECT_EQ(probeWith(7, 9, 1, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(worker.hashMoves[7].move, 0u);
}

TEST_F(TableTest, MissesLeaveWindowHashMoveAndCountersAlone) {
  storeFinal(4, 1, 75, 0, makeMoveWord(52, 36, PAWN));
  const ScoredMove sentinel = {4242, 17};
  struct Case { uint64_t key; int depth; int side; };
  const Case cases[] = {
      {KEY_A, 5, 1},  // stored depth too small
      {KEY_B, 4, 1},  // same slot, other position
      {KEY_C, 4, 1},  // other slot
      {KEY_A, 4, 0},  // other side to move
  };
  for (const Case& c : cases) {
    board.hashKey = c.key;
    worker.hashMoves[3] = sentinel;
    int alpha = -5, beta = 5;
    EXPECT_EQ(probeWith(3, c.depth, c.side, alpha, beta), ProbeMiss);
    EXPECT_EQ(alpha, -5);
    EXPECT_EQ(beta, 5);
    EXPECT_EQ(worker.hashMoves[3].move, sentinel.move);
    EXPECT_EQ(worker.hashMoves[3].score, sentinel.score);
  }
  EXPECT_EQ(worker.hashHits, 0);
  // The stored key still hits, so the misses above came from the mismatches and not from an absent
  // entry. The hit count is checked first because this probe would raise it.
  board.hashKey = KEY_A;
  int alpha = -5, beta = 5;
  EXPECT_EQ(probeWith(3, 4, 1, alpha, beta), ProbeExact);
}

TEST_F(TableTest, FailHighReplacesEqualDepthFinalResultDoesNot) {
  ASSERT_TRUE(storeLowerBound(worker, 2, 5, 1, 100));
  EXPECT_TRUE(storeLowerBound(worker, 2, 5, 1, 200));  // equal depth: overwritten
  // Beta 150 lies between the two scores: the old 100 would not cut, the new 200 does.
  int alpha = 0, beta = 150;
  EXPECT_EQ(probeWith(2, 5, 1, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(beta, 200);

  worker.pvTable[2][2].move = 0;
  EXPECT_FALSE(storeResult(worker, 2, 5, 1, 300, 0));  // equal depth: kept
  // Probes write to the window, so it is set again before each one.
  alpha = 0, beta = 150;
  EXPECT_EQ(probeWith(2, 5, 1, alpha, beta), ProbeLowerCut);
  EXPECT_EQ(beta, 200);
  EXPECT_EQ(worker.hashCollisions, 0);

  EXPECT_TRUE(storeResult(worker, 2, 6, 1, 300, 0));  // deeper: overwritten
  alpha = 0, beta = 150;
  EXPECT_EQ(probeWith(2, 6, 1, alpha, beta), ProbeExact);
  EXPECT_EQ(alpha, 300);

  // Only a refused fail high raises hashCollisions; a refused final result leaves it alone, at
  // equal depth as well as below.
  EXPECT_FALSE(storeLowerBound(worker, 2, 5, 1, 900));  // shallower fail high: refused, counted
  EXPECT_EQ(worker.hashCollisions, 1);
  EXPECT_FALSE(storeResult(worker, 2, 4, 1, 900, 0));  // shallower final result: refused, not counted
  EXPECT_EQ(worker.hashCollisions, 1);
  alpha = 0, beta = 150;
  EXPECT_EQ(probeWith(2, 6, 1, alpha, beta), ProbeExact);
  EXPECT_EQ(alpha, 300);
}

TEST_F(TableTest, ReplacementIgnoresWhichPositionTheSlotHeld) {
  ASSERT_TRUE(storeLowerBound(worker, 2, 5, 1, 100));
  board.hashKey = KEY_B;
  EXPECT_FALSE(storeResult(worker, 2, 3, 1, 40, 0));
  // Depth 4 against the 5 held for the other key: refused and counted, unlike the final result
  // just before. Equal depth then evicts that entry.
  EXPECT_FALSE(storeLowerBound(worker, 2, 4, 1, 40));
  EXPECT_EQ(worker.hashCollisions, 1);
  EXPECT_TRUE(storeLowerBound(worker, 2, 5, 1, 40));
  int alpha = 0, beta = 30;
  EXPECT_EQ(probeWith(2, 5, 1, alpha, beta), ProbeLowerCut);
  board.hashKey = KEY_A;
  alpha = 0, beta = 30;
  // Asking for depth 1 rules out depth as the reason for the miss: the entry of A is gone.
  EXPECT_EQ(probeWith(2, 1, 1, alpha, beta), ProbeMiss);
}

TEST_F(TableTest, AfterClearEveryProbeMisses) {
  // The last two keys have low halves of all ones and all zeros, the two ends of the index range.
  // The third also has a zero upper half, which a cleared slot must not match.
  const uint64_t keys[] = {KEY_A, KEY_C, 0x00000000FFFFFFFFull, 0xFFFFFFFF00000000ull};
  // Each kind of store alone must leave something for the clear to remove.
  for (bool failHigh : {true, false}) {
    for (uint64_t key : keys)
      for (int side : {0, 1}) {
        board.hashKey = key;
        worker.pvTable[2][2].move = 0;
        // A final result is refused at equal depth, so the second pass succeeds only if the clear
        // emptied the slots and each key and side has a slot of its own.
        ASSERT_TRUE(failHigh ? storeLowerBound(worker, 2, 7, side, 50) : storeResult(worker, 2, 7, side, 60, 0));
      }
    clearTranspositionTable(engine.table);
    for (uint64_t key : keys)
      for (int side : {0, 1}) {
        board.hashKey = key;
        int alpha = -32767, beta = 32767;
        // With this window a surviving bound would give ProbeNoCut, not a miss, so leftovers of
        // either kind are noticed.
        EXPECT_EQ(probeWith(2, 1, side, alpha, beta), ProbeMiss) << std::hex << key << " side " << side;
      }
    // A cleared slot accepts any store again.
    board.hashKey = KEY_A;
    // Depth 1 gets in where depth 7 stood, so the clear resets the depth that replacement
    // compares.
    EXPECT_TRUE(storeResult(worker, 2, 1, 1, 5, 0));
    clearTranspositionTable(engine.table);
  }
  EXPECT_EQ(worker.hashHits, 0);
}

}  // namespace
