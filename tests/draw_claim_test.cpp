// The engine's "1/2-1/2" is a draw claim to the interface, which forfeits
// the game of a false one (xboard does). The engine claims only draws that
// the rules of chess grant; the search's wider draw rules stay as they are.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "startup/startup.h"
#include "scratch_dir.h"
#include "search/tt.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

using DrawClaim = InProcessSession;

int claims(const std::string& out) {
  int count = 0;
  for (size_t at = out.find("1/2-1/2"); at != std::string::npos; at = out.find("1/2-1/2", at + 1))
    count++;
  return count;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Moves in force mode: the last one is answered with the claim or with the
// empty line alone.
TEST_F(DrawClaim, RepetitionCountsOnlyPositionsWithTheSameCastlingRights) {
  const std::string rookOut = "g1h3\ng8h6\nh1g1\nh8g8\ng1h1\ng8h8\n";
  const std::string rookShuffle = "h1g1\nh8g8\ng1h1\ng8h8\n";
  struct Case {
    std::string moves;
    bool claimed;
  } cases[] = {
      // The men stand as after 1. Nh3 Nh6 for the third time, but the first
      // time both sides could still castle king-side.
      {rookOut + rookShuffle, false},
      // Rooks on g1 and g8 for the third time, always without the rights.
      {rookOut + rookShuffle + "h1g1\nh8g8\n", true},
      // Knights out and back twice: the rights never change.
      {"g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n", true},
  };
  for (const Case& c : cases) {
    setInitialPosition();
    resetEngineState();
    std::string out = run("xboard\nforce\n" + c.moves);
    std::string last = c.moves.substr(c.moves.size() - 5);
    EXPECT_EQ(claims(out), c.claimed ? 1 : 0) << c.moves << out;
    EXPECT_TRUE(endsWith(out, last + (c.claimed ? "1/2-1/2\n\n" : "\n"))) << c.moves << out;
  }
}

TEST_F(DrawClaim, MaterialOnlyWhereNeitherSideCanMate) {
  struct Case {
    const char* men;  // edit sub-commands: White men, "c", Black men
    bool claimed;
  } cases[] = {
      {"Ke2\nc\nKe6\n", true},
      {"Ke2\nBc3\nc\nKe6\n", true},
      {"Ke2\nc\nKe6\nNf1\n", true},
      {"Ke2\nBc3\nc\nKe6\nBf8\n", true},  // both bishops on dark squares
      {"Ke2\nBc3\nc\nKe6\nBe8\n", false},  // dark and light
      {"Ke2\nBc3\nc\nKe6\nNf1\n", false},
      {"Ke2\nNc3\nc\nKe6\nNf1\n", false},
      {"Ke2\nNc3\nNd3\nc\nKe6\nNf1\nNg1\n", false},
  };
  for (const Case& c : cases) {
    setInitialPosition();
    resetEngineState();
    std::string out = run(std::string("xboard\nforce\nedit\n#\n") + c.men + ".\ne2f2\n");
    EXPECT_EQ(claims(out), c.claimed ? 1 : 0) << c.men << out;
    EXPECT_TRUE(endsWith(out, c.claimed ? "e2f2\n1/2-1/2\n\n" : "e2f2\n\n")) << c.men << out;
  }
}

}  // namespace
