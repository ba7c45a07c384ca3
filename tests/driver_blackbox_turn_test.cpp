// The engine's turn through standard input: its report lines in both modes,
// the statistics in the log, the announced move (promotions included),
// "undo" outside force mode and a move from the opening book.
#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

const Men kInitial = initialMen();

// Runs input and, once the engine has announced a move, ends the run with
// "quit": the search stops on its own clock, not on waiting input.
BlackBoxResult runUntilMove(BlackBoxDir& dir, const std::string& input) {
  BlackBoxProcess engine;
  if (!engine.start(dir, ZERDO_BINARY, {"-h", "1"})) return engine.finish(dir);
  engine.send(input);
  if (engine.waitForOutput("move ")) engine.waitForOutput("\n", engine.out().find("move "));
  engine.send("quit\n");
  return engine.finish(dir);
}

// The entries from the user's move to the end of the engine's turn.
std::string turnLogPattern(const std::string& userEntry, const Men& searched, const XboardReply& reply) {
  return literal(userEntry + "\n" + loggedBoard(searched) + "\n") + "%*" +
         literal("\nMove - " + std::to_string(reply.depth) + " " + std::to_string(reply.score) + " ") + "%d " +
         literal(std::to_string(reply.nodes) + " " + reply.pv + "\n") +
         "\n\nTransposition hits: %d, collisions: %d\n\nRefutation: %d\n\nnps: %dk\neps: %dk\n" +
         literal("My move: " + reply.move + "\n") + "pvsresearch: %d\n\n";
}

