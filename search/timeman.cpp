#include "search/timeman.h"

#include <ctime>

#include "log/gamelog.h"
#include "search/limits.h"
#include "search/progress.h"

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

int64_t searchElapsed() { return searchLimits.clock() - searchStartTime; }

int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl) {
  if (movesPerControl <= 0) movesPerControl = 80;
  int movesPlayed = gamePly / 2;
  int movesLeft = movesPerControl - movesPlayed % movesPerControl;
  if (movesLeft < 4) movesLeft = 4;
  return ownTime / movesLeft;
}

bool checkTime() {
  if (searchLimits.clock() < searchStartTime + allottedTime) return false;
  if (prev_root_score - root_score <= 40 || timeextension != 0) return true;
  logLine(gameLog, "root_score = %d, prev_root_score = %d, timeextension = %lld", root_score,
          prev_root_score, (long long)timeextension);
  int64_t extension = allottedTime;
  // A front end's hard cap bounds the extension; without room left, none is granted.
  if (searchLimits.maximumTime > 0) {
    if (allottedTime + extension > searchLimits.maximumTime)
      extension = searchLimits.maximumTime - allottedTime;
    if (extension <= 0) return true;
  }
  timeextension = extension;
  logLine(gameLog, "timeextension = %lld", (long long)timeextension);
  allottedTime += timeextension;
  return false;
}
