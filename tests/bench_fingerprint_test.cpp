// The searches' fingerprints: the bench's depth, score, nodes and variation of
// every position, and its node total, must not move when code moves. The
// references are tests/data/bench-d6.txt (classic) and
// tests/data/tournament-bench-d9.txt; both builds must print them.
#include "blackbox_support.h"

namespace {

// The bench's lines without the table's size, the time and the speed.
std::string searchLines(const std::string& out) {
  std::string kept;
  for (const std::string& line : splitLines(out)) {
    if (line.find(" depth ") != std::string::npos || line.rfind("nodes ", 0) == 0) kept += line + "\n";
  }
  return kept;
}

// A bench program run with args, given the time a sanitizer build needs.
BlackBoxResult runBenchOf(const char* binary, const std::vector<std::string>& args) {
  BlackBoxOptions options;
  options.timeoutSeconds = 600;
  return runInFreshDir(binary, args, "", {}, options);
}

BlackBoxResult runBench(const char* depth) { return runBenchOf(ZERDO_BENCH_BINARY, {depth}); }

TEST(BenchFingerprint, DepthSixLinesMatchTheReference) {
  std::string expected;
  ASSERT_TRUE(blackbox::readWholeFile(ZERDO_SOURCE_DIR "/tests/data/bench-d6.txt", expected));
  BlackBoxResult r = runBench("6");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(searchLines(r.out), expected);
}

// About 6 s in the 64-bit build, 9 s in the 32-bit one, 18 s under the sanitizers.
TEST(BenchFingerprint, DepthEightNodeTotal) {
  BlackBoxResult r = runBench("8");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(searchLines(r.out));
  ASSERT_FALSE(lines.empty()) << r.describe();
  EXPECT_EQ(lines.back(), "nodes 94362320");
}

// The tournament search's bench: at a fixed depth the same tree, move for
// move, whatever is done to make it faster (tests/data/tournament-bench-d9.txt).
BlackBoxResult runTournamentBench(const char* depth) {
  return runBenchOf(ZERDO_BENCH_BINARY, {"--tournament", depth});
}

TEST(TournamentFingerprint, BenchAtDepthNineMatchesTheReference) {
  std::string expected;
  ASSERT_TRUE(blackbox::readWholeFile(ZERDO_SOURCE_DIR "/tests/data/tournament-bench-d9.txt", expected));
  BlackBoxResult r = runTournamentBench("9");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(searchLines(r.out), expected);
}

TEST(TournamentFingerprint, BenchAtDepthTwelveNodeTotal) {
  BlackBoxResult r = runTournamentBench("12");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(searchLines(r.out));
  ASSERT_FALSE(lines.empty()) << r.describe();
  EXPECT_EQ(lines.back(), "nodes 2528098");
}

// "zerdo bench", as engine testing tools run it, follows the search UCI plays
// by default: the tournament search's total, pinned here at its default
// depth (12). "zerdo bench classic" is the classic fingerprint; a bad depth
// or word is refused.
TEST(BenchFingerprint, TheEngineBenchFollowsTheDefaultSearch) {
  struct Case {
    std::vector<std::string> args;
    std::string lastLineStart;
  } cases[] = {
      {{"bench"}, "2528098 nodes "},
      {{"bench", "classic", "6"}, "6686058 nodes "},
  };
  for (const Case& c : cases) {
    BlackBoxResult r = runBenchOf(ZERDO_BINARY, c.args);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = splitLines(r.out);
    ASSERT_FALSE(lines.empty()) << r.describe();
    EXPECT_EQ(lines.back().rfind(c.lastLineStart, 0), 0u) << lines.back();
    EXPECT_EQ(lines.back().substr(lines.back().size() - 4), " nps") << lines.back();
  }
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"bench", "0"}, {"bench", "classic", "59"}, {"bench", "x"}, {"bench", "6", "classic"}}) {
    BlackBoxResult r = runBenchOf(ZERDO_BINARY, args);
    EXPECT_TRUE(r.exitedWith(2)) << r.describe();
    EXPECT_EQ(r.err, "usage: zerdo bench [classic] [DEPTH], DEPTH from 1 to 58\n");
  }
}

}  // namespace