TEST(DriverTurn, NewThenAMoveIsAnsweredWithReportWhisperAndMove) {
  BlackBoxDir dir;
  BlackBoxResult r = runUntilMove(dir, "xboard\nnew\ntime 100\ne2e4\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "");  // new
  EXPECT_EQ(lines[1], "");  // time
  XboardReply reply = readXboardReply(lines, 2);
  ASSERT_TRUE(reply.ok) << r.out;
  ASSERT_EQ(lines.size(), reply.next + 1) << r.out;
  EXPECT_EQ(lines.back(), "");  // quit

  Men afterUser = played(kInitial, "e2e4");
  const std::string& log = r.files["game.001"];
  size_t from = log.find("Blanc (1): e2e4\n");
  ASSERT_NE(from, std::string::npos) << log;
  std::string turn = log.substr(from, log.find("entree: quit") - from);
  EXPECT_TRUE(matches(turn, turnLogPattern("Blanc (1): e2e4", afterUser, reply))) << turn;
  EXPECT_FALSE(contains(log, "Interrompu pour")) << "stopped by input";
  EXPECT_TRUE(contains(log, entries(quitEntries(played(afterUser, reply.move)))));
}

// Blanks and a carriage return after the move on its line are no new input:
// the search is not cut short by them.
TEST(DriverTurn, TheRestOfTheMovesLineDoesNotStopTheSearch) {
  for (const char* end : {" \n", "\r\n", " \t \n\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    BlackBoxDir dir;
    BlackBoxResult r = runUntilMove(dir, std::string("xboard\nnew\ntime 100\ne2e4") + end);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    XboardReply reply = readXboardReply(splitLines(afterXboard(r.out)), 2);
    EXPECT_TRUE(reply.ok) << r.out;
    EXPECT_FALSE(contains(r.files["game.001"], "Interrompu pour")) << r.files["game.001"];
  }
}

// Without thinking output only the report line is shaped as a thinking
// line; without whisper the whisper line is gone.
TEST(DriverTurn, NopostAndNowhisperLeaveTheReportLine) {
  struct Case {
    std::string settings;
    bool post, whisper;
  };
  const Case cases[] = {
      {"nopost\n", false, true},
      {"nowhisper\n", true, false},
      {"nopost\nnowhisper\npost\ndowhisper\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    BlackBoxDir dir;
    BlackBoxResult r = runUntilMove(dir, "xboard\n" + c.settings + "time 100\ne2e4\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = splitLines(afterXboard(r.out));
    XboardReply reply = readXboardReply(lines, countOf(c.settings, "\n") + 1, c.whisper);
    ASSERT_TRUE(reply.ok) << r.out;
    int thinking = 0;
    for (const std::string& line : lines) thinking += matches(line, kThinkingRe);
    if (!c.post) {
      EXPECT_EQ(thinking, 1) << r.out;
    }
    EXPECT_EQ(contains(r.out, "tellics whisper"), c.whisper) << r.out;
  }
}

// "undo" outside force mode takes the engine's move back and lets it move again.
TEST(DriverTurn, UndoOutsideForceModeLetsTheEngineMoveAgain) {
  BlackBoxResult r = runZerdo("xboard\nnew\ne2e4\nundo\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  XboardReply first = readXboardReply(lines, 1);
  ASSERT_TRUE(first.ok) << r.out;
  XboardReply second = readXboardReply(lines, first.next);
  ASSERT_TRUE(second.ok) << r.out;
  std::string rest;
  for (size_t i = second.next; i < lines.size(); i++) rest += lines[i] + "\n";
  EXPECT_EQ(rest, boardDump(playedAll(kInitial, {"e2e4", second.move})) + "\n\n");
  const std::string& log = r.files["game.001"];
  EXPECT_EQ(countOf(log, "My move: "), 2);
  EXPECT_TRUE(contains(log, "entree: undo\nforce = 0\n" + loggedBoard(played(kInitial, "e2e4")) + "\n")) << log;
}

// The announced move carries the letter of an underpromotion; a queen
// promotion and the variation stay four characters.
TEST(DriverTurn, TheEngineAnnouncesItsPromotionPiece) {
  struct Case {
    const char* name;
    std::string placement, move;
    int promoted;
    bool mate;
  };
  const Case cases[] = {
      // c8=N is mate: the men round the king block every flight square.
      {"knight promotion mates", "rn6/kpP5/pp6/8/8/8/8/7K", "c7c8n", 2, true},
      {"queen promotion", "7k/P7/8/8/8/8/8/K7", "a7a8", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxResult r = runZerdo("xboard\n" + editInput(c.placement) + "go\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = splitLines(afterXboard(r.out));
    size_t start = editTokenCount(c.placement);
    ASSERT_GE(lines.size(), start + 2) << r.out;
    EXPECT_EQ(lines[start], "tellics set 1 Zerdo v2.2.3 QL");
    XboardReply reply = readXboardReply(lines, start + 2);
    ASSERT_TRUE(reply.ok) << r.out;
    EXPECT_EQ(reply.move, c.move);
    EXPECT_EQ(reply.pv.substr(0, 5), c.move.substr(0, 4) + " ");
    if (c.mate) {
      EXPECT_TRUE(contains(r.out, "\nMate\n"));
      EXPECT_GT(reply.score, 29949);
    }
    Men after = played(menOf(c.placement), c.move);
    EXPECT_EQ(after.sq[squareIndex(c.move.c_str() + 2)], c.promoted);
    std::string rest;
    for (size_t i = reply.next; i < lines.size(); i++) rest += lines[i] + "\n";
    EXPECT_EQ(rest, boardDump(after) + "\n\n");
    EXPECT_TRUE(contains(r.files["game.002"], "\nMy move: " + c.move + "\npvsresearch: ")) << r.files["game.002"];
    EXPECT_TRUE(contains(r.files["game.002"], "Move - " + std::to_string(reply.depth) + " "));
  }
}

TEST(DriverTurn, ConsoleModeReportsAndAnnouncesMyMove) {
  BlackBoxResult r = runZerdo(editInput("rn6/kpP5/pp6/8/8/8/8/7K") + "go\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string out = afterStartup(r.out);
  size_t report = out.rfind("\n\nd: ");
  ASSERT_NE(report, std::string::npos) << out;
  EXPECT_TRUE(matches(out.substr(report), "\n\nd: %d s:%_%f nps: %d c: c7c8 \n\nMy move c7c8n\nNoir (1): \n"))
      << out.substr(report);
  const std::string& log = r.files["game.002"];
  EXPECT_TRUE(matches(log, "%*\nd: %d s: %f nps: %d c: c7c8 \n\n\n\nTransposition hits: %*")) << log;
  EXPECT_TRUE(contains(log, "\nMy move: c7c8n\n"));
  EXPECT_FALSE(contains(r.out, "tellics whisper"));
}

// A book built by "createbook" and read by the next run: the engine's
// answer is the book line.
TEST(DriverTurn, ABookMoveIsReportedWithTheBookLine) {
  BlackBoxDir dir;
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n1.e4 e5\n";  // positions counted six times go into the book
  dir.write("games.txt", games);
  BlackBoxResult build = runZerdoIn(dir, "xboard\ncreatebook games.txt\nquit\n");
  ASSERT_TRUE(build.exitedWith(0)) << build.describe();
  ASSERT_EQ(dir.read("book.bin").size(), 32u);
  dir.write("game.001", "");

  BlackBoxResult r = runZerdoIn(dir, "xboard\nnew\ne2e4\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(r.err, "");
  std::string out = afterXboard(r.out);
  EXPECT_TRUE(matches(out, "\n%d 0 %d 0 Book - e7e5: 100%%\ntellics whisper Book - e7e5: 100%%\nmove e7e5\n\n"))
      << out;
  const std::string& log = r.files["game.001"];
  EXPECT_TRUE(matches(log, "%*\nBook move - temps: %f Book - e7e5: 100%%\n\n\nTransposition hits: %*")) << log;
  EXPECT_TRUE(contains(log, "\nMy move: e7e5\npvsresearch: 0\n\n"));

  BlackBoxResult console = runZerdoIn(dir, "e2e4\nquit\n");
  ASSERT_TRUE(console.exitedWith(0)) << console.describe();
  EXPECT_TRUE(matches(afterStartup(console.out),
                      "Blanc (1): \n\nd: %d s:    1.00 nps: 0 c: %*\n\nMy move e7e5\nBlanc (2): \n"))
      << console.out;
}

}  // namespace
