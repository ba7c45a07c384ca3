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
// The legal moves of side at ply, in generated order.
void generateLegalMoves(Position& pos, int ply, int side, MoveList& list);
// The legal move of side at ply with the squares and promotion of move.
bool findLegalMove(Position& pos, Move move, int ply, int side, ScoredMove& legal);

// The moves to a mate that score announces, from the side to move: positive
// when it mates, negative when it is mated, 0 for a score that is no mate.
// A line that ends in the mate counts its own plies (rounded up to whole
// moves); a line that stops short of it (a table hit ends it) counts the
// fewest plies that can still end with the mate: one more than it shows, and
// no fewer than the score keeps (a mate read from the table loses a point a ply).
int mateDistanceInMoves(int score, int lineLength, bool lineMates);
