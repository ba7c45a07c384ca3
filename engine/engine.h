#pragma once
#include <cstdint>

#include "board/board.h"
#include "book/book.h"
#include "engine/game.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/worker.h"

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
