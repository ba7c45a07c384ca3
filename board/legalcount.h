#pragma once
#include "board/board.h"

// Number of legal moves of side at ply: exactly as many as generateCaptures
// and generateQuietMoves followed by removeIllegalMoves would leave, counted
// from the attack tables (pins, checks and the squares round the king)
// without making the moves, except for the rare en-passant capture.
int countLegalMoves(Position& pos, int ply, int side);
