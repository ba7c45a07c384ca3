#pragma once
// Shared helpers of the unit tests: one-time set-up of the engine's tables
// and positions from FEN.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine/engine.h"
#include "notation/fen.h"
#include "startup/startup.h"

// The search the unit tests drive, and the position it searches, on which
// the tests set up their positions.
inline SearchWorker& worker = engine.search;
inline Position& board = engine.search.pos;

// Tables and generated keys, without reading any file of the working
// directory, and the initial position.
inline void ensureEngineReady() {
  static bool ready = false;
  if (!ready) {
    initBoard();
    engine.search.table = &engine.table;
    resetBoard(board);
    computeDerivedState(board);
    ready = true;
  }
}

// Sets up the position of a full FEN and returns the side to move.
inline int setPosition(const std::string& fen) {
  ensureEngineReady();
  int side = 1;
  const char* error = "";
  bool ok = setUpFen(board, fen.c_str(), side, error);
  EXPECT_TRUE(ok) << fen << ": " << error;
  return side;
}

inline void setInitialPosition() {
  ensureEngineReady();
  resetBoard(board);
  computeDerivedState(board);
}
