#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/types.h"
#include "engine/strength.h"
#include "search/timeman.h"

// The searches of the protocol-2 front end (xboard2/xboard2): the engine's
// move and analysis, timed by a monotonic wall clock, with the protocol's
// thinking lines and the input that arrives meanwhile.

// The time control as the interface set it.
extern Protocol2Clock protocol2Clock;

// The "Search" option: which search plays and analyses.
extern int protocol2SearchChoice;  // a SearchChoice of engine/tournament.h
// The "MultiPV" option: the tournament search's lines, 1 up to MAX_MULTI_PV.
extern int protocol2MultiPv;
// Play held to a rating (options UCI_LimitStrength and UCI_Elo); analysis stays at full strength.
extern PlayingStrength protocol2Strength;

enum Protocol2SearchEnd {
  SearchRanOut,         // the limits or the search itself ended it
  SearchMovedNow,       // "?" asked for the move
  SearchStoppedByLine,  // a line that needs the loop came (kept for it); no move is to be played
};

// The buffer of a line, its closing zero included; the rest of a longer line is dropped.
const int PROTOCOL2_LINE_SIZE = 1024;

// What a line read while the engine searches asks of the search. A ponder
// hit: the handler has played the reply the engine pondered on in the game.
enum LineDuringSearch { LineHandled, LineMoveNow, LineStops, LineWaits, LinePonderHit };

// What the search in progress is for, as the lines that arrive meet it.
enum Protocol2SearchKind {
  SearchingMove,  // the engine's move
  Analysing,      // "analyze": no move is ever played
  Pondering,      // the opponent's time: no move until a ponder hit
};

// What the searches ask of the front end while they run; xboard2/xboard2
// passes its own, so that nothing here calls back into it by name.
struct Protocol2Services {
  bool (*readLine)(char* line, int size);  // false at the end of input
  LineDuringSearch (*handleLine)(char* line, Protocol2SearchKind kind);
  bool (*thinkingLinesWanted)();
  int32_t depthCap;  // every search stops after this depth; 0: none
  int32_t timeCap;   // centiseconds that no timed search goes past; 0: none
};

// The engine's move for the side to move, its clock started at moveStart:
// best receives a legal move of the position unless a line stopped the search.
Protocol2SearchEnd searchEngineMove(int side, int64_t moveStart, bool useBook,
                                    const Protocol2Services& services, ScoredMove& best);
// Searches the position without limit until a line stops it or the search ends.
Protocol2SearchEnd analysePosition(int side, const Protocol2Services& services);
// On the opponent's time: searches afterReply, the game's position after the
// reply the last search expected (side, the engine's, to move), until a line
// stops it, or until the opponent plays that reply (a ponder hit, which the
// handler plays in the game): then the search goes on as the engine's move,
// its clock started at the hit, and ends as searchEngineMove does. No move
// comes before a hit.
Protocol2SearchEnd ponderExpectedReply(const Position& afterReply, int side, const Protocol2Services& services,
                                       ScoredMove& best);
// The line that stopped the last search, taken once; false when none is kept.
bool takeKeptLine(char* line, int size);
// After our move: the reply the last search expected, or "" (for "hint").
const char* expectedReplyText();
// The same reply as a move, 0 when there is none.
Move expectedReplyMove();
// The answer to "." while analysing: the search's progress as "stat01:".
void printAnalysisStatus();
