#include "search/tournament_time.h"

namespace {

// Numbers beyond a year are held there: no sum below can overflow.
const int64_t LONGEST_TIME = 366LL * 24 * 3600 * 1000;

int64_t held(int64_t value) {
  if (value < 0) return 0;
  return value > LONGEST_TIME ? LONGEST_TIME : value;
}

}  // namespace

TournamentTime tournamentAllotment(int64_t remaining, int64_t increment, int64_t movesToGo, int64_t overhead) {
  int64_t usable = held(remaining) - held(overhead);
  if (usable < 1) usable = 1;
  int64_t inc = held(increment);
  // Sudden death: as if this many moves were still to come.
  int64_t moves = movesToGo > 0 ? held(movesToGo) : 25;
  if (moves > 50) moves = 50;
  TournamentTime t;
  t.soft = usable / (moves + 1) + inc * 3 / 4;
  // Before a control the clock is refilled after the move, yet a little is kept.
  int64_t softCeiling = moves > 1 ? usable / 4 : usable / 2;
  int64_t hardCeiling = moves > 1 ? usable * 2 / 5 : usable * 3 / 4;
  if (t.soft > softCeiling) t.soft = softCeiling;
  if (t.soft < 1) t.soft = 1;
  t.hard = t.soft * 5;
  if (t.hard > hardCeiling) t.hard = hardCeiling;
  if (t.hard < t.soft) t.hard = t.soft;
  return t;
}

int tournamentTimeScale(int stableIterations, int scoreDrop) {
  static const int byStability[6] = {1600, 1250, 1050, 900, 800, 700};
  int scale = byStability[stableIterations < 5 ? stableIterations : 5];
  if (scoreDrop > 60)
    scale = scale * 3 / 2;
  else if (scoreDrop > 25)
    scale = scale * 5 / 4;
  return scale;
}
