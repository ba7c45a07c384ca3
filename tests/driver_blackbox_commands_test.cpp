// The command words through standard input: each one's reply, its log
// entries and its effect, and "go" with the numbering of the game logs.
#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

// Each case is one complete run of the program. out and log are compared for equality, not
// searched, so a single extra blank line or log entry fails the case. Input must end with a
// newline, because "quit" is appended straight after it.
struct CommandCase {
  const char* name;
  std::string input;                 // after "xboard", before "quit"
  std::string out;                   // standard output after the reply to "xboard", "quit"'s included
  std::vector<std::string> log;      // entries after those of "xboard", "quit"'s included
};

// A fresh process per case keeps a clock, force or analysis setting from leaking into the next
// one. A run that does not exit with 0 leaves this function at once and the later cases are not
// run, while a wrong output or log is reported and the loop goes on.
void runCommandCases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    // All cases fail on the same source lines, so the name is what tells them apart in the report.
    SCOPED_TRACE(c.name);
    BlackBoxResult r = runZerdo("xboard\n" + c.input + "quit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterXboard(r.out), c.out);
    EXPECT_EQ(r.files["game.001"], entries(join({xboardEntries(), c.log})));
  }
}

const Men kInitial = initialMen();

// The force value in an entry is the one in effect when the token was read, before the command
// acts. So after "force" the "exit" entry still shows 1, and "quit" shows 0 again. Most commands
// reply with one empty line: "force", "exit" and "quit" give the three newlines expected there.
TEST(DriverCommands, RepliesAndLogEntries) {
  runCommandCases({
      {"eval", "eval\n", "score = 0\n\n\n", join({command("eval", 0, {"score = 0"}), quitEntries(kInitial)})},
      {"board", "board\n", boardDump(kInitial) + "\n\n", join({command("board"), quitEntries(kInitial)})},
      {"hard and easy", "hard\neasy\n", "(no pondering)\n\n(no pondering)\n\n\n",
       join({command("hard"), command("easy"), quitEntries(kInitial)})},
      {"protover", "protover 2\n", "\n\n",
       join({command("protover", 0, {"proto version: 2.000000\n"}), quitEntries(kInitial)})},
      {"time and otim", "time 12345\notim 999\n", "\n\n\n",
       join({command("time", 0, {"time = 12345"}), command("otim", 0, {"otime = 999"}), quitEntries(kInitial)})},
      {"rating", "rating 2100 1800\n", "\n\n",
       join({command("rating", 0, {"my rating = 2100", "Opponent rating = 1800"}), quitEntries(kInitial)})},
      {"white and black", "black\nwhite\n", "\n\n\n",
       join({command("black", 0, {"Les noirs jouent."}), command("white", 0, {"Les blancs jouent."}),
             quitEntries(kInitial)})},
      {"settings without entries", "dowhisper\nnowhisper\nrandom\npost\nnopost\nlevel 40 5 0\n",
       "\n\n\n\n\n\n\n",
       join({command("dowhisper"), command("nowhisper"), command("random"), command("post"),
             command("nopost"), command("level"), quitEntries(kInitial)})},
      {"force", "force\n", "\n\n", join({command("force"), quitEntries(kInitial, 1)})},
      {"exit", "force\nexit\n", "\n\n\n",
       join({command("force"), command("exit", 1, {"Exit."}), quitEntries(kInitial)})},
      {"edit", "edit\n.\n", "\n\n\n",
       join({command("edit", 0, {"Edit."}), {"entree: .", "force = 0", "Edit command: ."}, quitEntries(kInitial)})},
      {"analyze", "analyze\n", "\n\n", join({command("analyze", 0, {"Analyse."}), quitEntries(kInitial, 1)})},
  });
}

// Arguments are taken token by token, not line by line: "name Foo Bar" consumes Foo, and Bar
// returns to the loop, where it is tried as a move. "result" is the exception, and with nothing
// after it, it must not swallow the next line, so "eval" is still answered.
TEST(DriverCommands, ArgumentsAreTheFollowingTokens) {
  runCommandCases({
      {"name takes one word", "name Foo Bar\n", "\nIllegal move (parsing): Bar\n\n",
       join({command("name", 0, {"name = Foo"}),
             {"entree: Bar", "force = 0", "Blanc (1): Bar", "Illegal move (parsing): Bar"},
             quitEntries(kInitial)})},
      {"name cut at 47 characters", "name " + std::string(60, 'n') + "\n", "\n\n",
       join({command("name", 0, {"name = " + std::string(47, 'n')}), quitEntries(kInitial)})},
      // A word that is not a number stays for the loop, and the clock keeps its value.
      {"time without a number", "time none\n", "\nIllegal move (parsing): none\n\n",
       join({command("time", 0, {"time = 30000"}),
             {"entree: none", "force = 0", "Blanc (1): none", "Illegal move (parsing): none"},
             quitEntries(kInitial)})},
      {"rating without numbers", "rating none\n", "\nIllegal move (parsing): none\n\n",
       join({command("rating", 0, {"my rating = 0", "Opponent rating = 0"}),
             {"entree: none", "force = 0", "Blanc (1): none", "Illegal move (parsing): none"},
             quitEntries(kInitial)})},
      {"result drops the rest of its line", "result 1-0 {White mates}\neval\n", "\nscore = 0\n\n\n",
       join({command("result"), command("eval", 0, {"score = 0"}), quitEntries(kInitial)})},
      {"result at the end of its line", "result\neval\n", "\nscore = 0\n\n\n",
       join({command("result"), command("eval", 0, {"score = 0"}), quitEntries(kInitial)})},
  });
}

