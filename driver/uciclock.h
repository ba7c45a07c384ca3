#pragma once
#include <cstdint>

// The UCI front end measures wall time in milliseconds, as every UCI
// interface does (readWallClockMilliseconds); the other modes keep processor time.

// What "go" says about the clock of the side to move, in milliseconds; a
// value below 0 was not given.
struct UciClock {
  int64_t remaining;   // wtime or btime
  int64_t increment;   // winc or binc
  int64_t movesToGo;   // movestogo
  int64_t moveTime;    // movetime
};

struct UciAllotment {
  bool timed;          // false: the clock gave no limit
  int64_t allotted;    // the time the search plans to use
  int64_t maximum;     // what its one extension may reach, never more
};

// Moves assumed left in sudden death (no movestogo).
const int64_t SUDDEN_DEATH_MOVES = 30;

// The allotment of one move; overhead is the Move Overhead option.
UciAllotment computeUciAllotment(const UciClock& clock, int64_t overhead);
