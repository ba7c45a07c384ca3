// FEN records: the clocks, the fields that may be left out, and records
// that must be refused before they reach the board.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "notation/fen.h"
#include "test_support.h"

namespace {

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

TEST(FenClocks, TheHalfmoveClockIsReadAndTheClocksMayBeLeftOut) {
  struct Case {
    std::string fen;
    int halfmoveClock;
  } cases[] = {
      {std::string(kStart) + " w KQkq - 0 1", 0},
      {std::string(kStart) + " w KQkq - 37 60", 37},
      {std::string(kStart) + " b KQkq - 99", 99},
      {std::string(kStart) + " w KQkq -", 0},
      {std::string(kStart) + " w KQkq -   ", 0},
  };
  for (const Case& c : cases) {
    ensureEngineReady();
    int side = -1;
    const char* error = "";
    ASSERT_TRUE(setUpFen(c.fen.c_str(), side, error, true)) << c.fen << ": " << error;
    EXPECT_EQ(board.halfmoveClock, c.halfmoveClock) << c.fen;
    EXPECT_EQ(board.gamePly, 0) << c.fen;
  }
}

TEST(FenClocks, BadRecordsAreRefusedWithTheirReason) {
  struct Case {
    std::string fen;
    std::string error;
  } cases[] = {
      {std::string(kStart) + " w KQkq", "FEN must have six fields (the two clocks may be left out)"},
      {std::string(kStart) + " w KQkq - 0 1 extra", "FEN must have six fields (the two clocks may be left out)"},
      {std::string(kStart) + " w KQkq - x 1", "bad halfmove clock in FEN"},
      {std::string(kStart) + " w KQkq - -1 1", "bad halfmove clock in FEN"},
      {std::string(kStart) + " w KQkq - 1234567 1", "bad halfmove clock in FEN"},
      {std::string(kStart) + " w KQkq - 0 one", "bad move number in FEN"},
      // An en-passant target needs the pawn that has just made the double step.
      {std::string(kStart) + " w KQkq e6 0 1", "en-passant target without a pawn that has just made a double step"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1",
       "en-passant target without a pawn that has just made a double step"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
       "en-passant target without a pawn that has just made a double step"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "pawn on the first or last rank"},
  };
  for (const Case& c : cases) {
    ensureEngineReady();
    int side = -1;
    const char* error = "";
    EXPECT_FALSE(setUpFen(c.fen.c_str(), side, error, true)) << c.fen;
    EXPECT_EQ(std::string(error), c.error) << c.fen;
  }
}

TEST(FenClocks, WithoutTheOptionAllSixFieldsAreNeeded) {
  ensureEngineReady();
  int side = -1;
  const char* error = "";
  EXPECT_FALSE(setUpFen((std::string(kStart) + " w KQkq -").c_str(), side, error));
  EXPECT_STREQ(error, "FEN must have six fields");
  EXPECT_TRUE(setUpFen((std::string(kStart) + " w KQkq - 12 40").c_str(), side, error));
  EXPECT_EQ(board.halfmoveClock, 12);
}

TEST(FenClocks, ADoubleStepLeavesItsTargetForTheRoot) {
  ensureEngineReady();
  int side = -1;
  const char* error = "";
  ASSERT_TRUE(setUpFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", side, error)) << error;
  EXPECT_EQ(side, 0);
  EXPECT_EQ(board.whiteEpSquare[1], squareOf(4, 3));
}

}  // namespace
