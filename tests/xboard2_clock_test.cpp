// The protocol-2 allotment: what "st", "level" and the clocks allow a move.
#include <gtest/gtest.h>

#include "search/timeman.h"

namespace {

struct ClockCase {
  Protocol2Clock clock;
  int gamePly;
};

void allot(const ClockCase& c, int64_t& allotted, int64_t& maximum) {
  computeProtocol2Allotment(c.clock, c.gamePly, allotted, maximum);
}

TEST(Protocol2Clock, SecondsPerMoveAreAHardLimit) {
  int64_t allotted, maximum;
  allot({{0, 0, 500, 0, 100, 100}, 10}, allotted, maximum);  // "st 5", whatever the clock says
  EXPECT_GT(allotted, 450);
  EXPECT_LE(allotted, 500);
  EXPECT_EQ(maximum, allotted);
}

TEST(Protocol2Clock, TheIncrementCountsInTheAllotment) {
  int64_t without, with, maximum;
  allot({{0, 0, 0, 0, 12000, 12000}, 20}, without, maximum);
  allot({{0, 1200, 0, 0, 12000, 12000}, 20}, with, maximum);
  EXPECT_GE(with - without, 600);  // most of the 12 s come back after the move
}

TEST(Protocol2Clock, MovesToTheControlShareTheClock) {
  int64_t early, late, maximum;
  allot({{40, 0, 0, 0, 30000, 30000}, 0}, early, maximum);   // 40 moves to go
  allot({{40, 0, 0, 0, 30000, 30000}, 70}, late, maximum);   // 5 moves to go
  EXPECT_NEAR((double)early, 30000.0 / 40, 5);
  EXPECT_GT(late, 4 * early);
}

// Nothing allots or extends past three quarters of what is left, and a clock
// at or below zero still allows a move.
TEST(Protocol2Clock, NeverTheWholeClock) {
  const ClockCase cases[] = {
      {{0, 0, 0, 0, 1000, 1000}, 0},     {{0, 3000, 0, 0, 200, 200}, 0},  {{1, 0, 0, 0, 500, 500}, 0},
      {{40, 0, 0, 0, 3000, 3000}, 78},   {{0, 0, 0, 0, 0, 0}, 0},         {{0, 0, 0, 0, -50, 100}, 0},
  };
  for (const ClockCase& c : cases) {
    int64_t allotted, maximum;
    allot(c, allotted, maximum);
    EXPECT_GE(allotted, 1);
    EXPECT_GE(maximum, allotted);
    if (c.clock.ownTime > 100) {
      EXPECT_LE(maximum, c.clock.ownTime * 3 / 4) << c.clock.ownTime;
    }
  }
}

}  // namespace
