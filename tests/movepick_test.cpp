// Staged move picker: the order of its stages, the choice among captures,
// stored moves that cannot be played, and the killer slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "notation/output.h"
#include "search/movepick.h"
#include "search/worker.h"
#include "test_support.h"

namespace {

const int PLY = 2;

int sq(const char* name) { return squareOf(name[0] - 'a', name[1] - '0'); }

std::string text(Move m) {
  char t[8];
  moveToText({m, 0}, t);
  return t;
}

// The pseudo-legal move from-to of the side to move, as the generators make it.
ScoredMove generated(int side, const char* from, const char* to) {
  MoveList list;
  list.count = 0;
  generateCaptures(board, PLY, side, list);
  generateQuietMoves(board, PLY, side, list);
  for (int i = 0; i < list.count; i++)
    if (moveFrom(list.moves[i].move) == sq(from) && moveTo(list.moves[i].move) == sq(to))
      return {list.moves[i].move, 0};
  ADD_FAILURE() << "no move " << from << to;
  return {0, 0};
}

struct Handed {
  std::string move;
  int stage;  // worker.pickStage after the call: tells which stage handed the move out
};

std::vector<Handed> drain(int side) {
  std::vector<Handed> out;
  worker.pickStage[PLY] = StageHashMove;
  for (int calls = 0; worker.pickStage[PLY] != StageDone && calls < 1000; calls++) {
    if (!nextMove(worker, PLY, side)) continue;
    const MoveList& list = worker.moveLists[PLY];
    out.push_back({text(list.moves[list.current].move), worker.pickStage[PLY]});
  }
  EXPECT_EQ(worker.pickStage[PLY], StageDone);
  return out;
}

std::string describe(const std::vector<Handed>& moves) {
  std::string s;
  for (const Handed& h : moves) s += h.move + "@" + std::to_string(h.stage) + " ";
  return s;
}

// White to move; captures by value difference: exd5 800, Nxd5 580, Nxb5 180,
// Qxd5 0, Rxa7 -400.
const char* const CAPTURES = "6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1";

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    side = setPosition(CAPTURES);
    saved = worker.pvTable[1][PLY];
    worker.pvTable[1][PLY] = {0, 0};
  }
  void TearDown() override {
    worker.pvTable[1][PLY] = saved;
    setInitialPosition();
  }
  int side = 1;
  ScoredMove saved;
};

TEST_F(PickerTest, StagesInOrderWithRepeatsInTheFullList) {
  worker.hashMoves[PLY] = generated(side, "a1", "b1");
  worker.pvTable[1][PLY] = generated(side, "g1", "h1");
  worker.killers[PLY][0] = generated(side, "c3", "a4");
  worker.killers[PLY][1] = generated(side, "e4", "e5");

  std::vector<Handed> expected = {
      {"a1b1", StagePvMove},          {"g1h1", StageGenerateCaptures},
      {"e4d5", StageWinningCaptures}, {"c3d5", StageWinningCaptures},
      {"c3b5", StageWinningCaptures}, {"d1d5", StageWinningCaptures},
      {"c3a4", StageKiller2},         {"e4e5", StageGenerateAll},
  };
  // Then everything in generation order, except the captures that gained material.
  MoveList all;
  all.count = 0;
  generateCaptures(board, PLY, side, all);
  generateQuietMoves(board, PLY, side, all);
  for (int i = 0; i < all.count; i++) {
    Move m = all.moves[i].move;
    if (moveCaptured(m) && captureScore(m) > 0) continue;
    expected.push_back({text(m), StageRemaining});
  }
  std::vector<Handed> got = drain(side);
  EXPECT_EQ(describe(got), describe(expected));
  // The equal trade and the losing capture both come in the full list.
  int queenTrades = 0, rookTakes = 0;
  for (const Handed& h : got) {
    queenTrades += h.move == "d1d5";
    rookTakes += h.move == "a1a7";
  }
  EXPECT_EQ(queenTrades, 2);
  EXPECT_EQ(rookTakes, 1);
  EXPECT_FALSE(nextMove(worker, PLY, side));
  EXPECT_EQ(worker.pickStage[PLY], StageDone);
}

