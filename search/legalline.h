#pragma once
#include "board/board.h"
#include "search/tt.h"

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

// The lines last shown to an interface, by position and side to move. Where
// a later search's line stops at a table entry, the line of the search that
// made the entry goes on from there, though the table may have lost it.
struct ShownLines {
  static const int SIZE = 4096;
  uint64_t keys[SIZE];
  Move moves[SIZE];
};

void forgetShownLines(ShownLines& shown);

// The line to show an interface at a depth: the moves of row (as in
// legalBestLine) that this search found, up to foundEnd, then, while it is
// shorter than depth, the table's exact results, the lines shown before and,
// while the line still follows the row, the row's older entries up to
// rowEnd, as long as each move is legal and no position comes twice. The
// line is remembered in shown; pos is left as it was.
void lineToShow(Position& pos, int side, const ScoredMove* row, int foundEnd, int rowEnd, int depth,
                const TranspositionTable& table, ShownLines& shown, LegalVariation& line);
