#pragma once
// The token loop run in-process on a text, in a scratch directory (it writes
// the game log), from the initial position with the settings of start-up.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "startup/startup.h"
#include "scratch_dir.h"
#include "search/tt.h"
#include "test_support.h"

// A transposition table of width 1 for the searches of a test, created once
// (its size lines are not printed).
inline void ensureTranspositionTable() {
  if (engine.table.whiteEntries) return;
  StreamCapture quiet(1);
  ASSERT_TRUE(createTranspositionTable(engine.table, 1));
}

class InProcessSession : public ::testing::Test {
 protected:
  void SetUp() override {
    setInitialPosition();
    resetEngineState();
    ensureTranspositionTable();
  }
  void TearDown() override { resetEngineState(); }

  // Standard output of the session.
  std::string run(const std::string& text) {
    StreamCapture out(1);
    inputUseText(text.data(), (int)text.size());
    runTokenLoop();
    inputUseText("", 0);
    return out.finish();
  }

  ScratchDir dir;
};
