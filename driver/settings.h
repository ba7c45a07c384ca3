#pragma once

// The driver's settings, each a global of its own; their start-up values
// are set in one place, resetDriverSettings().
extern bool xboardMode;
extern int whisperEnabled;
extern bool postThinking;
extern int ownTime;           // centiseconds
extern int opponentTime;      // centiseconds
extern int movesPerControl;
extern int myRating;
extern int opponentRating;

// Both clocks at start-up and after "new", in centiseconds.
const int START_CLOCK_CENTISECONDS = 30000;
// Moves per control at start-up, and for a "level" of no moves.
const int DEFAULT_MOVES_PER_CONTROL = 80;

const int TEXT_SIZE = 256;
const char BANNER[] = "Zerdo v2.2.3 QL\n";

// Every setting back to its value at start-up.
void resetDriverSettings();
