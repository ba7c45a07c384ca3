// Quiescence search: stand pat, the delta threshold, the exchange filter and
// the order of the captures it keeps, king captures and the deepest ply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/output.h"
#include "search/worker.h"
#include "search/search.h"
#include "test_support.h"

namespace {

const int PLY = 3;

std::string text(Move m) {
  char t[8];
  moveToText({m, 0}, t);
  return t;
}

int standPat(int side) {
  int v = evaluate(board, worker.pawnCache);
  return side ? v : -v;
}

// The captures the node kept, in the order it searched them.
std::vector<std::string> kept() {
  std::vector<std::string> moves;
  const MoveList& list = worker.moveLists[PLY];
  for (int i = 0; i < list.count; i++) moves.push_back(text(list.moves[i].move));
  return moves;
}

class QuiescenceTest : public ::testing::Test {
 protected:
  void TearDown() override { setInitialPosition(); }
};

TEST_F(QuiescenceTest, StandPatAtBetaReturnsItWithoutGenerating) {
  int side = setPosition("6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1");
  const int v = standPat(side);
  for (int beta : {v, v - 1, -500}) {
    worker.moveLists[PLY].count = 77;
    int evaluations = worker.evaluationCount;
    EXPECT_EQ(quiescence(worker, PLY, side, -32767, beta), v) << beta;
    EXPECT_EQ(worker.moveLists[PLY].count, 77) << beta;
    EXPECT_EQ(worker.evaluationCount - evaluations, 1);
  }
  worker.moveLists[PLY].count = 77;
  quiescence(worker, PLY, side, -32767, v + 1);
  EXPECT_NE(worker.moveLists[PLY].count, 77);
}

TEST_F(QuiescenceTest, StandPatOfExactly100CountsAs101) {
  int side = setPosition("K3k3/8/8/8/8/4P3/8/8 w - - 0 1");  // no capture anywhere
  ASSERT_EQ(standPat(side), 100);
  EXPECT_EQ(quiescence(worker, PLY, side, 99, 101), 101);   // reaches beta
  EXPECT_EQ(quiescence(worker, PLY, side, 100, 200), 101);  // raises alpha
  EXPECT_EQ(quiescence(worker, PLY, side, 150, 200), 150);  // fail hard below
}

// White to move, material +880. Captures and their filters:
//   bxc5  pawn takes knight, +220: kept on the difference
//   Rxa7  rook takes a free pawn: exchange +100, kept with that score
//   Nxd5  knight for knight, but the exchange on d5 ends at -400: kept with 0
//         only while the threshold is at most 0
//   Rxd5, Qxh7  losing exchanges: dropped
const char* const FILTER = "3r2k1/p6p/4p3/2nn4/1P6/2N5/7Q/R2R2K1 w - - 0 1";

TEST_F(QuiescenceTest, DeltaThresholdAndExchangeFilterChooseAndOrderTheCaptures) {
  int side = setPosition(FILTER);
  const int balance = board.whiteMaterial - board.blackMaterial;
  ASSERT_EQ(balance, 880);
  const int v = standPat(side);
  ASSERT_LE(v - 100 - balance, 0);  // the raised alpha leaves the threshold at most 0
  ASSERT_LT(v, 1030);               // every alpha below lies above the stand pat
  struct Case { int alpha; std::vector<std::string> kept; };
  const Case cases[] = {
      {-32767, {"b4c5", "a1a7", "c3d5"}},
      {1030, {"b4c5", "a1a7"}},  // threshold 50: the equal trade must pass the exchange test
      {1100, {"b4c5"}},          // threshold 120: a pawn is not worth it
      {1300, {"b4c5"}},          // threshold 320 = the knight's value
      {1301, {}},                // threshold 321
  };
  for (const Case& c : cases) {
    int result = quiescence(worker, PLY, side, c.alpha, 32767);
    EXPECT_EQ(kept(), c.kept) << "alpha " << c.alpha;
    if (c.kept.empty()) {
      EXPECT_EQ(result, c.alpha);
    }
  }
}

TEST_F(QuiescenceTest, ExchangeSortOrdersEqualScoresByItsSwaps) {
  struct Case { const char* fen; std::vector<std::string> order; };
  const Case cases[] = {
      // NxQ 580, then RxR 0 and QxQ 0: the equal trades keep their order
      {"6k1/r2q4/8/1q6/8/2N5/8/R2Q2K1 w - - 0 1", {"c3b5", "a1a7", "d1d7"}},
      // NxN 0, RxR 0, then exf5 220: the swap that brings the pawn first
      // sends the knight behind the rook
      {"6k1/r7/8/1n3n2/4P3/2N5/8/R5K1 w - - 0 1", {"e4f5", "a1a7", "c3b5"}},
      // NxN 0, RxQ 400 (h1), RxQ 400 (a1), gxf5 800: the swaps reverse the two rooks
      {"6k1/8/q6q/1n3q2/6P1/2N5/8/R5KR w - - 0 1", {"g4f5", "a1a6", "h1h6", "c3b5"}},
  };
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    ASSERT_LE(standPat(side) - 100 - (board.whiteMaterial - board.blackMaterial), 0);
    quiescence(worker, PLY, side, -32767, 32767);
    EXPECT_EQ(kept(), c.order) << c.fen;
  }
}

TEST_F(QuiescenceTest, CaptureOfTheKingReturnsBeta) {
  // Black's king stands in check; with White to move the last move was illegal.
  setPosition("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  int evaluations = worker.evaluationCount;
  EXPECT_EQ(quiescence(worker, PLY, 1, -100, 30000), 30000);
  EXPECT_EQ(worker.evaluationCount - evaluations, 1);
}

TEST_F(QuiescenceTest, CaptureThatExposesTheOwnKingIsNotSearched) {
  int side = setPosition("k3r3/8/8/3q4/8/4N3/8/4K3 w - - 0 1");  // Nxd5 leaves e1 to the rook
  const int v = standPat(side);
  int evaluations = worker.evaluationCount;
  EXPECT_EQ(quiescence(worker, PLY, side, -32767, 32767), v);
  EXPECT_EQ(worker.evaluationCount - evaluations, 1);
  EXPECT_EQ(kept(), std::vector<std::string>{"e3d5"});
}

TEST_F(QuiescenceTest, WinningCaptureBecomesTheLineOfThePly) {
  struct Case { const char* fen; const char* capture; };
  const Case cases[] = {
      {"4k3/8/8/8/3q4/5N2/PP6/4K3 w - - 0 1", "f3d4"},
      {"4k3/pp6/5n2/3Q4/8/8/8/4K3 b - - 0 1", "f6d5"},
  };
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    const int v = standPat(side);
    int result = quiescence(worker, PLY, side, -32767, 32767);
    EXPECT_GT(result, v + 500) << c.fen;
    EXPECT_EQ(text(worker.pvTable[PLY][PLY].move), c.capture);
    EXPECT_EQ(worker.pvEnd[PLY], PLY);  // the reply stood pat: a line of one move
  }
}

TEST_F(QuiescenceTest, DeepestPlyReturnsBetaWithoutCounting) {
  int side = setPosition("4k3/8/8/8/3q4/5N2/PP6/4K3 w - - 0 1");
  int nodes = worker.nodeCount, evaluations = worker.evaluationCount;
  EXPECT_EQ(quiescence(worker, 59, side, -5, 7), 7);
  EXPECT_EQ(worker.nodeCount, nodes);
  EXPECT_EQ(worker.evaluationCount, evaluations);
  quiescence(worker, 58, side, -5, 7);
  EXPECT_GT(worker.nodeCount, nodes);
}

}  // namespace
