#pragma once
#include <cstdint>

#include "board/types.h"

// The searches of the protocol-2 front end (driver/xboard2): the engine's
// move and analysis, timed by a monotonic wall clock, with the protocol's
// thinking lines and the input that arrives meanwhile.

// The time control as the interface set it, in centiseconds.
struct Protocol2Clock {
  int movesPerControl;    // "level": moves per period, 0 for the whole game
  int64_t increment;      // "level": added after each move
  int64_t timePerMove;    // "st": exactly this per move; 0: none
  int32_t depthLimit;     // "sd": 0 none
  int64_t ownTime;        // "time"
  int64_t opponentTime;   // "otim"
};
extern Protocol2Clock protocol2Clock;

// Monotonic wall time in centiseconds.
int64_t wallClockCentiseconds();
// The allotment of the engine's next move and its cap, from the clock.
void computeProtocol2Allotment(int gamePly, int64_t& allotted, int64_t& maximum);

enum Protocol2SearchEnd {
  SearchRanOut,         // the limits or the search itself ended it
  SearchMovedNow,       // "?" asked for the move
  SearchStoppedByLine,  // a line that needs the loop came (kept for it); no move is to be played
};

// What a line read while the engine searches asks of the search.
enum LineDuringSearch { LineHandled, LineMoveNow, LineStops, LineWaits };

// The engine's move for the side to move, its clock started at moveStart:
// best receives a legal move of the position unless a line stopped the search.
Protocol2SearchEnd searchEngineMove(int side, int64_t moveStart, bool useBook, ScoredMove& best);
// Searches the position without limit until a line stops it or the search ends.
Protocol2SearchEnd analysePosition(int side);
// The line that stopped the last search, taken once; false when none is kept.
bool takeKeptLine(char* line, int size);
// After our move: the reply the last search expected, or "" (for "hint").
const char* expectedReplyText();
// The answer to "." while analysing: the search's progress as "stat01:".
void printAnalysisStatus();

// Services of the front end for the searches (driver/xboard2.cpp).
bool readProtocol2Line(char* line, int size);  // false at the end of input
LineDuringSearch handleLineDuringSearch(char* line, bool analysing);
bool thinkingLinesWanted();
int32_t searchDepthCap();  // 0: none
