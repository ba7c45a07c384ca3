// The engine as a program: start-up lines, the "-h" option, console prompts,
// the end of input, signals, and the game log's file handling.
#include <csignal>

#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

// Banner, the two lines of the implementer (free text, the second followed
// by an empty line), then the table lines.
void expectStartupLines(const std::string& out, const std::string& tables, const std::string& rest) {
  // The size check keeps the indexed reads below inside the vector. A failed ASSERT here leaves
  // just this helper, so the calling test still goes on to its next statement.
  std::vector<std::string> lines = splitLines(out);
  ASSERT_GE(lines.size(), 4u) << out;
  EXPECT_EQ(lines[0], kBanner);
  EXPECT_NE(lines[1], "");
  EXPECT_NE(lines[2], "");
  // The two free lines are copied from the output itself, so their wording is not pinned, while
  // everything around them must match to the last character.
  EXPECT_EQ(out, std::string(kBanner) + "\n" + lines[1] + "\n" + lines[2] + "\n\n" + tables + rest);
}

TEST(DriverStartup, PrintsBannerAndTheLastTableLines) {
  struct Case {
    std::vector<std::string> args;
    std::string tables;
  };
  // Each "-h" prints its table lines as it is handled, so 64 followed by 16 shows both, in that
  // order. Without the option the width is 32.
  const Case cases[] = {
      {{}, tableLines(32)},
      {{"-h", "1"}, tableLines(1)},
      {{"-h", "64", "-h", "16"}, tableLines(64) + tableLines(16)},
      {{"-q", "-h", "1", "other"}, tableLines(1)},  // "-x" is the protocol-2 option
      {{"-h", "16MB"}, tableLines(16)},  // its leading number
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE("args:" + shown);
    BlackBoxResult r = runZerdo("quit\n", c.args);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    expectStartupLines(r.out, c.tables, "Blanc (1): \n");
    EXPECT_EQ(r.err, "Could not open book file.\n");
    EXPECT_EQ(r.files["game.001"], entries(quitEntries(initialMen())));
    // The lookup above inserts an empty "game.001" when the engine wrote none, so this count rules
    // out extra files; a missing log is caught by the comparison before it.
    EXPECT_EQ(r.files.size(), 1u);
  }
}

TEST(DriverStartup, RefusesABadTableWidthBeforeReadingInput) {
  struct Case {
    std::vector<std::string> args;
    std::string tablesBefore;
  };
  // "0x10" is refused because its leading decimal number is 0; read as hexadecimal it would be 16,
  // an accepted width. In the last case the first "-h" has already printed its lines when the
  // second turns out to have no value.
  const Case cases[] = {
      {{"-h"}, ""},          {{"-h", "0"}, ""},         {{"-h", "abc"}, ""},
      {{"-h", "-5"}, ""},    {{"-h", "2048"}, ""},      {{"-h", "99999999999"}, ""},
      {{"-h", "0x10"}, ""},  {{"-h", "1", "-h"}, tableLines(1)},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE("args:" + shown);
    // "xboard" would leave an entry in game.001, so an empty folder afterwards shows that no
    // command was carried out.
    BlackBoxResult r = runZerdo("xboard\nquit\n", c.args);
    ASSERT_TRUE(r.exitedWith(1)) << r.describe();
    expectStartupLines(r.out, c.tablesBefore, "\nMauvaise largeur de table.");
    EXPECT_TRUE(r.files.empty()) << "input was read";
  }
}

