#pragma once
#include <csignal>

// The driver's settings, each a global of its own.
extern int sideToMove;        // 1 White, 0 Black
extern bool engineToMove;
extern bool forceMode;
extern bool analyzeMode;
extern bool editMode;
extern bool editPlacesWhite;
extern bool xboardMode;
extern int whisperEnabled;
extern bool postThinking;
extern int ownTime;           // centiseconds
extern int opponentTime;      // centiseconds
extern int movesPerControl;
// Set by the interrupt handler and by the search's input poll.
extern volatile std::sig_atomic_t abortSearch;

const int TEXT_SIZE = 256;
const char BANNER[] = "Zerdo v2.2.3 QL\n";

// Every setting back to its value at start-up (for in-process drivers such as the fuzzer).
void resetDriverState();
