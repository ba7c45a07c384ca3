#pragma once
#include "board/board.h"
#include "board/movegen.h"

// The legal move of side at ply with the squares and promotion of move.
bool findLegalMove(Position& pos, Move move, int ply, int side, ScoredMove& legal);

// The moves to a mate that score announces, from the side to move: positive
// when it mates, negative when it is mated, 0 for a score that is no mate.
// A line that ends in the mate counts its own plies (rounded up to whole
// moves); a line that stops short of it (a table hit ends it) counts the
// fewest plies that can still end with the mate: one more than it shows, and
// no fewer than the score keeps (a mate read from the table loses a point a ply).
int mateDistanceInMoves(int score, int lineLength, bool lineMates);
