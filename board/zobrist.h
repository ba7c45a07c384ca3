#pragma once
#include <cstdint>

// Keys by piece type - 1, colour (0 White, 1 Black) and square.
extern uint64_t zobrist[6][2][64];

// Additive lagged Fibonacci generator (lags 24 and 55) over a fixed seed table.
uint32_t random32();
uint64_t random64();

// Draws every key from random64, square by square, twelve kinds per square.
void generateKeys();

inline uint64_t pieceKey(int type, int colour, int square) {
  return zobrist[type - 1][colour][square];
}