TEST(DriverStartup, EndOfInputEndsTheRunWithoutFurtherEntries) {
  struct Case {
    std::string input, out;
    std::vector<std::string> log;  // empty: no log file at all
  };
  // The line break after a prompt comes once a token has been read, so input that ends without one
  // leaves the prompt open. A last word without a newline still counts as a token: "time" is
  // carried out and logged although its argument never comes.
  const Case cases[] = {
      {"", "Blanc (1): ", {}},
      {"\n  \n", "Blanc (1): ", {}},
      {"xboard\n", "Blanc (1): \n", xboardEntries()},
      {"xboard", "Blanc (1): \n", xboardEntries()},
      {"time", "Blanc (1): \nBlanc (1): ", command("time", 0, {"time = 30000"})},
      {"edit\nPe4\n", "Blanc (1): \nBlanc (1): \nBlanc (1): ",
       join({command("edit", 0, {"Edit."}), {"entree: Pe4", "force = 0", "Edit command: Pe4"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input: " + c.input);
    BlackBoxResult r = runZerdo(c.input);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterStartup(r.out), c.out);
    // The empty case must test the map before any lookup by name, since operator[] would add the
    // entry.
    if (c.log.empty()) {
      EXPECT_TRUE(r.files.empty());
    } else {
      EXPECT_EQ(r.files["game.001"], entries(c.log));
    }
  }
}

TEST(DriverStartup, ConsolePromptsShowTheSideAndTheMoveNumber) {
  struct Case {
    std::string input, out;
  };
  // A move is echoed on its prompt's line and followed by an empty reply. The number rises after
  // Black's move: e2e4 leads to "Noir (1)", e7e5 to "Blanc (2)".
  const Case cases[] = {
      {"quit\n", "Blanc (1): \n"},
      // Blank lines are no tokens: no prompt again, no reply.
      {"\n   \n\t\n  quit  \n", "Blanc (1): \n"},
      {"force\ne2e4\ne7e5\ng1f3\nquit\n",
       "Blanc (1): \nBlanc (1): e2e4\n\nNoir (1): e7e5\n\nBlanc (2): g1f3\n\nNoir (2): \n"},
      {"black\nwhite\nquit\n", "Blanc (1): \nNoir (1): \nBlanc (1): \n"},
      // Arguments are read without a prompt of their own.
      {"time\n500\nname\nme\nquit\n", "Blanc (1): \nBlanc (1): \nBlanc (1): \n"},
      // "quit" ends the run in edit mode too.
      {"edit\nquit\neval\n", "Blanc (1): \nBlanc (1): \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input: " + c.input);
    BlackBoxResult r = runZerdo(c.input);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterStartup(r.out), c.out);
  }
}

// "eval" is there to show up if "quit" merely left edit mode: its score line would then follow the
// two line breaks. The log is compared whole, so closing entries after the "quit" command would
// fail too.
TEST(DriverStartup, QuitInEditModeEndsWithoutTheBoardDump) {
  BlackBoxResult r = runZerdo("xboard\nedit\nquit\neval\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out), "\n\n");
  EXPECT_EQ(r.files["game.001"],
            entries(join({xboardEntries(), command("edit", 0, {"Edit."}),
                          {"entree: quit", "force = 0", "Edit command: quit"}})));
}

TEST(DriverStartup, SignalsWhileWaitingForInputDoNotEndTheProgram) {
  BlackBoxDir dir;
  BlackBoxProcess engine;
  ASSERT_TRUE(engine.start(dir, ZERDO_BINARY, {"-h", "1"}));
  engine.send("xboard\n");
  // The line break appears once "xboard" has been read, so the signals reach a program that is
  // past its start-up.
  ASSERT_TRUE(engine.waitForOutput("Blanc (1): \n")) << engine.out();
  engine.sendSignal(SIGINT);
  engine.sendSignal(SIGTERM);
  // Sent after both signals, so the score in the output proves that the engine went on reading
  // commands.
  engine.send("eval\nquit\n");
  BlackBoxResult r = engine.finish(dir);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out), "score = 0\n\n\n");
}

TEST(DriverStartup, RunsWithoutALogInAnUnwritableDirectory) {
  BlackBoxDir dir;
  std::string why;
  if (!dir.makeReadOnly(&why)) GTEST_SKIP() << why;
  BlackBoxResult r = runZerdoIn(dir, "xboard\nforce\ne2e4\ngo\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[1], "e2e4");
  EXPECT_EQ(lines[3], "tellics set 1 Zerdo v2.2.3 QL");
  EXPECT_EQ(lines[4], "tellics say Hello from Zerdo v2.2.3 QL");
  XboardReply reply = readXboardReply(lines, 5);
  ASSERT_TRUE(reply.ok) << r.out;
  std::string rest;
  for (size_t i = reply.next; i < lines.size(); i++) rest += lines[i] + "\n";
  // The engine's choice is not fixed, so the expected board is built from the move it announced.
  EXPECT_EQ(rest, boardDump(playedAll(initialMen(), {"e2e4", reply.move})) + "\n\n");
  EXPECT_TRUE(r.files.empty());
}

TEST(DriverStartup, ASecondRunAppendsToTheFirstLog) {
  BlackBoxDir dir;
  BlackBoxResult first = runZerdoIn(dir, "xboard\nquit\n");
  ASSERT_TRUE(first.exitedWith(0)) << first.describe();
  BlackBoxResult second = runZerdoIn(dir, "xboard\nquit\n");
  ASSERT_TRUE(second.exitedWith(0)) << second.describe();
  std::string once = entries(join({xboardEntries(), quitEntries(initialMen())}));
  // Both runs write the same entries, so appending gives the text twice; overwriting would leave
  // it once, and a new number would add a second file.
  EXPECT_EQ(second.files["game.001"], once + once);
  EXPECT_EQ(second.files.size(), 1u);
}

TEST(DriverStartup, TokensAreLoggedAsReadAndCutAt255Characters) {
  struct Case {
    std::string token;
    std::string reply;  // the line printed for it
  };
  const std::string longWord(300, 'a');
  const std::string longMove = "e2e4" + std::string(296, 'x');  // e2e4, the rest is not read as a letter
  // Percent signs must come out unchanged, not be taken as format directives. The error line is
  // cut as a whole: its 24 characters of prefix leave room for 231 of the 300 letters.
  const Case cases[] = {
      {"100%s", "Illegal move (parsing): 100%s"},
      {"%n%d%%", "Illegal move (parsing): %n%d%%"},
      {longWord, ("Illegal move (parsing): " + longWord).substr(0, 255)},
      {longMove, longMove.substr(0, 255) + "\n"},  // echoed in force mode, then the empty reply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("token: " + c.token.substr(0, 20));
    BlackBoxResult r = runZerdo("xboard\nforce\n" + c.token + "\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterXboard(r.out), "\n" + c.reply + "\n\n");
    std::string token = c.token.substr(0, 255);
    // The log line has its own, shorter limit: "entree: " takes 8 of the 254 characters, so 246 of
    // a 255-character token remain.
    std::string logged = ("entree: " + token).substr(0, 254);
    EXPECT_TRUE(contains(r.files["game.001"], "\n" + logged + "\nforce = 1\n"))
        << r.files["game.001"];
  }
}

}  // namespace
