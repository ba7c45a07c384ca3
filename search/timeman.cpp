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

int64_t searchElapsed(const SearchWorker& w) { return w.limits.clock() - w.searchStartTime; }

int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl) {
  if (movesPerControl <= 0) movesPerControl = 80;
  int movesPlayed = gamePly / 2;
  int movesLeft = movesPerControl - movesPlayed % movesPerControl;
  if (movesLeft < 4) movesLeft = 4;
  return ownTime / movesLeft;
}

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

void restartSearchClock(SearchWorker& w, int64_t allotted, int64_t maximum) {
  w.limits.infinite = false;
  w.limits.allottedTime = allotted;
  w.limits.maximumTime = maximum;
  w.searchStartTime = w.limits.clock();
  w.allottedTime = allotted;
  w.timeextension = 0;
  w.timeUp = false;
}
