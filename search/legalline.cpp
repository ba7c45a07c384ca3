#include "search/legalline.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/worker.h"

void legalBestLine(Position& pos, int side, const ScoredMove* row, int end, LegalVariation& line) {
  MoveList list;
  line.length = 0;
  line.endsInMate = false;
  // Moves at ply p write the en-passant slots of ply p + 1, and the mate
  // test after the last move generates one ply further: the deepest test
  // stays in the arrays.
  int wanted = end;
  if (wanted > MAX_SEARCH_PLY - 1) wanted = MAX_SEARCH_PLY - 1;
  int mover = side;
  while (line.length < wanted) {
    int ply = line.length + 1;
    Move entry = row[ply].move;
    generateLegalMoves(pos, ply, mover, list);
    const ScoredMove* found = findSameMove(list, entry);
    if (!found) break;
    makeMove(pos, ply, *found, mover);
    line.moves[line.length++] = *found;
    mover = 1 - mover;
  }
  if (line.length > 0) {
    generateLegalMoves(pos, line.length + 1, mover, list);
    line.endsInMate = list.count == 0 && inCheck(pos, mover);
  }
  for (int i = line.length - 1; i >= 0; i--) {
    mover = 1 - mover;
    unmakeMove(pos, i + 1, line.moves[i], mover);
  }
}
