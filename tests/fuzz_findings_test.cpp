// Faults the token fuzzer found, each pinned by the smallest case that shows
// it. The sanitizer build turns a relapse into a report even where the
// plain build would read past a table without a visible effect.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "eval/evaluate.h"
#include "search/state.h"
#include "test_support.h"

namespace {

// Men on the board by square text ("Ke1"), capital letters White.
void placeMen(std::initializer_list<const char*> men) {
  ensureEngineReady();
  clearBoard();
  for (const char* man : men) {
    static const char letters[] = "PNBRQK";
    char letter = man[0];
    bool white = letter >= 'A' && letter <= 'Z';
    int type = (int)(std::strchr(letters, white ? letter : letter - 'a' + 'A') - letters) + 1;
    board.squares[squareOf(man[1] - 'a', man[2] - '0')] = (int8_t)(white ? type : -type);
  }
  computeDerivedState();
}

int evaluateMirrored() {
  int8_t mirrored[64];
  for (int s = 0; s < 64; s++) mirrored[s ^ 56] = (int8_t)-board.squares[s];
  clearBoard();
  std::memcpy(board.squares, mirrored, sizeof mirrored);
  computeDerivedState();
  return evaluate(1, 1, -INFINITE_SCORE, INFINITE_SCORE);
}

// Edit mode can put nine or ten pawns beside a bishop pair; the pair's
// bonus table ends at eight pawns.
TEST(FuzzFindings, BishopPairWithMoreThanEightPawns) {
  struct Case {
    std::initializer_list<const char*> men;
  } cases[] = {
      {{"Ke1", "Bc1", "Bf1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Pd3", "ke8"}},
      {{"Ke1", "Bc1", "Bf1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Pd3", "Pe3",
        "ke8", "bc8", "pa7"}},
  };
  for (const Case& c : cases) {
    placeMen(c.men);
    int score = evaluate(1, 1, -INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_EQ(score, -evaluateMirrored());
  }
}

}  // namespace
