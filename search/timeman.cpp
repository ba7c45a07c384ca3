#include "search/timeman.h"

#include <ctime>

#include "driver/gamelog.h"
#include "search/state.h"

int64_t readClock() {
  timespec now;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0;
  return (int64_t)now.tv_sec * 100 + now.tv_nsec / 10000000;
}

int32_t computeAllotment(int gamePly, int ownTime, int movesPerControl) {
  if (movesPerControl <= 0) movesPerControl = 80;
  int movesPlayed = gamePly / 2;
  int movesLeft = movesPerControl - movesPlayed % movesPerControl;
  if (movesLeft < 4) movesLeft = 4;
  return ownTime / movesLeft;
}

bool checkTime() {
  if (readClock() < searchStartTime + allottedTime) return false;
  if (prev_root_score - root_score <= 40 || timeextension != 0) return true;
  logLine(gameLog, "root_score = %d, prev_root_score = %d, timeextension = %d", root_score,
          prev_root_score, timeextension);
  timeextension = allottedTime;
  logLine(gameLog, "timeextension = %d", timeextension);
  allottedTime += timeextension;
  return false;
}
