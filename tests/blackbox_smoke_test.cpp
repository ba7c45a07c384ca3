// The black-box harness itself, on small system programs, and on the perft tool.
#include <csignal>

#include "blackbox_support.h"

namespace {

// Handed over as a single argument, spaces included, since no shell splits it.
const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(BlackBoxHarness, FeedsBinaryInputAndEndsIt) {
  // The length is given because the text holds a NUL byte, at which a plain C string would end.
  std::string input("a\0b\xff\n", 5);
  input += std::string(200000, 'x');  // more than a pipe holds
  // cat writes while it still reads, so both pipes can fill up. The harness must feed and drain in
  // turn, or the two sides would wait for each other.
  BlackBoxResult r = runInFreshDir("/bin/cat", {}, input);
  EXPECT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(r.out == input);
  EXPECT_EQ(r.err, "");
}

TEST(BlackBoxHarness, RunsInItsDirectoryAndReturnsItsFiles) {
  std::string content("k\0ey", 4);
  BlackBoxResult r = runInFreshDir("/bin/sh", {"-c", "cat in.bin > out.bin; printf log >> game.001; pwd"}, "",
                                   {{"in.bin", content}});
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(r.files["out.bin"] == content);
  EXPECT_EQ(r.files["game.001"], "log");
  // Only the prefix is looked for, as the base folder depends on the environment and the suffix is
  // random.
  EXPECT_NE(r.out.find("zerdo-blackbox-"), std::string::npos) << r.out;
}

TEST(BlackBoxHarness, ReportsExitStatusSignalAndStartFailure) {
  BlackBoxResult status = runInFreshDir("/bin/sh", {"-c", "echo oops >&2; exit 3"}, "");
  EXPECT_TRUE(status.exitedWith(3)) << status.describe();
  EXPECT_EQ(status.err, "oops\n");

  // $$ is the shell's own process id, so the shell itself dies by the signal and has no exit
  // status.
  BlackBoxResult killed = runInFreshDir("/bin/sh", {"-c", "kill -SEGV $$"}, "");
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGSEGV) << killed.describe();

  // A failed exec comes back through a separate pipe, so it is not mistaken for a program that ran
  // and returned an error status.
  BlackBoxResult missing = runInFreshDir("/nonexistent/program", {}, "");
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.startError.find("/nonexistent/program"), std::string::npos);
}

TEST(BlackBoxHarness, WatchdogKillsAHungProgram) {
  BlackBoxOptions options;
  options.timeoutSeconds = 0.3;
  BlackBoxResult r = runInFreshDir("/bin/sleep", {"60"}, "", {}, options);
  EXPECT_TRUE(r.timedOut);
  EXPECT_FALSE(r.exitedWith(0));
}

TEST(BlackBoxHarness, TalksToARunningProgram) {
  BlackBoxDir dir;
  BlackBoxProcess cat;
  ASSERT_TRUE(cat.start(dir, "/bin/cat", {}));
  cat.send("first\n");
  // Seeing the echo before sending more proves that output arrives while standard input is still
  // open.
  ASSERT_TRUE(cat.waitForOutput("first\n"));
  cat.send("second\n");
  // finish writes the queued second line before it closes the input, and that end of input makes
  // cat exit.
  BlackBoxResult r = cat.finish(dir);
  EXPECT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(r.out, "first\nsecond\n");

  BlackBoxProcess sleeper;
  ASSERT_TRUE(sleeper.start(dir, "/bin/sleep", {"60"}));
  // start returns only after the exec has succeeded, so the signal reaches sleep itself and not
  // the child still being set up.
  sleeper.sendSignal(SIGTERM);
  BlackBoxResult ended = sleeper.finish(dir);
  EXPECT_EQ(ended.signal, SIGTERM) << ended.describe();
}

TEST(BlackBoxHarness, ReadOnlyDirectoryRefusesWrites) {
  BlackBoxDir dir;
  // Written before makeReadOnly, which takes away write permission from the files already there.
  dir.write("kept.txt", "old");
  std::string why;
  if (!dir.makeReadOnly(&why)) GTEST_SKIP() << why;
  // The semicolons let the shell go on after a refused redirection, so the last cat still prints
  // the file; the complaints go to standard error.
  BlackBoxResult r = runProgram(dir, "/bin/sh", {"-c", "echo new > new.txt; echo more >> kept.txt; cat kept.txt"}, "");
  ASSERT_TRUE(r.started) << r.describe();
  EXPECT_EQ(r.out, "old");
  EXPECT_FALSE(dir.exists("new.txt"));
  EXPECT_EQ(dir.read("kept.txt"), "old");
}

#ifdef ZERDO_PERFT_BINARY
TEST(PerftTool, RefusesBadArgumentsWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"2"},
      {"two", kStart},
      {"0", kStart},
      {"-1", kStart},
      {"2", "not a position"},
      {"2", kStart, "extra"},
  };
  for (const auto& args : cases) {
    BlackBoxResult r = runInFreshDir(ZERDO_PERFT_BINARY, args, "");
    std::string shown;
    for (const std::string& a : args) shown += " [" + a + "]";
    EXPECT_TRUE(r.exitedWith(2)) << shown << "\n" << r.describe();
    EXPECT_NE(r.err, "") << shown;
  }
}

TEST(PerftTool, CountsAndDividesTheStartPosition) {
  BlackBoxResult total = runInFreshDir(ZERDO_PERFT_BINARY, {"2", kStart}, "");
  ASSERT_TRUE(total.exitedWith(0)) << total.describe();
  // 20 first moves with 20 replies each.
  EXPECT_EQ(lastLine(total.out), "400");

  BlackBoxResult divided = runInFreshDir(ZERDO_PERFT_BINARY, {"--divide", "2", kStart}, "");
  ASSERT_TRUE(divided.exitedWith(0)) << divided.describe();
  std::vector<std::string> lines = splitLines(divided.out);
  // One line for each of the 20 first moves, then the total, which the loop below leaves out of
  // its sum.
  ASSERT_EQ(lines.size(), 21u) << divided.out;
  EXPECT_EQ(lines.back(), "400");
  long sum = 0;
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    const std::string& line = lines[i];
    // A move such as g1f3 takes four characters, so the colon is at 4 and the count starts at 6.
    ASSERT_EQ(line.find(": "), 4u) << line;
    sum += std::stol(line.substr(6));
  }
  EXPECT_EQ(sum, 400);
  EXPECT_NE(divided.out.find("g1f3: 20\n"), std::string::npos) << divided.out;
}
#endif

}  // namespace