// "level" leaves no entry of its own; "time" with a word that is not a
// number logs the clock as it stands.
TEST(DriverCommands, LevelAndNewSetTheClock) {
  struct Case {
    std::string input;
    int ownTime;
  };
  // The clock counts hundredths of a second: 5 minutes is 5 * 60 * 100 = 30000 and 90 minutes is
  // 540000. The increment is not added (2 minutes with 12 gives 12000), the seconds in 5:30 are
  // dropped, and a word gives 0. "new" returns to 30000 whatever was set before.
  const Case cases[] = {
      {"level 40 5 0\n", 30000},      {"level 0 2 12\n", 12000}, {"level 40 5:30 0\n", 30000},
      {"level 40 abc 0\n", 0},        {"level 40 90 0\n", 540000},
      {"time 500\nnew\n", 30000},      {"level 1 1 0\nnew\n", 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    BlackBoxResult r = runZerdo("xboard\n" + c.input + "time none\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    // Searched for rather than compared whole, since the log also holds the entries of the
    // commands before and of the rejected word "none" after.
    EXPECT_TRUE(contains(r.files["game.001"],
                         "entree: time\nforce = 0\ntime = " + std::to_string(c.ownTime) + "\nCommand: time\n"))
        << r.files["game.001"];
  }
  // The first "otim" moves the value away from 30000, so that finding 30000 after "new" proves a
  // reset and not just an untouched default.
  BlackBoxResult r = runZerdo("xboard\notim 700\nnew\notim none\nquit\n");
  EXPECT_TRUE(contains(r.files["game.001"], "otime = 700\nCommand: otim\n"));
  EXPECT_TRUE(contains(r.files["game.001"], "otime = 30000\nCommand: otim\n")) << r.files["game.001"];
}

// These entries are written out by hand because such words leave no closing "Command:" line.
// "undo" differs again: its error comes without the "Blanc (1):" line that a rejected move gets.
TEST(DriverCommands, WordsOutsideTheTableAreMoves) {
  runCommandCases({
      {"a dot outside analysis", ".\n", "Illegal move (parsing): .\n\n",
       join({{"entree: .", "force = 0", "Blanc (1): .", "Illegal move (parsing): ."}, quitEntries(kInitial)})},
      {"commands are case-sensitive", "Quit\n", "Illegal move (parsing): Quit\n\n",
       join({{"entree: Quit", "force = 0", "Blanc (1): Quit", "Illegal move (parsing): Quit"},
             quitEntries(kInitial)})},
      {"undo with no move", "undo\nboard\n", "Error (no move to undo): undo\n" + boardDump(kInitial) + "\n\n",
       join({{"entree: undo", "force = 0", "Error (no move to undo): undo"}, command("board"),
             quitEntries(kInitial)})},
  });
}

// Force mode keeps the engine from answering the two moves. "new" is read with force at 1 and
// turns it off, as the entries of "quit" show.
TEST(DriverCommands, NewSetsUpTheInitialPosition) {
  runCommandCases({
      {"after moves", "force\ne2e4\ne7e5\nnew\nboard\n", "\ne2e4\n\ne7e5\n\n\n" + boardDump(kInitial) + "\n\n",
       join({command("force"), {"entree: e2e4", "force = 1", "Blanc (1): e2e4"},
             {"entree: e7e5", "force = 1", "Noir (1): e7e5"}, command("new", 1), command("board"),
             quitEntries(kInitial)})},
  });
}

// "go": a new log file, the greeting lines, then the engine's move.
TEST(DriverCommands, GoStartsANewLogAndTheEngineMovesAtOnce) {
  BlackBoxResult r = runZerdo("xboard\ngo\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  // Guards the fixed indexes below.
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "tellics set 1 Zerdo v2.2.3 QL");
  EXPECT_EQ(lines[1], "tellics say Hello from Zerdo v2.2.3 QL");
  // The reply starts at index 2, after the two greeting lines, and reply.next is the index just
  // past it.
  XboardReply reply = readXboardReply(lines, 2);
  ASSERT_TRUE(reply.ok) << r.out;
  EXPECT_EQ(lines.size(), reply.next + 1);  // then the reply to "quit"
  EXPECT_EQ(lines.back(), "");

  // The token "go" is logged in the first file; everything after in the second.
  EXPECT_EQ(r.files["game.001"], entries(join({xboardEntries(), {"entree: go", "force = 0"}})));
  const std::string& second = r.files["game.002"];
  // "Demarrage.\n" is 11 characters, the logged board 8 lines of 25, and one newline closes it:
  // 212 in all.
  EXPECT_EQ(second.substr(0, 11 + 8 * 25 + 1), "Demarrage.\n" + loggedBoard(kInitial) + "\n");
  EXPECT_TRUE(contains(second, "\nMy move: " + reply.move + "\npvsresearch: "));
  std::string quit = entries(quitEntries(played(kInitial, reply.move)));
  // Sizes are unsigned, so a log shorter than the expected ending would make the subtraction below
  // wrap around.
  ASSERT_GE(second.size(), quit.size());
  EXPECT_EQ(second.substr(second.size() - quit.size()), quit);
  EXPECT_EQ(r.files.size(), 2u);
}

// A second "go" continues the same game with the engine playing the other side. Each search is
// logged in the file its own "go" opened.
TEST(DriverCommands, EachGoAdvancesTheLogNumber) {
  BlackBoxResult r = runZerdo("xboard\ngo\ngo\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_EQ(r.files["game.001"], entries(join({xboardEntries(), {"entree: go", "force = 0"}})));
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  XboardReply white = readXboardReply(lines, 2);
  ASSERT_TRUE(white.ok) << r.out;
  // The second "go" prints its two greeting lines first, hence the 2 added to the end of White's
  // reply.
  XboardReply black = readXboardReply(lines, white.next + 2);
  ASSERT_TRUE(black.ok) << r.out;
  Men afterWhite = played(kInitial, white.move);
  for (const char* name : {"game.002", "game.003"}) {
    const std::string& log = r.files[name];
    EXPECT_EQ(log.substr(0, 11), "Demarrage.\n") << name;
    EXPECT_EQ(countOf(log, "Demarrage."), 1) << name;
    EXPECT_EQ(countOf(log, "My move: "), 1) << name;
  }
  EXPECT_TRUE(contains(r.files["game.002"], "My move: " + white.move + "\n"));
  // The token is logged before the switch, so the second "go" appears in the file that the first
  // one opened.
  EXPECT_TRUE(contains(r.files["game.002"], "\nentree: go\nforce = 0\n"));
  // The new log opens with the board after White's move, which shows that "go" does not set up the
  // initial position.
  EXPECT_EQ(r.files["game.003"].substr(0, 11 + 8 * 25), "Demarrage.\n" + loggedBoard(afterWhite));
  EXPECT_TRUE(contains(r.files["game.003"], "My move: " + black.move + "\n"));
  EXPECT_TRUE(contains(r.files["game.003"], entries(quitEntries(played(afterWhite, black.move)))));
}

TEST(DriverCommands, GoInConsoleModeAnnouncesMyMove) {
  BlackBoxResult r = runZerdo("go\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string out = afterStartup(r.out);
  // The prompt has no newline of its own, so the first greeting line follows it directly.
  const std::string greeting =
      "Blanc (1): tellics set 1 Zerdo v2.2.3 QL\ntellics say Hello from Zerdo v2.2.3 QL\n";
  ASSERT_EQ(out.substr(0, greeting.size()), greeting);
  // The thinking lines vary from run to run, so only the last summary and what follows it are
  // checked.
  std::string tail = out.substr(out.rfind("\n\nd: "));
  // The pattern ends with the Black prompt, which shows that the move was played and the turn
  // passed.
  ASSERT_TRUE(matches(tail, "\n\nd: %d s:%_%f nps: %d c: %v\n\nMy move %m\nNoir (1): \n")) << tail;
  // "My move " is 8 characters long, and a first move such as e2e4 always takes 4, as no promotion
  // is possible yet. The summary must name the same move after " c: ".
  std::string move = tail.substr(tail.find("My move ") + 8, 4);
  EXPECT_EQ(tail.substr(tail.find(" c: ") + 4, 4), move);
  EXPECT_TRUE(contains(r.files["game.002"], "\nMy move: " + move + "\n"));
}

}  // namespace
