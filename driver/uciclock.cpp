#include "driver/uciclock.h"

namespace {

// Numbers beyond a year are held there: no sum below can overflow.
const int64_t LONGEST_TIME = 366LL * 24 * 3600 * 1000;

int64_t held(int64_t value) {
  if (value < 0) return 0;
  return value > LONGEST_TIME ? LONGEST_TIME : value;
}

}  // namespace

UciAllotment computeUciAllotment(const UciClock& clock, int64_t overhead) {
  UciAllotment result = {false, 0, 0};
  overhead = held(overhead);
  int64_t limit = -1;  // the most the move may take, -1 while unknown
  if (clock.remaining >= 0) {
    // What is left after the margin for the interface and the pipes; at
    // least a millisecond, so that the search still yields a move.
    int64_t usable = held(clock.remaining) - overhead;
    if (usable < 1) usable = 1;
    int64_t moves = clock.movesToGo > 0 ? held(clock.movesToGo) : SUDDEN_DEATH_MOVES;
    int64_t increment = held(clock.increment);
    // No move takes more than a third of what is left while more are to
    // come, nor more than three quarters of it before the next control.
    int64_t ceiling = moves > 1 ? usable / 3 : usable * 3 / 4;
    int64_t allotted = usable / moves + increment * 3 / 4;
    if (allotted > ceiling) allotted = ceiling;
    if (allotted < 1) allotted = 1;
    // The search's one extension may double the allotment, within the ceiling.
    int64_t maximum = 2 * allotted;
    if (maximum > ceiling) maximum = ceiling;
    if (maximum < allotted) maximum = allotted;
    result.timed = true;
    result.allotted = allotted;
    result.maximum = maximum;
    limit = usable;
  }
  if (clock.moveTime >= 0) {
    // The margin, but never more than half of the time asked for.
    int64_t asked = held(clock.moveTime);
    int64_t fixed = asked - overhead;
    if (fixed < asked / 2) fixed = asked / 2;
    if (fixed < 1) fixed = 1;
    if (limit >= 0 && fixed > limit) fixed = limit;
    if (!result.timed || fixed < result.allotted) result.allotted = fixed;
    // A fixed time per move is not extended.
    result.maximum = result.allotted;
    result.timed = true;
  }
  return result;
}
