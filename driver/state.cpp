/*
 * Holds the globals through which the command, turn and engine code share modes, clocks and the
 * abort flag. resetDriverState repeats the initial values below, so a changed default must be
 * changed in both places.
 */
#include "driver/state.h"

int sideToMove = 1;
bool engineToMove = false;
bool forceMode = false;
bool analyzeMode = false;
bool editMode = false;
bool editPlacesWhite = false;
bool xboardMode = false;
int whisperEnabled = 1;
bool postThinking = true;
int ownTime = 30000;
int opponentTime = 30000;
int movesPerControl = 80;
volatile std::sig_atomic_t abortSearch = 0;

void resetDriverState() {
  sideToMove = 1;
  engineToMove = false;
  forceMode = false;
  analyzeMode = false;
  editMode = false;
  editPlacesWhite = false;
  xboardMode = false;
  whisperEnabled = 1;
  postThinking = true;
  ownTime = 30000;
  opponentTime = 30000;
  movesPerControl = 80;
  abortSearch = 0;
}
