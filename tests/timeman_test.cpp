// Time management: the processor clock, the allotment of a move, and the
// one extension that checkTime grants when the score falls.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <type_traits>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "console/commands.h"
#include "console/thinking.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "scratch_dir.h"
#include "search/limits.h"
#include "search/worker.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

TEST(Clock, ProcessorTimeInCentisecondsAsA64BitCount) {
  static_assert(std::is_same<decltype(readClock()), int64_t>::value, "64-bit clock");
  // Ticks in one centisecond: with CLOCKS_PER_SEC at 1000000 this is 10000. The two clock readings
  // around readClock bracket it, and the bounds are inclusive because all three may fall within
  // the same centisecond.
  const long long perCentisecond = CLOCKS_PER_SEC / 100;
  long long before = (long long)std::clock() / perCentisecond;
  int64_t now = readClock();
  long long after = (long long)std::clock() / perCentisecond;
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(Allotment, RemainingTimeOverMovesLeftInTheControl) {
  // The expected values are ownTime / max(4, movesPerControl - (gamePly / 2) % movesPerControl),
  // rounded down. Ply 150 of an 80-move control has 75 moves behind it and 5 left, so 30000 / 5 =
  // 6000; at ply 158 the single move left counts as four, giving 7500.
  struct Case { int gamePly; int ownTime; int movesPerControl; int allotment; };
  const Case cases[] = {
      {0, 30000, 80, 375},    // the default clock at the start
      {1, 30000, 80, 375},
      {158, 30000, 80, 7500},  // one move left: at least four
      {159, 30000, 80, 7500},
      {154, 30000, 80, 7500},  // three left
      {152, 30000, 80, 7500},  // four left
      {150, 30000, 80, 6000},
      {160, 30000, 80, 375},   // a new control begins
      {20, 30000, 40, 1000},   // level 40 5 0 after ten moves
      {80, 12345, 40, 308},
      {0, 0, 80, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(computeAllotment(c.gamePly, c.ownTime, c.movesPerControl), c.allotment)
        << c.gamePly << " " << c.ownTime << " " << c.movesPerControl;
}

// The tests drive the one global worker, so the time flags are cleared both before and after each
// test; an extension left over would make checkTime refuse the next one.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEngineReady();
    resetEngineState();
    worker.timeUp = false;
    worker.timeextension = 0;
  }
  void TearDown() override {
    resetEngineState();
    worker.timeUp = false;
    worker.timeextension = 0;
    // The level test hands the input a local array, which is gone once its body ends.
    inputUseText(nullptr, 0);
    setInitialPosition();
  }
  ScratchDir scratch;
};

TEST_F(TimeTest, LevelFortyInFiveMinutesGivesThinkAThousandCentisecondsAtPly20) {
  // Five minutes are 30000 centiseconds. The length passed on leaves out the terminating zero.
  const char arguments[] = "40 5 0\n";
  inputUseText(arguments, sizeof arguments - 1);
  char reply[TEXT_SIZE] = "";
  EXPECT_TRUE(interpretCommand("level", reply));
  EXPECT_EQ(engine.game.clock.ownTime, 30000);
  EXPECT_EQ(engine.game.clock.movesPerControl, 40);

  // Ten moves of each side, then a one-iteration search.
  setInitialPosition();
  int side = 1;
  for (int i = 0; i < 20; i++) {
    // Both sides bring a knight out and back, a cycle of four plies. Twenty plies make five
    // cycles, so the pieces stand as at the start while gamePly has reached 20.
    static const int knightSquares[4][2] = {{62, 45}, {6, 21}, {45, 62}, {21, 6}};
    MoveList list;
    list.count = 0;
    generateQuietMoves(board, 1, side, list);
    for (int k = 0; k < list.count; k++)
      if (moveFrom(list.moves[k].move) == knightSquares[i % 4][0] &&
          moveTo(list.moves[k].move) == knightSquares[i % 4][1]) {
        // The list belongs to the position before this move, so the loop has to end here.
        makeMove(board, 1, list.moves[k], side);
        break;
      }
    side = 1 - side;
  }
  // Also catches a knight move that was not found in the list, which would leave the count short.
  ASSERT_EQ(board.gamePly, 20);
  ensureTranspositionTable();
  clearTranspositionTable(engine.table);
  // The book is switched off for this one search and put back afterwards, as the engine object is
  // shared with the other tests.
  bool savedBook = engine.book.loaded;
  engine.book.loaded = false;
  engine.game.position = board;  // the game the allotment is computed for
  setClassicSearchLimits();
  worker.limits.depthLimit = 1;
  useSilentSearchHooks(worker.hooks);
  think(worker, side);
  engine.book.loaded = savedBook;
  clearTranspositionTable(engine.table);
  // Ten of the 40 moves are played, so 30000 / 30 = 1000.
  EXPECT_EQ(worker.allottedTime, 1000);
}

TEST_F(TimeTest, NotYetUsedUpAllotmentGoesOn) {
  worker.searchStartTime = readClock();
  // The score drop of 500 set below would earn an extension, but with this huge allotment unspent
  // checkTime must neither extend nor log.
  worker.allottedTime = 1 << 30;
  worker.prev_root_score = 500;
  worker.root_score = 0;
  EXPECT_FALSE(checkTime(worker));
  EXPECT_EQ(worker.allottedTime, 1 << 30);
  EXPECT_EQ(worker.timeextension, 0);
  EXPECT_EQ(readGameLog(), "<missing>");
}

TEST_F(TimeTest, UsedUpAllotmentStopsUnlessTheScoreFellByMoreThan40) {
  struct Case { int prev; int now; int extension; bool stop; };
  const Case cases[] = {
      {100, 60, 0, true},    // fell by 40
      {100, 100, 0, true},
      {-50, 200, 0, true},   // rose
      {100, 59, 0, false},   // fell by 41: extended
      {100, 59, 300, true},  // already extended once
  };
  for (const Case& c : cases) {
    // The row that is extended writes to the log, and the row after it expects none.
    clearGameLog();
    // Moving the start back makes 2000 centiseconds count as spent without waiting for them.
    worker.searchStartTime = readClock() - 2000;
    worker.allottedTime = 500;
    worker.prev_root_score = c.prev;
    worker.root_score = c.now;
    worker.timeextension = c.extension;
    EXPECT_EQ(checkTime(worker), c.stop) << c.prev << " " << c.now << " " << c.extension;
    if (c.stop) {
      EXPECT_EQ(worker.allottedTime, 500);
      EXPECT_EQ(worker.timeextension, c.extension);
      EXPECT_EQ(readGameLog(), "<missing>");
    }
  }
}

TEST_F(TimeTest, ExtensionDoublesTheAllotmentOnceAndLogsTwoLines) {
  worker.searchStartTime = readClock() - 2000;
  worker.allottedTime = 500;
  worker.prev_root_score = 120;
  worker.root_score = 35;
  EXPECT_FALSE(checkTime(worker));
  // The drop is 120 - 35 = 85, above 40, so the extension equals the allotment: 500 + 500 = 1000.
  // The first log line still shows timeextension = 0 because it is written before the grant.
  EXPECT_EQ(worker.timeextension, 500);
  EXPECT_EQ(worker.allottedTime, 1000);
  EXPECT_EQ(readGameLog(),
            "root_score = 35, prev_root_score = 120, timeextension = 0\n"
            "timeextension = 500\n");
  // The doubled allotment is used up too: now the search stops, silently.
  EXPECT_TRUE(checkTime(worker));
  EXPECT_EQ(worker.allottedTime, 1000);
  EXPECT_EQ(readGameLog(),
            "root_score = 35, prev_root_score = 120, timeextension = 0\n"
            "timeextension = 500\n");
}

// A front end's hard cap (the time left on its clock) bounds the extension.
TEST_F(TimeTest, ExtensionStopsAtTheMaximumTime) {
  struct Case { int64_t maximum; bool stop; int64_t allotted; };
  // A maximum of 0 means no cap. 800 cuts the doubled 1000 down to 800; 500 and 300 leave nothing
  // to add, so the search stops, and the allotment stays at 500 even above the cap.
  const Case cases[] = {{0, false, 1000}, {800, false, 800}, {500, true, 500}, {300, true, 500}};
  for (const Case& c : cases) {
    worker.limits.maximumTime = c.maximum;
    worker.searchStartTime = readClock() - 2000;
    worker.allottedTime = 500;
    // Without this reset the extension granted in the first row would make the second one stop.
    worker.timeextension = 0;
    worker.prev_root_score = 120;
    worker.root_score = 35;
    EXPECT_EQ(checkTime(worker), c.stop) << c.maximum;
    EXPECT_EQ(worker.allottedTime, c.allotted) << c.maximum;
  }
}

TEST_F(TimeTest, RestartedClockEndsAnInfiniteSearchLater) {
  worker.limits.infinite = true;
  worker.timeUp = true;
  worker.timeextension = 300;
  restartSearchClock(worker, 700, 900);
  EXPECT_FALSE(worker.limits.infinite);
  EXPECT_FALSE(worker.timeUp);
  EXPECT_EQ(worker.timeextension, 0);
  EXPECT_EQ(worker.allottedTime, 700);
  EXPECT_EQ(worker.limits.maximumTime, 900);
  // Far less than 700 centiseconds of processor time has passed since the restart.
  EXPECT_FALSE(checkTime(worker));
}

}  // namespace
