// The search's fingerprint: the bench's depth, score, nodes and variation of
// every position, and its node total, must not move when code moves. The
// reference is tests/data/bench-d6.txt; both builds must print it.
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

BlackBoxResult runBench(const char* depth) {
  BlackBoxOptions options;
  options.timeoutSeconds = 600;
  return runInFreshDir(ZERDO_BENCH_BINARY, {depth}, "", {}, options);
}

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

}  // namespace
