#pragma once
#include <cstdint>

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
