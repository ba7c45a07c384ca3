#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/tournament.h"

// Play held to a rating, for players who want an opponent of their own
// strength. A weaker setting looks less far ahead and, at the bottom of the
// range, now and then settles for a worse move, as a weaker player does.

const int WEAKEST_ELO = 1000;
// Full strength, on the scale of Stockfish's UCI_Elo (measured in games).
const int STRONGEST_ELO = 2000;

struct PlayingStrength {
  bool limited;
  int elo;              // WEAKEST_ELO..STRONGEST_ELO
  uint64_t randomState; // the allowances' generator
};

// The weakest play searches every move alone to a depth and prefers a move
// by up to an allowance; stronger play is one search held to a node count.
struct WeakenedPlay {
  int depth;       // plies each move is searched to (0: one search of nodes)
  int allowance;   // centipawns: the most a worse move can be preferred by
  int64_t nodes;   // the one search's nodes
};

// False when the setting asks for full strength.
bool strengthIsLimited(const PlayingStrength& strength);
WeakenedPlay weakenedPlayFor(int elo);
// Allowances that differ from one run to the next: seeded from the clock and the process.
void seedPlayingStrength(PlayingStrength& strength);

// The move of side within search.limits (the limits' root moves when they
// name some) played at the rating, left as a search's result: bestMove,
// ponderMove, bestScore, completedDepth, bestLine and nodes.
void runWeakenedSearch(TournamentSearch& search, const Position& game, int side, PlayingStrength& strength);
