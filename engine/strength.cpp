/*
 * Turns a rating into a weaker search and plays a move with it. The rating picks a depth, an
 * allowance and a node count from a table. With depth 0, one ordinary search runs under the node
 * count. Otherwise each candidate move is searched alone, a random allowance is added to its
 * score, and the highest sum wins. Both ways borrow the caller's search object and put its limits
 * back before returning.
 */
#include "engine/strength.h"

#include <cmath>

#include <unistd.h>

#include "board/movegen.h"
#include "search/timeman.h"
#include "search/tournament_threads.h"

namespace {

// Settings measured against Stockfish held to a rating; a rating between
// two rows takes the nearer row's depth and allowance, and nodes in
// geometric proportion.
struct StrengthRow {
  int elo;
  WeakenedPlay play;
};
// Each row gives depth, allowance and nodes. Ratings must ascend, since the lookup takes the first
// row not below the rating; depth 0 selects the single node-limited search.
const StrengthRow STRENGTH_ROWS[] = {
    {1000, {1, 200, 0}}, {1150, {3, 50, 0}}, {1350, {5, 25, 0}},
    {1600, {0, 0, 3000}}, {1900, {0, 0, 30000}}, {STRONGEST_ELO, {0, 0, 300000}},
};
const int STRENGTH_ROW_COUNT = sizeof STRENGTH_ROWS / sizeof STRENGTH_ROWS[0];

uint64_t nextRandom(uint64_t& state) {
  // splitmix64: small, fast and good enough for a choice among moves.
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void silentLine(const TournamentSearch&, int, int, TableBound) {}

}  // namespace

bool strengthIsLimited(const PlayingStrength& strength) {
  return strength.limited && strength.elo < STRONGEST_ELO;
}

WeakenedPlay weakenedPlayFor(int elo) {
  if (elo <= STRENGTH_ROWS[0].elo) return STRENGTH_ROWS[0].play;
  for (int i = 1; i < STRENGTH_ROW_COUNT; i++) {
    const StrengthRow& low = STRENGTH_ROWS[i - 1];
    const StrengthRow& high = STRENGTH_ROWS[i];
    if (elo > high.elo) continue;
    int span = high.elo - low.elo;
    int into = elo - low.elo;
    // Halfway goes to the upper row: 1075 lies 75 into a span of 150, so it takes depth 3 and
    // allowance 50.
    WeakenedPlay play = into * 2 < span ? low.play : high.play;
    if (low.play.depth == high.play.depth)
      play.allowance = low.play.allowance + (high.play.allowance - low.play.allowance) * into / span;
    // For 1750, halfway between 1600 and 1900, this gives 3000 times the square root of 10, about
    // 9486 nodes.
    if (low.play.nodes > 0 && high.play.nodes > 0)
      play.nodes = (int64_t)(low.play.nodes * std::pow((double)high.play.nodes / low.play.nodes, (double)into / span));
    return play;
  }
  return STRENGTH_ROWS[STRENGTH_ROW_COUNT - 1].play;
}

void seedPlayingStrength(PlayingStrength& strength) {
  // The process id separates engines started in the same millisecond.
  strength.randomState = (uint64_t)readWallClockMilliseconds() * 0x9E3779B97F4A7C15ULL ^ (uint64_t)getpid();
}

void runWeakenedSearch(TournamentSearch& search, const Position& game, int side, PlayingStrength& strength) {
  WeakenedPlay play = weakenedPlayFor(strength.elo);
  TournamentLimits asked = search.limits;
  if (play.depth == 0) {
    // A stricter node limit from the caller stands; 0 means it set none.
    if (search.limits.nodeLimit == 0 || search.limits.nodeLimit > play.nodes) search.limits.nodeLimit = play.nodes;
    search.limits.nodeLimitAfterFirstDepth = true;
    runTournamentAlone(search, game, side);
    search.limits = asked;
    return;
  }
  TournamentHooks hooks = search.hooks;

  static Move candidates[MOVE_LIST_SIZE];
  int candidateCount = 0;
  if (asked.rootMoveCount > 0) {
    for (int i = 0; i < asked.rootMoveCount; i++) candidates[candidateCount++] = asked.rootMoves[i];
  } else {
    static MoveList legal;
    Position copy = game;
    generateLegalMoves(copy, 1, side, legal);
    for (int i = 0; i < legal.count; i++) candidates[candidateCount++] = legal.moves[i].move;
  }

  static Move chosenLine[MAX_PLY];
  Move chosen = 0;
  int chosenScore = 0, chosenValue = 0, chosenLength = 0;
  int64_t nodes = 0;
  int depth = asked.depthLimit > 0 && asked.depthLimit < play.depth ? asked.depthLimit : play.depth;
  // The single-move searches must not report their lines; the caller's hook is called once at the
  // end, for the chosen move.
  search.hooks.bestLine = silentLine;
  for (int i = 0; i < candidateCount; i++) {
    search.limits = asked;
    // Every move to the same depth, within the move's time: the soft limit
    // would leave the later moves shallower.
    if (search.limits.timed) search.limits.hard = asked.soft > 0 ? asked.soft : asked.hard;
    search.limits.soft = search.limits.hard;
    search.limits.fixedTime = false;
    search.limits.depthLimit = depth;
    // The node budget is shared out: 1000 nodes over 30 moves give 34 each. The added 1 keeps a
    // small share from becoming 0, which would mean no limit.
    search.limits.nodeLimit = asked.nodeLimit > 0 ? asked.nodeLimit / candidateCount + 1 : 0;
    search.limits.mateMoves = 0;
    search.limits.multiPv = 1;
    search.limits.rootMoveCount = 1;
    search.limits.rootMoves[0] = candidates[i];
    runTournamentAlone(search, game, side);
    nodes += search.nodes;
    bool complete = !search.stopped && search.completedDepth > 0;
    // An unfinished search counts only while nothing is chosen, so that an early stop still yields
    // a move.
    if (search.bestMove && (complete || !chosen)) {
      // The remainder runs from 0 to the allowance inclusive. With 50, a move scoring 30 less wins
      // only if its draw is more than 30 higher.
      int allowance = play.allowance > 0 ? (int)(nextRandom(strength.randomState) % (uint64_t)(play.allowance + 1)) : 0;
      int value = search.bestScore + allowance;
      if (!chosen || value > chosenValue) {
        chosen = search.bestMove;
        // The score is kept without its allowance, so the reported figure is the search's own.
        chosenScore = search.bestScore;
        chosenValue = value;
        chosenLength = search.bestLength;
        for (int k = 0; k < chosenLength; k++) chosenLine[k] = search.bestLine[k];
      }
    }
    if (search.stopped) break;
  }

  search.limits = asked;
  search.hooks = hooks;
  search.bestMove = chosen;
  search.bestScore = chosenScore;
  search.bestLength = chosenLength;
  for (int k = 0; k < chosenLength; k++) search.bestLine[k] = chosenLine[k];
  search.ponderMove = chosenLength > 1 ? chosenLine[1] : 0;
  search.completedDepth = chosen ? depth : 0;
  search.bestBound = TableExact;
  search.nodes = nodes;
  if (chosen) hooks.bestLine(search, search.completedDepth, chosenScore, TableExact);
}
