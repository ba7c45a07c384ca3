// The tournament search's soft and hard limits from a clock, and how far the
// stability of the best move and a falling score stretch the soft one.
#include <gtest/gtest.h>

#include "search/timeman.h"

namespace {

struct LimitCase {
  const char* what;
  // Times are in milliseconds; movesToGo of 0 means sudden death. The expected limits are worked
  // out from remaining less overhead.
  int64_t remaining, increment, movesToGo, overhead;
  int64_t soft, hard;
};

// Divisions round down: (60000 - 50) / 41 gives 1462, and five times that is 7310. In the second
// row 9950 / 16 gives 621, and three quarters of the increment brings it to 696. In the fourth,
// 2000 is left after the margin, so soft is held at a quarter of it and hard at 800.
const LimitCase limitCases[] = {
    {"forty moves in a minute: a forty-first, five times that at most", 60000, 0, 40, 50, 1462, 7310},
    {"sudden death with an increment: a sixteenth and most of the increment", 10000, 100, 0, 50, 696, 3480},
    {"sudden death without one: a twenty-sixth, which keeps more for a long game", 10000, 0, 0, 50, 382, 1910},
    {"the hard limit stays within two fifths of what is left", 2050, 1000, 0, 50, 500, 800},
    {"the last move before the control: half, three quarters at most", 3050, 0, 1, 50, 1500, 2250},
    {"more than fifty moves to go count as fifty", 51050, 0, 200, 50, 1000, 5000},
    {"less than the margin left: a millisecond", 30, 0, 0, 50, 1, 1},
    {"absurd numbers are held at a year", INT64_MAX, INT64_MAX, 0, 0, 366LL * 24 * 3600 * 1000 / 4,
     366LL * 24 * 3600 * 1000 * 2 / 5},
};

TEST(TournamentTime, LimitsFollowTheClock) {
  for (const LimitCase& c : limitCases) {
    TournamentTime t = tournamentAllotment(c.remaining, c.increment, c.movesToGo, c.overhead);
    EXPECT_EQ(t.soft, c.soft) << c.what;
    EXPECT_EQ(t.hard, c.hard) << c.what;
  }
}

TEST(TournamentTime, AChangingBestMoveOrAFallingScoreTakesLonger) {
  // Stability stops shortening the time at 700, the same for 5 and 9. From there a drop of 30 adds
  // a quarter (875) and 61 a half (1050), while a negative drop changes nothing.
  struct Case {
    int stable, drop, scale;
  } cases[] = {
      {0, 0, 1600}, {1, 0, 1250}, {5, 0, 700}, {9, 0, 700}, {5, 30, 875}, {5, 61, 1050}, {0, -200, 1600},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tournamentTimeScale(c.stable, c.drop), c.scale) << c.stable << " stable, drop " << c.drop;
}

}  // namespace
