#pragma once
#include "board/board.h"

// A search's best line (row: columns 1 to end of its table's row 1) as far
// as its moves are legal one after another from the root position pos. The
// row keeps entries of earlier searches beyond the line just found, so a
// line is shown up to its first move that the position reached does not
// allow. The moves are made on pos and taken back.
struct LegalVariation {
  int length;
  bool endsInMate;  // the side to move after the last move is checkmated
  ScoredMove moves[MAX_PLY];
};

void legalBestLine(Position& pos, int side, const ScoredMove* row, int end, LegalVariation& line);
