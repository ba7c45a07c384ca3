#include "engine/engine.h"

#include "board/movegen.h"
#include "search/root.h"

Engine engine;

void startNewPosition() { clearSearchStack(engine.search); }

bool engineThink(int side, SearchResult& result) {
  SearchWorker& w = engine.search;
  if (w.limits.useBook) {
    clearSearchStatistics(w);
    // The book is asked with the root moves the search would search.
    static MoveList rootMoves;
    generateLegalMoves(engine.game.position, 1, side, rootMoves);
    keepNamedRootMoves(w.limits, rootMoves);
    if (chooseBookMove(engine.book, engine.game.position, side, rootMoves, engine.bookChoice)) {
      // Reports after the move, and a search stopped before its first root
      // move, show the book's move at the head of the line.
      w.pvTable[1][1] = engine.bookChoice.move;
      readSearchResult(w, engine.game.position, side, result);
      return true;
    }
  }
  w.pos = engine.game.position;
  w.table = &engine.table;
  result = think(w, side);
  return false;
}
