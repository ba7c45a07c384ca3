#include "driver/settings.h"

#include "search/timeman.h"

bool xboardMode;
int whisperEnabled;
bool postThinking;
int ownTime;
int opponentTime;
int movesPerControl;
int myRating;
int opponentRating;

void resetDriverSettings() {
  xboardMode = false;
  whisperEnabled = 1;
  postThinking = true;
  ownTime = START_CLOCK_CENTISECONDS;
  opponentTime = START_CLOCK_CENTISECONDS;
  movesPerControl = DEFAULT_MOVES_PER_CONTROL;
  myRating = 0;
  opponentRating = 0;
}

namespace {
// The settings hold their start-up values before main runs.
struct StartUpSettings {
  StartUpSettings() { resetDriverSettings(); }
} startUpSettings;
}  // namespace
