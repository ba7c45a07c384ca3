// The legal part of the search's best line, as the UCI and protocol-2 front
// ends show it: cut at the first stale or illegal entry, checkmate seen at its
// end, the board and the table left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/variation.h"
#include "search/worker.h"
#include "test_support.h"

namespace {

Move coordinateMove(const std::string& text) {
  int from = squareOf(text[0] - 'a', text[1] - '0'), to = squareOf(text[2] - 'a', text[3] - '0');
  return makeMoveWord(from, to, 0);
}

// Puts the moves into worker.pvTable row 1 and returns the length of the legal line.
LegalVariation walk(const std::string& fen, const std::vector<std::string>& moves, int end) {
  int side = setPosition(fen);
  for (size_t i = 0; i < moves.size(); i++) worker.pvTable[1][i + 1] = {coordinateMove(moves[i]), 0};
  worker.pvEnd[1] = end;
  static Position before;
  before = board;
  static ScoredMove row[MAX_PLY];
  std::memcpy(row, worker.pvTable[1], sizeof row);
  LegalVariation line;
  legalBestLine(board, side, worker.pvTable[1], worker.pvEnd[1], line);
  EXPECT_EQ(std::memcmp(&before.squares, &board.squares, sizeof board.squares), 0);
  EXPECT_EQ(before.hashKey, board.hashKey);
  EXPECT_EQ(before.gamePly, board.gamePly);
  EXPECT_EQ(std::memcmp(row, worker.pvTable[1], sizeof row), 0) << "the table's row was touched";
  return line;
}

TEST(LegalVariation, CutAtTheFirstMoveThePositionReachedDoesNotAllow) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    std::vector<std::string> moves;
    int end;
    int length;
    bool mate;
  } cases[] = {
      {{"e2e4", "e7e5", "g1f3", "b8c6"}, 4, 4, false},
      {{"e2e4", "e7e5", "g1f3", "b8c6"}, 2, 2, false},           // the row's end counts
      {{"e2e4", "g8f6", "b1c3", "g8f6", "d2d4"}, 5, 3, false},  // the knight has left g8
      {{"e2e5"}, 1, 0, false},
      {{"f2f3", "e7e5", "g2g4", "d8h4"}, 4, 4, true},  // fool's mate
  };
  for (const Case& c : cases) {
    LegalVariation line = walk(start, c.moves, c.end);
    EXPECT_EQ(line.length, c.length) << c.moves[0] << " ... " << c.end;
    EXPECT_EQ(line.endsInMate, c.mate) << c.moves[0];
  }
}

// Two kings walking to and fro: a line as long as the row can hold stops where
// the deepest mate test still fits the per-ply arrays.
TEST(LegalVariation, LongestLineStaysWithinThePlyArrays) {
  std::vector<std::string> moves;
  const char* cycle[] = {"h1g1", "a8b8", "g1h1", "b8a8"};
  for (int i = 0; i < MAX_PLY - 1; i++) moves.push_back(cycle[i % 4]);
  LegalVariation line = walk("k7/8/8/8/8/8/8/7K w - - 0 1", moves, MAX_PLY - 1);
  EXPECT_EQ(line.length, MAX_SEARCH_PLY - 1);
  EXPECT_FALSE(line.endsInMate);
}

}  // namespace
