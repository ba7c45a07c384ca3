// Set-up from a full FEN record: the clocks, the rights and the en-passant
// target are read; a malformed or impossible record changes nothing.
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "test_support.h"

namespace {

bool boardsEqual(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof(Position)) == 0; }

TEST(FenTest, ClocksRightsAndTargetAreRead) {
  ensureEngineReady();
  int side = 1, fullMoves = 0;
  const char* error = "";
  ASSERT_TRUE(setUpFen(board, "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 37 61", side, error, &fullMoves)) << error;
  EXPECT_EQ(side, 1);
  EXPECT_EQ(fullMoves, 61);
  EXPECT_EQ(board.halfmoveClock, 37);
  EXPECT_EQ(board.gamePly, 0);
  EXPECT_EQ(board.castleFlags, 2 | 4);  // White keeps O-O, Black keeps O-O-O
  EXPECT_EQ(board.blackEpSquare[1], squareOf(3, 6));
}

TEST(FenTest, RightsWithoutKingOrRookAtHomeAreDropped) {
  setPosition("4k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1");
  EXPECT_EQ(board.castleFlags, 15);
  setPosition("r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1");
  EXPECT_EQ(board.castleFlags, 2 | 4);
}

TEST(FenTest, HalfMoveClockFeedsTheFiftyMoveRule) {
  setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 100 80");
  EXPECT_EQ(board.halfmoveClock, 100);
}

TEST(FenTest, RefusedRecordsLeaveTheBoardAsItWas) {
  const char* refused[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0",          // five fields
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",      // seven
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",       // negative clock
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",        // move 0
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99999999999",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",         // 63 squares
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1",        // no white king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq - 0 1",        // two
      "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // nine pawns
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                                   // pawn on the last rank
      "4k3/8/8/8/8/8/8/4K2p b - - 0 1",                                   // on the first
      "4k3/8/8/3p4/8/8/8/4K3 w - e6 0 1",                                 // no pawn passed e6
      "4k3/8/8/4p3/8/8/8/4K3 w - e3 0 1",                                 // wrong rank for White
      "4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1",                               // its origin is taken
      "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                                   // Black, not to move, in check
  };
  setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9");
  ScoredMove move = {makeMoveWord(squareOf(0, 1), squareOf(0, 2), ROOK), 0};
  makeMove(board, 1, move, WHITE);  // some history too
  Position before = board;
  for (const char* fen : refused) {
    int side = 0;
    const char* error = "";
    bool ok = setUpFen(board, fen, side, error);
    EXPECT_FALSE(ok) << fen;
    EXPECT_STRNE(error, "") << fen;
    EXPECT_EQ(side, 0) << fen;
    EXPECT_TRUE(boardsEqual(board, before)) << fen;
  }
}

}  // namespace
