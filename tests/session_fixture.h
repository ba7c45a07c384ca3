#pragma once
// The token loop run in-process on a text, in a scratch directory (it writes
// the game log), from the initial position with the settings of start-up.
#include <gtest/gtest.h>

#include <string>

#include "driver/engine.h"
#include "driver/input.h"
#include "driver/state.h"
#include "scratch_dir.h"
#include "search/tt.h"
#include "test_support.h"

class InProcessSession : public ::testing::Test {
 protected:
  void SetUp() override {
    setInitialPosition();
    resetDriverState();
    if (!transpositionTable.whiteEntries) {
      StreamCapture quiet(1);
      ASSERT_TRUE(createTranspositionTable(1));
    }
  }
  void TearDown() override { resetDriverState(); }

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
