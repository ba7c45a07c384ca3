#pragma once
// Shared helpers of the unit tests: one-time set-up of the engine's tables
// and positions from FEN.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "notation/fen.h"

// Tables and generated keys, without reading any file of the working directory.
inline void ensureEngineReady() {
  static bool ready = false;
  if (!ready) {
    initBoard();
    ready = true;
  }
}

// Sets up the position of a full FEN and returns the side to move.
inline int setPosition(const std::string& fen) {
  ensureEngineReady();
  int side = 1;
  const char* error = "";
  bool ok = setUpFen(fen.c_str(), side, error);
  EXPECT_TRUE(ok) << fen << ": " << error;
  return side;
}

inline void setInitialPosition() {
  ensureEngineReady();
  resetBoard();
  computeDerivedState();
}
