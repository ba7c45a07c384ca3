#pragma once
#include "board/board.h"
#include "search/timeman.h"

// The game's clocks as the console and the xboard dialect keep them: what
// "time", "otim" and "level" set, and what the engine's turn uses up.
struct GameClock {
  int ownTime = START_CLOCK_CENTISECONDS;       // centiseconds
  int opponentTime = START_CLOCK_CENTISECONDS;  // centiseconds
  int movesPerControl = DEFAULT_MOVES_PER_CONTROL;
};

// The game: its position, whose move it is, its clocks and the modes it is
// played in.
struct Game {
  Position position;
  GameClock clock;
  int sideToMove = 1;         // 1 White, 0 Black
  bool engineToMove = false;  // the engine plays the side to move
  bool forceMode = false;     // the engine plays neither side
  bool analyzeMode = false;   // the engine searches and plays nothing
  bool editMode = false;      // a position is being set up by hand
  bool editPlacesWhite = false;
};

// A move of the game in pos, made at ply 1, whose en-passant target becomes the root's.
void playGameMove(Position& pos, ScoredMove move, int side);
// The engine's game one move back; false at its start.
bool undoGameMove();
// The set-up sub-commands on the engine's game: "c", "#", "." and piece
// placements such as Pe4 or xe4.
void editCommand(const char* token, char* replyText);
