#include "engine/settings.h"

bool xboardMode;
int whisperEnabled;
bool postThinking;
int myRating;
int opponentRating;

void resetConsoleSettings() {
  xboardMode = false;
  whisperEnabled = 1;
  postThinking = true;
  myRating = 0;
  opponentRating = 0;
}

namespace {
// The settings hold their start-up values before main runs.
struct StartUpSettings {
  StartUpSettings() { resetConsoleSettings(); }
} startUpSettings;
}  // namespace