TEST_F(PickerTest, UnplayableStoredMoveIsSkippedAndTheOthersStillCome) {
  const ScoredMove unplayable[] = {
      {0, 0},                                                // empty slot
      {makeMoveWord(sq("b1"), sq("c3"), KNIGHT), 0},         // no knight on b1
      {makeMoveWord(sq("d1"), sq("d7"), QUEEN), 0},          // path blocked by d5
      {makeMoveWord(sq("e4"), sq("d5"), PAWN, QUEEN), 0},    // pawn captures never pass
      {makeMoveWord(sq("c3"), sq("d5"), KNIGHT, ROOK), 0},   // d5 holds a queen, not a rook
      {makeMoveWord(sq("d5"), sq("d1"), QUEEN, QUEEN), 0},   // the opponent's queen
  };
  const char* const good[4] = {"a1b1", "g1h1", "c3a4", "e4e5"};
  const int stageAfter[4] = {StagePvMove, StageGenerateCaptures, StageKiller2, StageGenerateAll};
  for (const ScoredMove& bad : unplayable)
    for (int slot = 0; slot < 4; slot++) {
      ScoredMove moves[4];
      for (int i = 0; i < 4; i++)
        moves[i] = i == slot ? bad : generated(side, std::string(good[i]).substr(0, 2).c_str(),
                                                std::string(good[i]).substr(2, 2).c_str());
      worker.hashMoves[PLY] = moves[0];
      worker.pvTable[1][PLY] = moves[1];
      worker.killers[PLY][0] = moves[2];
      worker.killers[PLY][1] = moves[3];
      std::vector<Handed> stored, expected;
      for (const Handed& h : drain(side))
        if (h.stage != StageWinningCaptures && h.stage != StageRemaining) stored.push_back(h);
      for (int i = 0; i < 4; i++)
        if (i != slot) expected.push_back({good[i], stageAfter[i]});
      EXPECT_EQ(describe(stored), describe(expected)) << text(bad.move) << " in slot " << slot;
    }
}

// The capture stage on a list filled by hand, as the quiescence search fills it.
std::vector<int> handOutCaptures(const std::vector<int>& scores, int& stageAfter) {
  MoveList& list = worker.moveLists[PLY];
  list.count = (int)scores.size();
  list.current = -1;
  for (size_t i = 0; i < scores.size(); i++) list.moves[i] = {(Move)(i + 1), scores[i]};
  worker.pickStage[PLY] = StageWinningCaptures;
  std::vector<int> order;
  while (nextMove(worker, PLY, 1)) order.push_back((int)list.moves[list.current].move - 1);
  stageAfter = worker.pickStage[PLY];
  return order;
}

TEST(PickerCaptures, BestFirstAndFirstAmongEquals) {
  ensureEngineReady();
  struct Case { std::vector<int> scores; std::vector<int> order; };
  const Case cases[] = {
      {{5, 5, 7}, {2, 1, 0}},  // A 5, B 5, C 7: C, then B (moved first by the swap), then A
      {{3, 3, 3}, {0, 1, 2}},
      {{0, -1, 9, 0}, {2, 0, 3}},  // negatives stay behind
      {{-5, -1}, {}},
      {{}, {}},
      {{1, 2, 3, 4}, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    int stage = 0;
    EXPECT_EQ(handOutCaptures(c.scores, stage), c.order);
    EXPECT_EQ(stage, StageKiller1);
  }
}

TEST(PickerCaptures, EmptyCaptureListGoesStraightToTheKillers) {
  setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  worker.moveLists[PLY].count = 7;
  worker.pickStage[PLY] = StageGenerateCaptures;
  EXPECT_FALSE(nextMove(worker, PLY, 1));
  EXPECT_EQ(worker.pickStage[PLY], StageKiller1);
  EXPECT_EQ(worker.moveLists[PLY].count, 0);
  setInitialPosition();
}

TEST(Killers, NewKillerReplacesTheLessSuccessfulSlot) {
  ensureEngineReady();
  struct Case { int hits1; int hits2; int replaced; };
  const Case cases[] = {{3, 1, 1}, {2, 2, 0}, {0, 0, 0}, {0, 5, 0}, {1, 0, 1}};
  const Move old1 = 111, old2 = 222, fresh = 333;
  for (const Case& c : cases) {
    worker.killers[7][0] = {old1, c.hits1};
    worker.killers[7][1] = {old2, c.hits2};
    storeKiller(worker, {fresh, 77}, 7);
    const ScoredMove& kept = worker.killers[7][1 - c.replaced];
    const ScoredMove& put = worker.killers[7][c.replaced];
    EXPECT_EQ(put.move, fresh) << c.hits1 << "/" << c.hits2;
    EXPECT_EQ(put.score, 0);
    EXPECT_EQ(kept.move, c.replaced ? old1 : old2);
    EXPECT_EQ(kept.score, c.replaced ? c.hits1 : c.hits2);
  }
  worker.killers[7][0] = worker.killers[7][1] = {0, 0};
}

}  // namespace
