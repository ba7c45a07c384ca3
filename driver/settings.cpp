#include "driver/settings.h"

bool xboardMode;
int whisperEnabled;
bool postThinking;
int myRating;
int opponentRating;

void resetDriverSettings() {
  xboardMode = false;
  whisperEnabled = 1;
  postThinking = true;
  myRating = 0;
  opponentRating = 0;
}

namespace {
// The settings hold their start-up values before main runs.
struct StartUpSettings {
  StartUpSettings() { resetDriverSettings(); }
} startUpSettings;
}  // namespace
