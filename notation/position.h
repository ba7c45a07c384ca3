#pragma once
#include <cstddef>

#include "board/board.h"

// Loads a FEN placement field, a blank and the side letter from a file.
// The game changes only when the whole file reads well; side receives
// 1 for White, 0 for Black.
bool loadPosition(Position& pos, const char* fileName, int& side);
// The same reading from a text in memory.
bool loadPositionText(Position& pos, const char* text, size_t length, int& side);
