// The user's moves through standard input: refusals, force mode, take-backs
// and the en-passant targets after them, game ends, the longest game.
#include <sstream>

#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

// The expected boards below start from this one. played() and playedAll() take their Men by value,
// so no case can alter it for the next.
const Men kInitial = initialMen();

// One empty reply for each token of editInput.
std::string editReplies(const std::string& placement) { return std::string(editTokenCount(placement), '\n'); }

// No "force" is sent, so an accepted move would start a search. The exact comparison of output
// therefore also shows that a refused move gets no answer from the engine.
TEST(DriverMoves, RefusedMovesLeaveTheGameAsItWas) {
  struct Case {
    const char* name;
    std::string placement;  // empty: the initial position
    // reply is the line on standard output, logged the one in game.001. They differ only when the
    // move would leave the mover's own king attacked: the output has the general "Illegal move",
    // the log gives the reason.
    std::string token, reply, logged;
  };
  // Two refusals are told apart. "(parsing)" is expected for a wrong man on either square, a token
  // that is too short and castling with men in between. The plain form is expected for a wrong
  // step, a wrong or absent promotion letter and a king left in check.
  const Case cases[] = {
      {"enemy man on the from-square", "", "e7e5", "Illegal move (parsing): e7e5", "Illegal move (parsing): e7e5"},
      {"own man on the to-square", "", "e1e2", "Illegal move (parsing): e1e2", "Illegal move (parsing): e1e2"},
      {"too short", "", "e2", "Illegal move (parsing): e2", "Illegal move (parsing): e2"},
      {"not a move of the man", "", "e2e5", "Illegal move: e2e5", "Illegal move: e2e5"},
      {"castling through men", "", "e1c1", "Illegal move (parsing): e1c1", "Illegal move (parsing): e1c1"},
      {"promotion without a letter", "7k/4P3/8/8/8/8/8/K7", "e7e8", "Illegal move: e7e8", "Illegal move: e7e8"},
      {"promotion with a capital letter", "7k/4P3/8/8/8/8/8/K7", "e7e8Q", "Illegal move: e7e8Q",
       "Illegal move: e7e8Q"},
      {"pawn move without promotion letter", "7k/8/8/8/8/8/4P3/K7", "e2e4q", "Illegal move: e2e4q",
       "Illegal move: e2e4q"},
      {"king into check", "3r3k/8/8/8/8/8/8/4K3", "e1d1", "Illegal move: e1d1", "Coup illégale, met en echec: e1d1"},
      {"pinned man", "4r2k/8/8/8/8/8/4B3/4K3", "e2d3", "Illegal move: e2d3", "Coup illégale, met en echec: e2d3"},
      {"king next to king", "8/8/8/3k4/8/3K4/8/8", "d3d4", "Illegal move: d3d4", "Coup illégale, met en echec: d3d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no placement, no edit tokens are sent, so no empty replies may be expected for them
    // either; setup and replies must stay in step.
    std::string setup = c.placement.empty() ? "" : editInput(c.placement);
    Men men = c.placement.empty() ? kInitial : menOf(c.placement);
    BlackBoxResult r = runZerdo("xboard\n" + setup + c.token + "\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::string replies = c.placement.empty() ? "" : editReplies(c.placement);
    // The two newlines at the end are the empty lines of "board" and "quit".
    EXPECT_EQ(afterXboard(r.out), replies + c.reply + "\n" + boardDump(men) + "\n\n");
    // The refusal must stand directly between the echoed move and the next token, so an extra log
    // entry in between fails the test.
    EXPECT_TRUE(contains(r.files["game.001"], "entree: " + c.token + "\nforce = 0\nBlanc (1): " + c.token + "\n" +
                                                  c.logged + "\nentree: board\n"))
        << r.files["game.001"];
  }
}

// Force mode: each move echoed and answered with an empty line, no search.
TEST(DriverMoves, ForceModeEchoesMovesAndTakesThemBack) {
  struct Case {
    std::string moves;  // tokens after "force"
    // An accepted move gives two newlines, its echo and an empty line, while "undo" gives one. So
    // "e2e4\n\ne7e5\n\n\n" is two moves and a take-back. An "undo" with nothing to take back
    // prints its error line instead of the empty one.
    std::string out;    // after the reply to "force"
    Men men;            // then shown by "board"
  };
  const Case cases[] = {
      {"e2e4\ne7e5\n", "e2e4\n\ne7e5\n\n", playedAll(kInitial, {"e2e4", "e7e5"})},
      {"e2e4\ne7e5\nundo\n", "e2e4\n\ne7e5\n\n\n", playedAll(kInitial, {"e2e4"})},
      {"e2e4\nundo\nundo\n", "e2e4\n\n\nError (no move to undo): undo\n", kInitial},
      {"e2e4\nd7d5\ne4d5\nd8d5\n", "e2e4\n\nd7d5\n\ne4d5\n\nd8d5\n\n",
       playedAll(kInitial, {"e2e4", "d7d5", "e4d5", "d8d5"})},
      // Castling and taking back a castling.
      {"e2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\ne1g1\n", "e2e4\n\ne7e5\n\ng1f3\n\nb8c6\n\nf1c4\n\ng8f6\n\ne1g1\n\n",
       playedAll(kInitial, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"})},
      {"e2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\ne1g1\nundo\n",
       "e2e4\n\ne7e5\n\ng1f3\n\nb8c6\n\nf1c4\n\ng8f6\n\ne1g1\n\n\n",
       playedAll(kInitial, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    BlackBoxResult r = runZerdo("xboard\nforce\n" + c.moves + "board\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    // The first newline is the reply to "force".
    EXPECT_EQ(afterXboard(r.out), "\n" + c.out + boardDump(c.men) + "\n\n");
    EXPECT_FALSE(contains(r.files["game.001"], "My move")) << "the engine moved";
  }
}

// The whole log is compared, so an added or lost entry fails here. Moves and "undo" have no
// "Command:" entry, which is why they are written out instead of built with command(). The "force"
// token itself is still logged with force = 0, the value before it takes effect; the tokens after
// it show 1.
TEST(DriverMoves, ForceModeLogsEachMoveWithItsNumber) {
  BlackBoxResult r = runZerdo("xboard\nforce\ne2e4\ne7e5\nundo\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(r.files["game.001"],
            entries(join({xboardEntries(), command("force"), {"entree: e2e4", "force = 1", "Blanc (1): e2e4"},
                          {"entree: e7e5", "force = 1", "Noir (1): e7e5"}, {"entree: undo", "force = 1"},
                          quitEntries(played(kInitial, "e2e4"), 1)})));
}

// The user's promotions: the letter picks the man; a capture promotes too.
TEST(DriverMoves, UserPromotionsTakeTheirLetter) {
  // The pawn on e7 can step to the empty e8 or capture the rook on d8, so one placement serves
  // both kinds of promotion. White is on move because editing leaves the side as it was.
  const std::string placement = "3r3k/p3P3/8/8/8/8/8/K7";
  for (const char* move : {"e7e8q", "e7e8r", "e7e8b", "e7e8n", "e7d8q", "e7d8n"}) {
    SCOPED_TRACE(move);
    BlackBoxResult r = runZerdo("xboard\nforce\n" + editInput(placement) + move + "\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterXboard(r.out),
              "\n" + editReplies(placement) + move + "\n\n" + boardDump(played(menOf(placement), move)) + "\n\n");
  }
}

// After a take-back the en-passant target at the root is the one the
// position on the board has.
TEST(DriverMoves, EnPassantTargetsFollowTakeBacks) {
  struct Case {
    std::string moves;
    // White is on move at the end of each case, so the answer depends only on whether d7d5 is the
    // last move left in the game.
    bool accepted;  // the capture e5d6 at the end
  };
  // In the second case the two take-backs remove d7d5 itself, so the pawn is back on d7 and there
  // is nothing to capture. In the third only g1f3 goes, d7d5 is the last move again and the target
  // on d6 must return.
  const Case cases[] = {
      {"e2e4 a7a6 e4e5 d7d5", true},
      {"e2e4 a7a6 e4e5 h7h6 g1f3 d7d5 undo undo", false},
      {"e2e4 a7a6 e4e5 d7d5 g1f3 undo", true},
      {"e2e4 a7a6 e4e5 d7d5 h2h3 h7h6 undo undo", true},
      {"e2e4 a7a6 e4e5 d7d5 h2h3 h7h6 remove", true},
      {"e2e4 a7a6 e4e5 h7h6 g1f3 d7d5 remove", false},
      {"e2e4 d7d5 e4e5 a7a6 h2h3 h7h6 undo undo", false},  // d5 was pushed two moves before
      {"e2e4 a7a6 e4e5 d7d5 g1f3 h7h6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    std::istringstream words(c.moves);
    std::vector<std::string> game;
    std::string word, input;
    // The game is kept in step with the engine: "undo" drops one move, "remove" two, and each
    // word, take-backs included, is sent as a token. A case must have enough moves before a
    // take-back, since pop_back on an empty vector is undefined and game.size() - 2 would wrap
    // around.
    for (; words >> word; input += word + "\n") {
      if (word == "undo") game.pop_back();
      else if (word == "remove") game.resize(game.size() - 2);
      else game.push_back(word);
    }
    BlackBoxResult r = runZerdo("xboard\nforce\n" + input + "e5d6\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    Men men = playedAll(kInitial, game);
    // For the accepted capture played() also clears the pawn that was passed: e5 is 28 and d6 is
    // 19, a diagonal step to an empty square, so the man on 19 + 8 = 27, d5, is removed.
    std::string tail = c.accepted ? "e5d6\n\n" + boardDump(played(men, "e5d6")) : "Illegal move: e5d6\n" + boardDump(men);
    tail += "\n\n";
    std::string out = afterXboard(r.out);
    ASSERT_GE(out.size(), tail.size());
    // Only the end is compared, because the length of the earlier replies varies with the mix of
    // moves and take-backs.
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

// With fewer than two moves played, "remove" changes nothing: after e2e4 alone the pawn stays on
// e4. After three moves the first one remains.
TEST(DriverMoves, RemoveTakesBackTwoMovesWhenThereAreTwo) {
  struct Case {
    std::string moves;
    Men men;
  };
  const Case cases[] = {
      {"", kInitial},
      {"e2e4\n", played(kInitial, "e2e4")},
      {"e2e4\ne7e5\n", kInitial},
      {"e2e4\ne7e5\ng1f3\n", played(kInitial, "e2e4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    BlackBoxResult r = runZerdo("xboard\nforce\n" + c.moves + "remove\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::string out = afterXboard(r.out);
    std::string tail = "\n" + boardDump(c.men) + "\n\n";  // remove's empty line, the dump, board's and quit's
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_TRUE(contains(r.files["game.001"], "entree: remove\nforce = 1\nCommand: remove\n"));
  }
}

// In a game the user takes back the engine's answer and his own move and
// is on move again: his next move gets the engine's answer.
TEST(DriverMoves, RemoveInAGameLeavesTheUserOnMove) {
  BlackBoxResult r = runZerdo("xboard\nnew\ne2e4\nremove\nboard\nd2d4\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(afterXboard(r.out));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");  // new
  // The engine's move is not known beforehand, so the reply is parsed, and its next index locates
  // all that follows.
  XboardReply first = readXboardReply(lines, 1);
  ASSERT_TRUE(first.ok) << r.out;
  std::string dump;
  // From first.next on come the empty line of "remove", eight lines of board and the empty line of
  // "board", so the second reply starts at first.next + 10.
  for (size_t i = first.next + 1; i < first.next + 9 && i < lines.size(); i++) dump += lines[i] + "\n";
  EXPECT_EQ(lines[first.next], "");  // remove
  EXPECT_EQ(dump, boardDump(kInitial));
  XboardReply second = readXboardReply(lines, first.next + 10);
  ASSERT_TRUE(second.ok) << r.out;
  // One line may remain after the second reply, the empty one of "quit".
  EXPECT_EQ(lines.size(), second.next + 1);
  const std::string& log = r.files["game.001"];
  EXPECT_TRUE(contains(log, "entree: remove\nforce = 0\nCommand: remove\n"));
  EXPECT_TRUE(contains(log, "entree: d2d4\nforce = 0\nBlanc (1): d2d4\n"));
  // The board at "quit" is built from d2d4 and the second answer alone, so any trace of the
  // removed e2e4 and its answer would show.
  EXPECT_TRUE(contains(log, entries(quitEntries(playedAll(kInitial, {"d2d4", second.move})))));
}

// A user's move that ends the game is answered with the result at once,
// and every further move token gets it again.
TEST(DriverMoves, MateAndStalemateByTheUsersMove) {
  struct Case {
    // side is a whole token with its newline, or empty. "black" is needed when Black mates,
    // because the edited position keeps White on move.
    std::string placement, side, move, result;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1", "", "a1a8", "1-0 {White mates}"},
      {"r5k1/8/8/8/8/8/5PPP/6K1", "black\n", "a8a1", "0-1 {Black mates}"},
      {"7k/5K2/8/6Q1/8/8/8/8", "", "g5g6", "1/2-1/2 {Stalemate}"},
      {"k7/8/1Q6/8/8/8/8/7K", "", "h1g2", "1/2-1/2 {Stalemate}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result + " by " + c.move);
    // h2h3 is sent after the game has ended. In three of the placements h2 is empty, yet the
    // result is expected and not a refusal, so the ended game is noticed before the move is looked
    // at.
    BlackBoxResult r = runZerdo("xboard\n" + editInput(c.placement) + c.side + c.move + "\nh2h3\nboard\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    Men after = played(menOf(c.placement), c.move);
    // Outside force mode the move is not echoed; the result line takes the place of the engine's
    // answer.
    EXPECT_EQ(afterXboard(r.out), editReplies(c.placement) + (c.side.empty() ? "" : "\n") + c.result + "\n" +
                                       c.result + "\n" + boardDump(after) + "\n\n");
    std::string mover = c.side.empty() ? "Blanc (1): " : "Noir (1): ";
    EXPECT_TRUE(contains(r.files["game.001"], mover + c.move + "\n" + c.result + "\nentree: h2h3\nforce = 0\n" +
                                                  c.result + "\nentree: board\n"))
        << r.files["game.001"];
  }
}

TEST(DriverMoves, ThreefoldRepetitionWithTheEngineToMove) {
  // The starting position counts as the first occurrence and returns after four half-moves. These
  // seven stop one short of the third, so that f6g8 can be played after "exit", with the engine
  // due to answer.
  const std::string shuffle = "g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\n";
  BlackBoxResult r = runZerdo("xboard\nforce\n" + shuffle + "exit\nf6g8\nh2h3\nboard\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string echoes = "g1f3\n\ng8f6\n\nf3g1\n\nf6g8\n\ng1f3\n\ng8f6\n\nf3g1\n\n";
  // After the echoes come the empty line of "exit", then the result with its empty line twice,
  // once for f6g8 and once for h2h3, which is not played.
  EXPECT_EQ(afterXboard(r.out), "\n" + echoes + "\n1/2-1/2\n\n1/2-1/2\n\n" + boardDump(kInitial) + "\n\n");
  EXPECT_TRUE(contains(r.files["game.001"], "Noir (4): f6g8\n1/2-1/2\n\nentree: h2h3\nforce = 0\n1/2-1/2\n\n"))
      << r.files["game.001"];
}

// In force mode the draw is told after the move that completes it.
TEST(DriverMoves, ForceModeTellsARepetitionToo) {
  // All eight half-moves are played here, so the last one brings the third occurrence while force
  // mode is still on. Its echo is kept and the result follows it.
  const std::string shuffle = "g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n";
  BlackBoxResult r = runZerdo("xboard\nforce\n" + shuffle + "quit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out),
            "\ng1f3\n\ng8f6\n\nf3g1\n\nf6g8\n\ng1f3\n\ng8f6\n\nf3g1\n\nf6g8\n1/2-1/2\n\n\n");
}

// The history holds MAX_GAME_PLY half-moves; the next one is refused.
TEST(DriverMoves, AMoveBeyondTheLongestGameIsRefused) {
  // This is 1984 and must be changed together with the engine's constants.
  const int kLongestGame = 2048 - 60 - 4;  // board/types.h: HISTORY_SIZE - MAX_PLY - 4
  std::string input = "force\n";
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // 1984 is a multiple of four, so the knights end at home with White on move. The repetitions on
  // the way do not stop the game, since force mode goes on accepting moves.
  for (int i = 0; i < kLongestGame; i++) input += std::string(shuffle[i % 4]) + "\n";
  // The last g1f3 comes after a take-back, with Black on move. It is refused as a wrong man and no
  // longer as too long a game, which shows that the limit has been left.
  input += "g1f3\nboard\nundo\ng1f3\nquit\n";
  BlackBoxResult r = runZerdo(input);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  // The refused move leaves the board and the move number; a take-back makes room again.
  std::string number = std::to_string(kLongestGame / 2 + 1);
  std::string previous = std::to_string(kLongestGame / 2);
  // Without "xboard" the prompts are printed, and they carry the side and move number: 1984 / 2 +
  // 1 = 993 for White, then 992 for Black once f6g8 is taken back. The position reached by "undo"
  // is itself a repetition, hence the draw line there.
  std::string tail = "Blanc (" + number + "): Error (game too long): g1f3\nBlanc (" + number + "): " +
                     boardDump(kInitial) + "\nBlanc (" + number + "): 1/2-1/2\n\nNoir (" + previous +
                     "): Illegal move (parsing): g1f3\nNoir (" + previous + "): \n";
  std::string out = afterStartup(r.out);
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_TRUE(contains(r.files["game.001"], "Blanc (" + number + "): g1f3\nError (game too long): g1f3\n"));
}

}  // namespace
