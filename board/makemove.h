#pragma once
#include "board/board.h"

void makeMove(int ply, ScoredMove m, int side);
void unmakeMove(int ply, ScoredMove m, int side);
