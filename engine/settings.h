#pragma once

// The console's settings, each a global of its own; their start-up values
// are set in one place, resetConsoleSettings().
extern bool xboardMode;
extern int whisperEnabled;
extern bool postThinking;
extern int myRating;
extern int opponentRating;

const int TEXT_SIZE = 256;
const char BANNER[] = "Zerdo v2.2.3 QL\n";

// Every setting back to its value at start-up.
void resetConsoleSettings();
