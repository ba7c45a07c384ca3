#pragma once
#include <cstdint>

// The engine's clocks and the three rules that turn a clock into a move's
// allotment, side by side: the classic rule of the console and the old
// xboard dialect (processor time, centiseconds), UCI's (wall time,
// milliseconds) and protocol 2's (wall time, centiseconds), and the
// tournament search's soft and hard limits; then the search's own use of them.

struct SearchWorker;

// Both clocks at start-up and after "new", in centiseconds.
const int START_CLOCK_CENTISECONDS = 30000;
// Moves per control at start-up, and for a "level" of no moves (classic rule).
const int DEFAULT_MOVES_PER_CONTROL = 80;
// Moves assumed left in sudden death (UCI without movestogo, protocol 2's level 0).
const int SUDDEN_DEATH_MOVES = 30;

// Processor time (user plus system) used by the process, in centiseconds.
int64_t readClock();
// Wall time from a monotonic clock, in milliseconds: the clock interfaces
// measure by, for the front ends whose protocols ask for it.
int64_t readWallClockMilliseconds();
// The same in centiseconds, protocol 2's unit.
int64_t wallClockCentiseconds();

// Classic: ownTime divided by the moves left to the next control, at least four.
int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl);

// UCI: what "go" says about the clock of the side to move, in milliseconds;
// a value below 0 was not given.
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

// The allotment of one move; overhead is the Move Overhead option.
UciAllotment computeUciAllotment(const UciClock& clock, int64_t overhead);

// Protocol 2: the time control as the interface set it, in centiseconds.
struct Protocol2Clock {
  int movesPerControl;    // "level": moves per period, 0 for the whole game
  int64_t increment;      // "level": added after each move
  int64_t timePerMove;    // "st": exactly this per move; 0: none
  int32_t depthLimit;     // "sd": 0 none
  int64_t ownTime;        // "time"
  int64_t opponentTime;   // "otim"
};

// The allotment of the engine's next move and its cap, from the clock.
void computeProtocol2Allotment(const Protocol2Clock& clock, int gamePly, int64_t& allotted, int64_t& maximum);

// The tournament search's time: a soft limit the search aims at (stretched
// when the best move changes or the score falls, shortened when both hold
// still) and a hard one it never passes. Milliseconds.
struct TournamentTime {
  int64_t soft;
  int64_t hard;
};

// From the side's clock: remaining time, increment, moves to the next
// control (0: sudden death) and the margin kept for the interface.
TournamentTime tournamentAllotment(int64_t remaining, int64_t increment, int64_t movesToGo, int64_t overhead);

// How far past the soft limit this iteration's result lets the search go:
// stableIterations is how many iterations in a row kept the best move,
// scoreDrop how far the score fell since the last iteration.
// In per mille of the soft limit.
int tournamentTimeScale(int stableIterations, int scoreDrop);

// Time since the search started, by the clock of the search's limits.
int64_t searchElapsed(const SearchWorker& w);
// True when the search must stop for time; grants one extension per search
// when the score has fallen by more than 40.
bool checkTime(SearchWorker& w);
// From a hook while the search runs (a ponder hit): the clock restarts now
// with this allotment and cap, and the search is no longer infinite.
void restartSearchClock(SearchWorker& w, int64_t allottedTime, int64_t maximumTime);
