#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/tournament.h"

// Play held to a rating, for players who want an opponent of their own
// strength. Each legal move is searched alone to a depth the rating gives,
// and the move played is the one whose score plus a random allowance is the
// highest: a weaker setting looks less far ahead and more often settles for
// a worse move, as a weaker player does.

const int WEAKEST_ELO = 1000;
// Full strength, on the scale of Stockfish's UCI_Elo (measured in games).
const int STRONGEST_ELO = 2100;

struct PlayingStrength {
  bool limited;
  int elo;              // WEAKEST_ELO..STRONGEST_ELO
  uint64_t randomState; // the allowances' generator
};

struct WeakenedPlay {
  int depth;      // plies each move is searched to
  int allowance;  // centipawns: the most a worse move can be preferred by
};

// False when the setting asks for full strength.
bool strengthIsLimited(const PlayingStrength& strength);
WeakenedPlay weakenedPlayFor(int elo);
void seedPlayingStrength(PlayingStrength& strength, uint64_t seed);

// Searches side's moves (the limits' root moves when they name some) one by
// one within search.limits and chooses among them; the choice is left as a
// search's result: bestMove, ponderMove, bestScore, completedDepth, bestLine
// and nodes. The hooks' bestLine is not called.
void runWeakenedSearch(TournamentSearch& search, const Position& game, int side, PlayingStrength& strength);
