#pragma once
#include <cstddef>

// Loads a FEN placement field, a blank and the side letter from a file.
// The game changes only when the whole file reads well; side receives
// 1 for White, 0 for Black.
bool loadPosition(const char* fileName, int& side);
// The same reading from a text in memory.
bool loadPositionText(const char* text, size_t length, int& side);
