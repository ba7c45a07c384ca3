#pragma once
#include "board/board.h"

// Appends to list (never clears it) in the program's fixed order.
void generateCaptures(const Position& pos, int ply, int side, MoveList& list);
void generateQuietMoves(const Position& pos, int ply, int side, MoveList& list);
// Drops every move after which side's king is attacked; keeps the order.
void removeIllegalMoves(Position& pos, MoveList& list, int ply, int side);
// The legal moves of side at ply, in generated order; the list is cleared first.
void generateLegalMoves(Position& pos, int ply, int side, MoveList& list);
