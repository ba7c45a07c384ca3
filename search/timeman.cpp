#include "search/timeman.h"

#include <ctime>

#include "log/gamelog.h"
#include "search/worker.h"

int64_t readClock() {
  timespec now;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0;
  return (int64_t)now.tv_sec * 100 + now.tv_nsec / 10000000;
}

int64_t readWallClockMilliseconds() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int64_t wallClockCentiseconds() { return readWallClockMilliseconds() / 10; }

int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl) {
  if (movesPerControl <= 0) movesPerControl = DEFAULT_MOVES_PER_CONTROL;
  int movesPlayed = gamePly / 2;
  int movesLeft = movesPerControl - movesPlayed % movesPerControl;
  if (movesLeft < 4) movesLeft = 4;
  return ownTime / movesLeft;
}

namespace {

// Numbers beyond a year are held there: no sum below can overflow.
const int64_t LONGEST_TIME = 366LL * 24 * 3600 * 1000;

int64_t held(int64_t value) {
  if (value < 0) return 0;
  return value > LONGEST_TIME ? LONGEST_TIME : value;
}

// Time for the move to reach the interface, kept off every protocol-2 allotment.
const int64_t PROTOCOL2_MOVE_OVERHEAD = 5;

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

void computeProtocol2Allotment(const Protocol2Clock& c, int gamePly, int64_t& allotted, int64_t& maximum) {
  if (c.timePerMove > 0) {
    allotted = c.timePerMove > PROTOCOL2_MOVE_OVERHEAD + 1 ? c.timePerMove - PROTOCOL2_MOVE_OVERHEAD : 1;
    maximum = allotted;
    return;
  }
  int64_t left = c.ownTime - PROTOCOL2_MOVE_OVERHEAD;
  if (left < 1) left = 1;
  int movesToGo = SUDDEN_DEATH_MOVES;
  if (c.movesPerControl > 0) movesToGo = c.movesPerControl - (gamePly / 2) % c.movesPerControl;
  if (movesToGo < 1) movesToGo = 1;
  // The increment comes back after the move: most of it may be spent now.
  int64_t cap = left - left / 4;
  allotted = left / movesToGo + c.increment * 3 / 4;
  if (allotted > cap) allotted = cap;
  if (allotted < 1) allotted = 1;
  maximum = cap > allotted ? cap : allotted;
}

int64_t searchElapsed(const SearchWorker& w) { return w.limits.clock() - w.searchStartTime; }

bool checkTime(SearchWorker& w) {
  if (w.limits.clock() < w.searchStartTime + w.allottedTime) return false;
  if (w.prev_root_score - w.root_score <= 40 || w.timeextension != 0) return true;
  logLine(gameLog, "root_score = %d, prev_root_score = %d, timeextension = %lld", w.root_score,
          w.prev_root_score, (long long)w.timeextension);
  int64_t extension = w.allottedTime;
  // A front end's hard cap bounds the extension; without room left, none is granted.
  if (w.limits.maximumTime > 0) {
    if (w.allottedTime + extension > w.limits.maximumTime)
      extension = w.limits.maximumTime - w.allottedTime;
    if (extension <= 0) return true;
  }
  w.timeextension = extension;
  logLine(gameLog, "timeextension = %lld", (long long)w.timeextension);
  w.allottedTime += w.timeextension;
  return false;
}

TournamentTime tournamentAllotment(int64_t remaining, int64_t increment, int64_t movesToGo, int64_t overhead) {
  int64_t usable = held(remaining) - held(overhead);
  if (usable < 1) usable = 1;
  int64_t inc = held(increment);
  // Sudden death: as if this many moves were still to come. With an
  // increment few, so the time goes to the middle game rather than being left
  // on the clock at the end; without one more, so a long game keeps a reserve.
  int64_t moves = movesToGo > 0 ? held(movesToGo) : inc > 0 ? 15 : 25;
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

void restartSearchClock(SearchWorker& w, int64_t allotted, int64_t maximum) {
  w.limits.infinite = false;
  w.limits.allottedTime = allotted;
  w.limits.maximumTime = maximum;
  w.searchStartTime = w.limits.clock();
  w.allottedTime = allotted;
  w.timeextension = 0;
  w.timeUp = false;
}
