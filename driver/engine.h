#pragma once
#include <cstdint>

#include "board/board.h"
#include "book/book.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/worker.h"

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

// The engine the start-up owns and the front ends call: the game, the
// classic search (which works on a copy of the game's position) and its
// table, the opening book and its latest choice.
struct Engine {
  Game game;
  SearchWorker search;
  TranspositionTable table;
  OpeningBook book;
  BookChoice bookChoice;
};

extern Engine engine;

// The engine's move for side in the game's position within engine.search's
// limits, into result: the book's when the limits allow it (true; the choice
// is in engine.bookChoice), else the search's. A book move stands at the
// head of the search's line; the other figures of its result are those the
// last search left.
bool engineThink(int side, SearchResult& result);
// A position set up anew in the game (a new game, a set-up, a cleared
// board): the search starts it with an empty per-ply stack.
void startNewPosition();
