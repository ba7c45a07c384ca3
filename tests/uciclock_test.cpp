// The UCI front end's allotment of one move: the clock's remaining time, the
// moves to go or the sudden-death share, the increment, the margin.
#include <gtest/gtest.h>

#include "search/timeman.h"

namespace {

// One row of the table: the inputs to computeUciAllotment and the result expected from them, with
// times in milliseconds.
struct AllotmentCase {
  const char* what;
  // Filled by position: remaining time, increment, moves to go, movetime. A -1 marks a value that
  // was not given, which differs from 0: a movetime of 0 is still timed and yields 1.
  UciClock clock;
  int64_t overhead;
  bool timed;
  int64_t allotted, maximum;
};

// Expected values are worked out after the overhead is taken off. With 9050 left and 5 moves to
// go, 9000 / 5 gives 1800; twice that is 3600, so the maximum stops at a third, 3000.
const AllotmentCase allotmentCases[] = {
    {"nothing given", {-1, -1, -1, -1}, 50, false, 0, 0},
    {"sudden death: a thirtieth, the extension to twice that", {60050, -1, -1, -1}, 50, true, 2000, 4000},
    {"three quarters of the increment on top", {30050, 2000, -1, -1}, 50, true, 2500, 5000},
    {"moves to go", {40050, 0, 20, -1}, 50, true, 2000, 4000},
    {"the last move before the control: three quarters of what is left", {5050, 0, 1, -1}, 50, true, 3750, 3750},
    {"never more than a third while more moves are to come", {9050, 0, 2, -1}, 50, true, 3000, 3000},
    {"the extension stops at that third", {9050, 0, 5, -1}, 50, true, 1800, 3000},
    {"an increment larger than what is left is held to it", {1050, 3000, -1, -1}, 50, true, 333, 333},
    {"less than the margin left: a millisecond", {30, 0, -1, -1}, 50, true, 1, 1},
    {"nothing left at all", {0, 0, -1, -1}, 50, true, 1, 1},
    {"movetime less the margin, not extended", {-1, -1, -1, 1000}, 50, true, 950, 950},
    {"movetime keeps at least half of itself", {-1, -1, -1, 60}, 50, true, 30, 30},
    {"movetime of nothing", {-1, -1, -1, 0}, 50, true, 1, 1},
    {"movetime and the clock: the smaller", {60050, -1, -1, 5000}, 50, true, 2000, 2000},
    {"movetime beyond the clock is held to what is left", {1050, -1, -1, 5000}, 50, true, 33, 33},
    {"absurd numbers are held at a year", {INT64_MAX, -1, -1, -1}, 0, true, 366LL * 24 * 3600 * 1000 / 30,
     366LL * 24 * 3600 * 1000 / 15},
    {"absurd moves to go and increment", {INT64_MAX, INT64_MAX, INT64_MAX, -1}, 0, true,
     366LL * 24 * 3600 * 1000 / 3, 366LL * 24 * 3600 * 1000 / 3},
    {"no margin", {3000, -1, -1, -1}, 0, true, 100, 200},
};

TEST(UciAllotment, FollowsTheFormula) {
  for (const AllotmentCase& c : allotmentCases) {
    UciAllotment a = computeUciAllotment(c.clock, c.overhead);
    EXPECT_EQ(a.timed, c.timed) << c.what;
    // An untimed row ends here, so the zeros in its last two columns are never compared.
    if (!c.timed) continue;
    EXPECT_EQ(a.allotted, c.allotted) << c.what;
    EXPECT_EQ(a.maximum, c.maximum) << c.what;
  }
}

TEST(UciAllotment, NeverMoreThanRemainingLessOverhead) {
  // 49, 50 and 51 straddle the overhead of 50, where the usable time reaches its floor. The
  // negative increment and zero moves must keep the same bounds.
  for (int64_t remaining : {0LL, 1LL, 49LL, 50LL, 51LL, 1000LL, 123456LL})
    for (int64_t increment : {-5LL, 0LL, 100LL, 100000LL})
      for (int64_t moves : {-1LL, 0LL, 1LL, 2LL, 40LL}) {
        UciAllotment a = computeUciAllotment({remaining, increment, moves, -1}, 50);
        // The floor of 1 keeps the bound satisfiable: 1000 left gives 950, while 0 to 51 all give
        // 1.
        int64_t usable = remaining - 50 > 1 ? remaining - 50 : 1;
        EXPECT_GE(a.allotted, 1);
        EXPECT_LE(a.allotted, a.maximum);
        EXPECT_LE(a.maximum, usable) << remaining << " " << increment << " " << moves;
      }
}

}  // namespace
