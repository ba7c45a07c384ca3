// Analysis through standard input: the search runs until input comes, "."
// asks for a status line and lets it go on, anything else ends it and is then
// read as a command; nothing is announced and the board keeps the user's moves.
#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

const Men kInitial = initialMen();

const char kStatusRe[] = "%d %d %d %d %v";

// The lines an analysis may print: progress, thinking (with its "("),
// fail high and low, and the status line.
bool isAnalysisLine(const std::string& line) {
  return matches(line, "stat01: %d %d %d %d %d") || matches(line, "%d %d %d %d (%v") ||
         matches(line, "%d %d %d %d (%m!") || matches(line, kFailLowRe) || matches(line, kStatusRe);
}

// Lines [from, to) are analysis lines; returns how many are status lines.
int checkAnalysisLines(const std::vector<std::string>& lines, size_t from, size_t to) {
  int status = 0;
  for (size_t i = from; i < to && i < lines.size(); i++) {
    EXPECT_TRUE(isAnalysisLine(lines[i])) << "line " << i << ": " << lines[i];
    status += matches(lines[i], kStatusRe);
  }
  return status;
}

// Input that arrives with the move is noticed by the search's first poll.
TEST(DriverAnalysis, InputArrivingWithTheMoveIsReadByTheSearch) {
  BlackBoxResult r = runZerdo("xboard\nanalyze\ne2e4\n.\nexit\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 13u) << r.out;
  EXPECT_EQ(lines[0], "");  // analyze
  EXPECT_EQ(lines[1], "e2e4");
  size_t exitReply = lines.size() - 11;  // then the dump, board's and quit's empty lines
  EXPECT_EQ(checkAnalysisLines(lines, 2, exitReply), 1) << r.out;
  EXPECT_EQ(lines[exitReply], "");
  std::string dump;
  for (size_t i = exitReply + 1; i < exitReply + 9; i++) dump += lines[i] + "\n";
  EXPECT_EQ(dump, boardDump(played(kInitial, "e2e4")));
  EXPECT_FALSE(contains(r.out, "move "));

  const std::string& log = r.files["game.001"];
  EXPECT_EQ(countOf(log, "Interrompu pour: .\n"), 1);
  EXPECT_TRUE(contains(log, "Interrompu pour: e\nAbort est a true\nentree: exit\nforce = 1\nExit.\nCommand: exit\n"))
      << log;
  EXPECT_FALSE(contains(log, "My move"));
  EXPECT_TRUE(contains(log, entries(quitEntries(played(kInitial, "e2e4")))));
}

// Each move sent in analysis is played and analysed; the next token stops it.
TEST(DriverAnalysis, MovesSentAreAnalysedInTurn) {
  BlackBoxResult r = runZerdo("xboard\nanalyze\ne2e4\ne7e5\nundo\nd7d5\nexit\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  std::vector<size_t> echoes;
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i] == "e2e4" || lines[i] == "e7e5" || lines[i] == "d7d5") echoes.push_back(i);
  ASSERT_EQ(echoes.size(), 3u) << r.out;
  EXPECT_EQ(lines[echoes[0]], "e2e4");
  EXPECT_EQ(lines[echoes[1]], "e7e5");
  EXPECT_EQ(lines[echoes[2]], "d7d5");
  checkAnalysisLines(lines, echoes[0] + 1, echoes[1]);
  checkAnalysisLines(lines, echoes[1] + 1, echoes[2]);  // undo analyses without a line of its own
  checkAnalysisLines(lines, echoes[2] + 1, lines.size() - 2);
  EXPECT_EQ(lines[lines.size() - 2], "");  // exit
  EXPECT_EQ(lines.back(), "");             // quit
  const std::string& log = r.files["game.001"];
  EXPECT_EQ(countOf(log, "\nAbort est a true\n"), 4) << log;
  EXPECT_FALSE(contains(log, "My move"));
  EXPECT_TRUE(contains(log, entries(quitEntries(playedAll(kInitial, {"e2e4", "d7d5"})))));
}

// "new" leaves analysis mode on but force mode off: the move is not echoed,
// it is analysed, and still nothing is played for the engine.
TEST(DriverAnalysis, NewKeepsAnalysisMode) {
  BlackBoxResult r = runZerdo("xboard\nanalyze\nnew\ne2e4\nexit\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 14u) << r.out;
  EXPECT_EQ(lines[0], "");  // analyze
  EXPECT_EQ(lines[1], "");  // new
  size_t exitReply = lines.size() - 11;
  EXPECT_GT(exitReply, 2u);
  EXPECT_EQ(checkAnalysisLines(lines, 2, exitReply), 0) << r.out;
  std::string dump;
  for (size_t i = exitReply + 1; i < exitReply + 9; i++) dump += lines[i] + "\n";
  EXPECT_EQ(dump, boardDump(played(kInitial, "e2e4")));
  EXPECT_FALSE(contains(r.files["game.001"], "My move"));
}

// "." before any search is a command of analysis mode: an empty line.
TEST(DriverAnalysis, DotWithoutASearchIsAnEmptyReply) {
  BlackBoxResult r = runZerdo("xboard\nanalyze\n.\nexit\n.\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out), "\n\n\nIllegal move (parsing): .\n\n");
  EXPECT_TRUE(contains(r.files["game.001"], "entree: .\nforce = 1\nCommand: .\n"));
}

// The end of input ends an analysis and the run.
TEST(DriverAnalysis, EndOfInputEndsTheAnalysis) {
  BlackBoxResult r = runZerdo("xboard\nanalyze\ne2e4\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1], "e2e4");
  checkAnalysisLines(lines, 2, lines.size());
  EXPECT_FALSE(contains(r.files["game.001"], "entree: quit"));
}

// Typed while the analysis runs: "." gets a status line and the search goes
// on; "exit" ends it and leaves analysis mode.
TEST(DriverAnalysis, InputTypedDuringTheSearch) {
  BlackBoxDir dir;
  BlackBoxProcess engine;
  ASSERT_TRUE(engine.start(dir, ZERDO_BINARY, {"-h", "1"}));
  engine.send("xboard\nanalyze\ne2e4\n");
  ASSERT_TRUE(engine.waitForOutput("stat01: ")) << engine.out();
  size_t sent = engine.out().size();
  engine.send(".\n");
  // Wait for the status line, then for more search after it.
  size_t statusEnd = std::string::npos;
  for (size_t at = sent; statusEnd == std::string::npos && engine.waitForOutput("\n", at);) {
    size_t end = engine.out().find('\n', at);
    size_t begin = engine.out().rfind('\n', end - 1);
    begin = begin == std::string::npos || begin < sent ? sent : begin + 1;
    if (begin < end && matches(engine.out().substr(begin, end - begin), kStatusRe)) statusEnd = end;
    at = end + 1;
  }
  ASSERT_NE(statusEnd, std::string::npos) << engine.out();
  ASSERT_TRUE(engine.waitForOutput("stat01: ", statusEnd)) << "the search did not go on";
  engine.send("exit\nboard\nquit\n");
  BlackBoxResult r = engine.finish(dir);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string tail = "\n" + boardDump(played(kInitial, "e2e4")) + "\n\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  const std::string& log = r.files["game.001"];
  EXPECT_EQ(countOf(log, "Interrompu pour: .\n"), 1);
  EXPECT_TRUE(contains(log, "Interrompu pour: e\nAbort est a true\nentree: exit\n")) << log;
}

}  // namespace
