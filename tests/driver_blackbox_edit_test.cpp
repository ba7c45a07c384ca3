// Setting up positions through standard input: edit mode and its
// sub-commands, leaving it with or without "#", and "loadpos".
#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

const Men kInitial = initialMen();

// Sub-commands from the initial position, then "." and "board".
TEST(DriverEdit, SubCommandsPlaceAndRemoveMen) {
  struct Case {
    std::string tokens;
    std::vector<std::pair<const char*, int>> changes;  // square, code
  };
  const Case cases[] = {
      {"Pe4", {{"e4", 1}}},
      {"c\npe4", {}},  // lowercase letters place nothing
      {"c\nPe4", {{"e4", -1}}},
      {"c\nc\nNe4", {{"e4", 2}}},
      {"xe2", {{"e2", 0}}},
      {"xe2\nxe7\nxa1\nQa1", {{"e2", 0}, {"e7", 0}, {"a1", 5}}},
      {"Ke4extra", {{"e4", 6}}},  // the characters after the square are not read
      {"Pe9\nPi4\nZe4\nP\nPe\nnew\neval\nquit4", {}},
      {"c\nKh8\nRa8", {{"h8", -6}, {"a8", -4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    BlackBoxResult r = runZerdo("xboard\nedit\n" + c.tokens + "\n.\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    Men men = kInitial;
    for (const auto& change : c.changes) men.sq[squareIndex(change.first)] = change.second;
    int replies = 3 + countOf(c.tokens, "\n");  // edit, the tokens, "."
    EXPECT_EQ(afterXboard(r.out), std::string(replies, '\n') + boardDump(men) + "\n\n");
    // Every token in edit mode is an edit command, command words included.
    EXPECT_EQ(countOf(r.files["game.001"], "Edit command: "), replies - 1);
    EXPECT_FALSE(contains(r.files["game.001"], "score ="));
  }
}

// "#" empties the board; the men placed and "." give the position, whose
// evaluation is that of the same position loaded from a file.
TEST(DriverEdit, SetUpFromAnEmptyBoard) {
  struct Case {
    std::string placement;
  };
  const Case cases[] = {
      {kInitialPlacement},
      {"rn6/kpP5/pp6/8/8/8/8/7K"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R"},
      {"4k3/8/8/8/8/8/8/4K3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    BlackBoxDir dir;
    dir.write("p.fen", c.placement + " w\n");
    BlackBoxResult r = runZerdoIn(dir, "xboard\n" + editInput(c.placement) + "board\neval\nloadpos p.fen\neval\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = splitLines(afterXboard(r.out));
    size_t at = editTokenCount(c.placement);
    ASSERT_EQ(lines.size(), at + 15) << r.out;
    std::string dump;
    for (size_t i = at; i < at + 8; i++) dump += lines[i] + "\n";
    EXPECT_EQ(dump, boardDump(menOf(c.placement)));
    EXPECT_EQ(lines[at + 9].compare(0, 8, "score = "), 0);
    EXPECT_EQ(lines[at + 11], "Entrez le nom de fichier: Chargement ok.");
    EXPECT_EQ(lines[at + 12], lines[at + 9]) << "edit and loadpos disagree";
  }
  BlackBoxResult initial = runZerdo("xboard\n" + editInput(kInitialPlacement) + "eval\nquit\n");
  EXPECT_TRUE(contains(initial.out, "\nscore = 0\n\n"));
}

// "." without "#" rebuilds everything from the men: no history, every
// castling right, no en-passant target, and the evaluation of the position.
TEST(DriverEdit, LeavingWithoutClearingRebuildsTheGameState) {
  struct Case {
    const char* name;
    std::string before, edits, after, out;  // out: what the tokens after "." print
  };
  const Case cases[] = {
      {"no history", "e2e4\ne7e5\n", "", "undo\n", "Error (no move to undo): undo\n"},
      {"no en-passant target", "e2e4\na7a6\ne4e5\nd7d5\n", "", "e5d6\n", "Illegal move: e5d6\n"},
      {"castling rights back", "g1f3\ng8f6\ne2e3\ne7e6\nf1e2\nf8e7\ne1f1\ne8f8\nf1e1\nf8e8\n", "", "e1g1\n",
       "e1g1\n\n"},
      {"castling after set-up", "", "xf1\nxg1\n", "e1g1\n", "e1g1\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxResult r = runZerdo("xboard\nforce\n" + c.before + "edit\n" + c.edits + ".\n" + c.after + "quit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::string out = afterXboard(r.out);
    std::string tail = "\n" + std::string(countOf(c.edits, "\n"), '\n') + "\n" + c.out + "\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

TEST(DriverEdit, LeavingWithoutClearingEvaluatesLikeALoadedPosition) {
  BlackBoxDir dir;
  dir.write("p.fen", "rnbqkbnr/pppppppp/8/8/4P3/8/PPP2PPP/RNBQKBNR w\n");
  // Moves played, then the board edited into the position of the file.
  BlackBoxResult r = runZerdoIn(dir, "xboard\nforce\ne2e4\nd7d5\ne4d5\nedit\nxd5\nc\nPd7\nc\nPe4\nxd2\n.\neval\n"
                                     "loadpos p.fen\neval\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  std::vector<std::string> scores;
  for (const std::string& line : lines)
    if (line.compare(0, 8, "score = ") == 0) scores.push_back(line);
  ASSERT_EQ(scores.size(), 2u) << r.out;
  EXPECT_EQ(scores[0], scores[1]);
  EXPECT_TRUE(contains(r.out, boardDump(menOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPP2PPP/RNBQKBNR"))));
}

// "loadpos": the file name as the next token; a refused file leaves the
// game as it was, moves and all.
TEST(DriverEdit, LoadposLoadsOrLeavesTheGameIntact) {
  struct Case {
    const char* name;
    std::string content;  // written to p.fen; "-" writes no file
    bool ok;
    bool blackToMove;
  };
  const Case cases[] = {
      {"kings only", "4k3/8/8/8/8/8/8/4K3 w\n", true, false},
      {"Black to move", "4k3/8/8/8/8/8/8/4K3 b", true, true},
      {"full FEN record", std::string(kInitialPlacement) + " b KQkq - 0 1\n", true, true},
      {"side to move in check", "4k3/8/8/8/8/8/8/4r1K1 w\n", true, false},
      {"missing file", "-", false, false},
      {"no side letter", "4k3/8/8/8/8/8/8/4K3", false, false},
      {"bad side letter", "4k3/8/8/8/8/8/8/4K3 x", false, false},
      {"bad man letter", "4k3/8/8/8/8/8/8/4X3 w", false, false},
      {"two White kings", "4k3/8/8/8/8/8/8/4K2K w", false, false},
      {"no Black king", "8/8/8/8/8/8/8/4K3 w", false, false},
      {"no kings", "8/8/8/8/8/8/8/8 w", false, false},
      {"side not to move in check", "4k3/8/8/8/8/8/8/4R1K1 w", false, false},
      {"past the last square", "4k3/8/8/8/8/8/8/4K3/8/PPPP w", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxDir dir;
    if (c.content != "-") dir.write("p.fen", c.content);
    // Console mode: the prompt after "loadpos" shows the side to move.
    BlackBoxResult r = runZerdoIn(dir, "force\ne2e4\nloadpos p.fen\nundo\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::string expected = "Blanc (1): \nBlanc (1): e2e4\n\nNoir (1): Entrez le nom de fichier: ";
    if (c.ok) {
      std::string placement = c.content.substr(0, c.content.find(' '));
      std::string side = c.blackToMove ? "Noir (1): " : "Blanc (1): ";
      expected += "Chargement ok.\n" + side + "Error (no move to undo): undo\n" + side + boardDump(menOf(placement)) +
                  "\n" + side + "\n";
    } else {
      expected += "Chargement pas reussi.\nNoir (1): \nBlanc (1): " + boardDump(kInitial) + "\nBlanc (1): \n";
    }
    EXPECT_EQ(afterStartup(r.out), expected);
    EXPECT_TRUE(contains(r.files["game.001"], "entree: loadpos\nforce = 1\nCommand: loadpos\nentree: undo\n"));
  }
}

// The name is one token, and is cut after 63 characters.
TEST(DriverEdit, LoadposFileNameIsCutAfter63Characters) {
  BlackBoxDir dir;
  std::string name(63, 'f');
  dir.write(name, "4k3/8/8/8/8/8/8/4K3 w\n");
  BlackBoxResult r = runZerdoIn(dir, "xboard\nloadpos " + name + "gh\nboard\nloadpos\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out), "Entrez le nom de fichier: Chargement ok.\n" + boardDump(menOf("4k3/8/8/8/8/8/8/4K3")) +
                                    "\nEntrez le nom de fichier: Chargement pas reussi.\n");
}

}  // namespace
