/*
 * Plays a move and takes it back, in strict last-in, first-out order.
 */
#pragma once
#include "board/board.h"

void makeMove(Position& pos, int ply, ScoredMove m, int side);
void unmakeMove(Position& pos, int ply, ScoredMove m, int side);
