#pragma once
#include "board/board.h"

// Coordinate text (e2e4, e7e8q): squares and piece types only, no legality.
bool parseCoordinateMove(const Position& pos, const char* text, int ply, int side, ScoredMove& move);
// Algebraic text (Nf3, exd5, O-O-O, e8=Q) or coordinate text: the one legal
// move that fits, as the generator made it.
bool parseAlgebraicMove(Position& pos, const char* text, int ply, int side, ScoredMove& move);
