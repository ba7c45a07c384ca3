// xboard protocol 2 (the start-up option -x), driven through standard input:
// the feature list, every command an interface sends, set-up from a FEN,
// the engine's move and analysis, the thinking lines, and a session as
// python-chess's xboard client runs it.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/makemove.h"
#include "console/turn.h"
#include "driver_blackbox_helpers.h"
#include "notation/parse.h"
#include "test_support.h"

using namespace zerdo_bb;

namespace {

const std::vector<std::string> kArgs = {"-h", "1", "-x"};
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const char kFeatures[] =
    "feature ping=1 setboard=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 analyze=1 "
    "colors=0 san=0 memory=1 playother=0 pause=0 nps=0 debug=0 smp=1 variants=\"normal\" "
    "myname=\"Zerdo 2.2.3\"\n"
    "feature option=\"Game logs -check 1\"\n"
    "feature option=\"Book -check 1\"\n"
    "feature option=\"Search -combo *tournament /// classic\"\n"
    "feature option=\"MultiPV -spin 1 1 256\"\n"
    "feature option=\"UCI_LimitStrength -check 0\"\n"
    "feature option=\"UCI_Elo -spin 2000 1000 2000\"\n"
    "feature done=1\n";

// Both searches, for what the protocol asks of either; the tournament one is the default.
const char* const kSearchOptions[] = {"", "option Search=classic\n"};

BlackBoxResult runX(const std::string& input) { return runZerdo(input, kArgs); }

// What the engine printed after its start-up lines.
std::string replies(const BlackBoxResult& r) { return afterStartup(r.out); }

// A thinking line: "DEPTH SCORE TIME NODES MOVE MOVE...", its moves in
// coordinates and nothing else (a fail high or low shows its move alone).
struct ThinkingLine {
  int depth = 0, score = 0;
  long long time = 0, nodes = 0;
  std::vector<std::string> pv;
};

bool parseThinking(const std::string& line, ThinkingLine& t) {
  std::istringstream in(line);
  if (!(in >> t.depth >> t.score >> t.time >> t.nodes)) return false;
  std::string move;
  while (in >> move) t.pv.push_back(move);
  if (t.pv.empty()) return false;
  for (const std::string& m : t.pv) {
    if (!(m.size() == 4 || m.size() == 5) || !matches(m.substr(0, 4), "%m")) return false;
    if (m.size() == 5 && !std::strchr("qrbn", m[4])) return false;
  }
  return true;
}

std::vector<ThinkingLine> thinkingLines(const std::string& out) {
  std::vector<ThinkingLine> all;
  for (const std::string& line : splitLines(out)) {
    ThinkingLine t;
    if (parseThinking(line, t)) all.push_back(t);
  }
  return all;
}

// Whether the moves are legal one after the other from the FEN, by the
// engine's own rules library.
bool legalLine(const std::string& fen, const std::vector<std::string>& moves, std::string* why = nullptr) {
  int side = setPosition(fen);
  for (const std::string& m : moves) {
    ScoredMove move;
    if (!parseAlgebraicMove(board, m.c_str(), 1, side, move)) {
      if (why) *why = m;
      return false;
    }
    playGameMove(board, move, side);
    side = 1 - side;
  }
  return true;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> all;
  std::string w;
  while (in >> w) all.push_back(w);
  return all;
}

TEST(Protocol2, FeaturesAnswerProtover2AndRepliesArePassedOver) {
  BlackBoxResult r = runX("xboard\nprotover 2\naccepted ping\nrejected san\naccepted done\nprotover 1\nping 1\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(replies(r), std::string(kFeatures) + "pong 1\n");
}

// Each of these is understood and answered with nothing, least of all a move.
TEST(Protocol2, CommandsAnsweredWithNothing) {
  const char* silent[] = {
      "xboard", "accepted usermove", "rejected colors", "new", "variant normal", "random", "force",
      "level 40 5 0", "level 40 0:30 0", "level 0 2 12", "level 0 1:30 1.5", "st 5", "sd 3",
      "time 3000", "otim 2990", "draw", "hint", "computer", "name Some Engine 1.0", "rating 2000 1800",
      "ics -", "cores 2", "cores 300", "result 1-0 {White mates}", "result *", "post", "nopost", "easy", "hard",
      "option Book=0", "option Book=1", "option Game logs=1", "exit", ".", "?", "white", "black",
  };
  for (const char* command : silent) {
    BlackBoxResult r = runX(std::string("xboard\n") + command + "\nping 9\n");
    ASSERT_TRUE(r.exitedWith(0)) << command << ": " << r.describe();
    EXPECT_EQ(replies(r), "pong 9\n") << command;
  }
}

TEST(Protocol2, UnknownCommandsAndIllegalMovesGetTheProtocolsErrors) {
  struct Case {
    const char* input;
    const char* reply;
  } cases[] = {
      {"foo bar", "Error (unknown command): foo"},
      {"nps 1000", "Error (unknown command): nps"},
      {"playother", "Error (unknown command): playother"},
      {"usermove e2e5", "Illegal move: e2e5"},
      {"usermove e7e5", "Illegal move: e7e5"},      // not White's move
      {"usermove zzzz", "Illegal move: zzzz"},
      {"usermove e1g1", "Illegal move: e1g1"},
      {"usermove", "Illegal move: "},
      {"option Hash=64", "Error (unknown option): Hash=64"},
      {"option Book=2", "Error (unknown option): Book=2"},
      {"variant suicide", "Error (unsupported variant): suicide"},
      {"undo", "Error (command not legal now): undo"},
      {"remove", "Error (command not legal now): remove"},
      {"memory 0", "Error (bad size): memory 0"},
      {"cores 0", "Error (bad count): cores 0"},
      {"cores many", "Error (bad count): cores many"},
      {"level 40 x 0", "Error (bad time control): level 40 x 0"},
      {"sd deep", "Error (bad depth): sd deep"},
      {"time soon", "Error (bad time): time soon"},
  };
  for (const Case& c : cases) {
    BlackBoxResult r = runX(std::string("xboard\nforce\n") + c.input + "\nping 2\n");
    ASSERT_TRUE(r.exitedWith(0)) << c.input << ": " << r.describe();
    EXPECT_EQ(replies(r), std::string(c.reply) + "\npong 2\n") << c.input;
  }
}

// Moves come with or without "usermove"; in force mode nothing answers them.
TEST(Protocol2, MovesInForceModeArePlayedSilently) {
  BlackBoxResult r = runX("xboard\nforce\nusermove e2e4\ne7e5\nusermove g1f3\nusermove g1f3\nping 3\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(replies(r), "Illegal move: g1f3\npong 3\n");
}

// "ping" sent while the engine thinks is answered after its move.
TEST(Protocol2, PingWhileThinkingIsAnsweredAfterTheMove) {
  BlackBoxResult r = runX("xboard\nnew\nsd 3\nusermove e2e4\nping 4\nping 5\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(replies(r));
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[lines.size() - 2], "pong 4");
  EXPECT_EQ(lines.back(), "pong 5");
  const std::string& move = lines[lines.size() - 3];
  ASSERT_TRUE(matches(move, "move %m")) << r.out;
  EXPECT_TRUE(legalLine(kStart, {"e2e4", move.substr(5)}));
  for (size_t i = 0; i + 3 < lines.size(); i++) {
    ThinkingLine t;
    EXPECT_TRUE(parseThinking(lines[i], t)) << lines[i];
    EXPECT_LE(t.depth, 3);
  }
}

// After its move the engine's hint is the reply its variation expected.
TEST(Protocol2, HintAfterTheMoveIsTheExpectedReply) {
  BlackBoxResult r = runX("xboard\nnew\nsd 4\nusermove e2e4\nping 1\nhint\nusermove a2a3\nping 2\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(replies(r));
  size_t move = 0;
  while (move < lines.size() && lines[move].compare(0, 5, "move ") != 0) move++;
  ASSERT_LT(move + 2, lines.size()) << r.out;
  EXPECT_EQ(lines[move + 1], "pong 1");
  ASSERT_TRUE(matches(lines[move + 2], "Hint: %m")) << r.out;
  EXPECT_TRUE(legalLine(kStart, {"e2e4", lines[move].substr(5), lines[move + 2].substr(6)})) << r.out;
  // The hint belongs to that position only.
  EXPECT_EQ(countOf(r.out, "Hint:"), 1);
}

// setboard takes the whole FEN: castling rights, the en-passant target, the clocks.
TEST(Protocol2, SetboardReadsRightsTargetAndClocks) {
  struct Case {
    const char* fen;
    const char* moves;
    const char* replies;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1 e1c1", "Illegal move: e1g1\nIllegal move: e1c1\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1 e1c1 e8g8", "Illegal move: e1g1\nIllegal move: e8g8\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e1c1", ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "Illegal move: e5d6\n"},
  };
  for (const Case& c : cases) {
    std::string input = std::string("xboard\nforce\nsetboard ") + c.fen + "\n";
    for (const std::string& m : words(c.moves)) input += "usermove " + m + "\n";
    BlackBoxResult r = runX(input + "ping 1\n");
    ASSERT_TRUE(r.exitedWith(0)) << c.fen << ": " << r.describe();
    EXPECT_EQ(replies(r), std::string(c.replies) + "pong 1\n") << c.fen;
  }
}

// The old way of setting up: "edit" with its sub-commands; a king and a rook
// at home may castle, and "ping" is still answered in the middle.
TEST(Protocol2, EditSetsUpAPosition) {
  BlackBoxResult r = runX("xboard\nforce\nedit\n#\nKe1\nRh1\nping 1\nc\nKe8\n.\nusermove e1g1\n"
                          "usermove e8d8\nusermove e2e4\nping 2\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(replies(r), "pong 1\nIllegal move: e2e4\npong 2\n");
}

// An undo back to the set-up position gives the en-passant capture back too.
TEST(Protocol2, UndoToTheSetUpKeepsItsTarget) {
  BlackBoxResult r = runX("xboard\nforce\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\nusermove e5d6\nundo\n"
                          "usermove e5d6\nusermove e8f8\nremove\nusermove e5d6\nping 1\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(replies(r), "pong 1\n");
}

// The half-move clock of the FEN: one more quiet move reaches fifty moves,
// and the engine, on move, claims the draw instead of searching.
TEST(Protocol2, HalfMoveClockOfTheFenCountsForTheFiftyMoveRule) {
  BlackBoxResult r = runX("xboard\nnew\nsetboard 4k3/8/8/8/8/8/8/4K2R w - - 99 80\nusermove h1h2\nping 1\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(replies(r), "1/2-1/2 {Draw by fifty-move rule}\npong 1\n");
}

// An illegal or malformed position is refused and changes nothing; moves and
// "go" are refused until a position is accepted.
TEST(Protocol2, IllegalPositionsAreRefused) {
  const char* refused[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
      "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K2p b - - 0 1",
      "4k3/8/8/3p4/8/8/8/4K3 w - e6 0 1",
      "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
      "",
  };
  for (const char* fen : refused) {
    BlackBoxResult r = runX(std::string("xboard\nforce\nusermove e2e4\nsetboard ") + fen +
                            "\nusermove e7e5\ngo\nsetboard " + kStart + "\nusermove e2e4\nping 1\n");
    ASSERT_TRUE(r.exitedWith(0)) << fen << ": " << r.describe();
    EXPECT_EQ(replies(r),
              "tellusererror Illegal position\nIllegal move: e7e5\nError (illegal position): go\npong 1\n")
        << fen;
  }
}

// Mate scores in the protocol's form, and every variation legal to its end.
TEST(Protocol2, MateScoresAndLegalVariations) {
  struct Case {
    const char* fen;
    int score;  // of the deepest line
    const char* move;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 100001, "a1a8"},
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -100001, "a8b8"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 100001, "h5f7"},
      // A mate in two once showed as 100001.
      {"2R5/3k1p1p/3p4/pp2P1Q1/4P3/1P1P3P/1P3P2/R5K1 w - - 3 25", 100002, "g5d8"},
  };
  for (const char* search : kSearchOptions)
  for (const Case& c : cases) {
    SCOPED_TRACE(search);
    BlackBoxResult r = runX(std::string("xboard\n") + search + "force\nsetboard " + c.fen + "\nsd 4\ngo\n");
    ASSERT_TRUE(r.exitedWith(0)) << c.fen << ": " << r.describe();
    std::vector<ThinkingLine> lines = thinkingLines(replies(r));
    ASSERT_FALSE(lines.empty()) << r.out;
    // A fail high or low shows its move with no mark after it.
    for (const std::string& line : splitLines(replies(r)))
      EXPECT_TRUE(line.empty() || (line.back() != '!' && line.back() != '?')) << line;
    EXPECT_EQ(lines.back().score, c.score) << c.fen << "\n" << r.out;
    EXPECT_TRUE(contains(replies(r), std::string("\nmove ") + c.move + "\n")) << r.out;
    for (const ThinkingLine& t : lines) {
      std::string why;
      EXPECT_TRUE(legalLine(c.fen, t.pv, &why)) << c.fen << ": " << why << " in\n" << r.out;
      if (t.score > 100000 || t.score < -100000) {
        EXPECT_EQ(t.score, c.score) << c.fen << "\n" << r.out;
      }
    }
  }
}

// The lines after 1.e4 e5 2.Nf3 once showed stale entries (b8c6 b1c3 g8f6 f3d4 g8f6).
TEST(Protocol2, VariationsStopAtTheFirstMoveThatIsNotLegal) {
  for (const char* search : kSearchOptions) {
  SCOPED_TRACE(search);
  BlackBoxResult r = runX(std::string("xboard\n") + search + "force\nusermove e2e4\nusermove e7e5\nusermove g1f3\nsd 6\ngo\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<ThinkingLine> lines = thinkingLines(replies(r));
  ASSERT_GE(lines.size(), 6u) << r.out;
  for (const ThinkingLine& t : lines) {
    std::vector<std::string> line = {"e2e4", "e7e5", "g1f3"};
    line.insert(line.end(), t.pv.begin(), t.pv.end());
    std::string why;
    EXPECT_TRUE(legalLine(kStart, line, &why)) << why << " in\n" << r.out;
    EXPECT_NE(t.pv[0][0], '(');
  }
  }
}

// "option MultiPV=N": each depth's thinking lines are the best N root
// moves', best first, of the same depth, each legal; the move is the
// first's. Values out of 1..256 are refused and the old one kept; the
// classic search shows one line whatever the option says.
TEST(Protocol2, MultiPvShowsSeveralLinesOfEachDepth) {
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const std::string set = "xboard\nprotover 2\noption MultiPV=3\noption MultiPV=0\noption MultiPV=257\noption MultiPV=x\n";
  const std::string go = "force\nsetboard " + fen + "\nsd 5\ngo\n";
  BlackBoxResult r = runX(set + go);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  for (const char* value : {"0", "257", "x"})
    EXPECT_TRUE(contains(replies(r), std::string("\nError (MultiPV wants 1 to 256): MultiPV=") + value + "\n"))
        << r.out;
  std::vector<ThinkingLine> lines = thinkingLines(replies(r));
  ASSERT_EQ(lines.size(), 15u) << r.out;
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].depth, (int)i / 3 + 1) << r.out;
    std::string why;
    EXPECT_TRUE(legalLine(fen, lines[i].pv, &why)) << why << " in\n" << r.out;
    for (size_t k = i - i % 3; k < i; k++) {
      EXPECT_GE(lines[k].score, lines[i].score) << r.out;
      EXPECT_NE(lines[k].pv[0], lines[i].pv[0]) << r.out;
    }
  }
  EXPECT_TRUE(contains(replies(r), "\nmove " + lines[12].pv[0] + "\n")) << r.out;

  BlackBoxResult classic = runX(set + "option Search=classic\n" + go);
  BlackBoxResult plain = runX("xboard\nprotover 2\noption Search=classic\n" + go);
  ASSERT_TRUE(classic.exitedWith(0)) << classic.describe();
  std::vector<ThinkingLine> one = thinkingLines(replies(classic)), expected = thinkingLines(replies(plain));
  ASSERT_EQ(one.size(), expected.size()) << classic.out;
  for (size_t i = 0; i < one.size(); i++) {
    EXPECT_EQ(one[i].depth, expected[i].depth);
    EXPECT_EQ(one[i].nodes, expected[i].nodes);
    EXPECT_EQ(one[i].pv, expected[i].pv);
  }
}

// With a time control the clock is the wall's: "time" and "otim" set it, and
// the move comes with no line after it.
TEST(Protocol2, LevelAndTimeGiveAMoveAndNothingAfterIt) {
  BlackBoxResult r = runX("xboard\nnew\nlevel 40 0:02 0\npost\ntime 150\notim 150\nusermove d2d4\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = splitLines(replies(r));
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(matches(lines.back(), "move %m")) << r.out;
  EXPECT_TRUE(legalLine(kStart, {"d2d4", lines.back().substr(5)}));
}

// "nopost" keeps the thinking lines back; the move still comes.
TEST(Protocol2, NopostPrintsOnlyTheMove) {
  BlackBoxResult r = runX("xboard\nnew\nnopost\nsd 3\nusermove e2e4\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  ASSERT_TRUE(matches(replies(r), "move %m\n")) << r.out;
}

TEST(Protocol2, MemoryResizesTheTableWithinTheSize) {
  BlackBoxResult r = runX("xboard\nmemory 3\nmemory 3\nmemory 2\nping 1\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  // The start-up's table of 1 MB, then two of 2 MB: the second "memory 3" changes
  // nothing. What "memory" prints is no command: each line is a "#" comment.
  auto asComments = [](const std::string& lines) {
    std::string commented;
    for (size_t at = 0; at < lines.size();) {
      size_t end = lines.find('\n', at);
      commented += "# " + lines.substr(at, end + 1 - at);
      at = end + 1;
    }
    return commented;
  };
  EXPECT_TRUE(contains(r.out, tableLines(1) + asComments(tableLines(2)) + asComments(tableLines(2)) + "pong 1\n"))
      << r.out;
  EXPECT_EQ(countOf(r.out, "\nMask: "), 1);
}

// "option Game logs=0" stops the logs from its own line on; "=1" resumes them.
TEST(Protocol2, GameLogOption) {
  BlackBoxResult r = runX("xboard\noption Game logs=0\nping 1\nping 2\noption Game logs=1\nping 3\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(r.files.empty()) << "a log in the working directory";
  const std::string& log = r.stateFiles["game.001"];
  EXPECT_TRUE(contains(log, "entree: option Game logs=0\n")) << log;
  EXPECT_FALSE(contains(log, "ping 1"));
  EXPECT_FALSE(contains(log, "ping 2"));
  EXPECT_TRUE(contains(log, "entree: ping 3\n")) << log;
}

// Held to the weakest rating the engine still takes a queen left hanging,
// searching each move one ply; a rating it cannot read is an unknown option.
TEST(Protocol2, StrengthOptions) {
  for (const char* search : kSearchOptions) {
    SCOPED_TRACE(search);
    BlackBoxResult r = runX(std::string("xboard\nprotover 2\n") + search +
                            "option UCI_LimitStrength=1\noption UCI_Elo=900\noption UCI_Elo=weak\n"
                            "setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1\nst 5\ngo\n");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_TRUE(contains(r.out, "Error (unknown option): UCI_Elo=weak\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "move d2d5\n")) << r.out;
    std::vector<ThinkingLine> lines;
    for (const std::string& l : splitLines(r.out)) {
      ThinkingLine t;
      if (parseThinking(l, t)) lines.push_back(t);
    }
    ASSERT_FALSE(lines.empty()) << r.out;
    EXPECT_EQ(lines.back().depth, 1) << r.out;
  }
}

// With a book the engine plays its move at once and prints no line for it;
// with the book off it searches.
TEST(Protocol2, BookOptionTurnsTheBookOff) {
  BlackBoxDir dir;
  ASSERT_TRUE(buildBookOf(dir, "1.e4 e5"));
  BlackBoxResult booked = runZerdoIn(dir, "xboard\nbk\nnew\nsd 2\nusermove e2e4\nbk\n", kArgs);
  ASSERT_TRUE(booked.exitedWith(0)) << booked.describe();
  EXPECT_EQ(afterStartup(booked.out), " e2e4 100%\n\nmove e7e5\n no book moves\n\n");
  BlackBoxResult searched = runZerdoIn(dir, "xboard\nnew\noption Book=0\nsd 2\nusermove e2e4\n", kArgs);
  ASSERT_TRUE(searched.exitedWith(0)) << searched.describe();
  EXPECT_FALSE(thinkingLines(afterStartup(searched.out)).empty()) << searched.out;
}

// The thinking lines got are the first of expected: depth, score, nodes and line.
void expectSameFirstLines(const std::vector<ThinkingLine>& expected, const std::vector<ThinkingLine>& got) {
  for (size_t i = 0; i < got.size() && i < expected.size(); i++) {
    EXPECT_EQ(got[i].depth, expected[i].depth) << i;
    EXPECT_EQ(got[i].score, expected[i].score) << i;
    EXPECT_EQ(got[i].nodes, expected[i].nodes) << i;
    EXPECT_EQ(got[i].pv, expected[i].pv) << i;
  }
}

// The last "move ..." line of the replies, or "".
std::string moveLineOf(const std::string& text) {
  std::string move;
  for (const std::string& line : splitLines(text))
    if (matches(line, "move %m")) move = line;
  return move;
}

// Every line of the replies that is not a thinking line.
std::string answersBesideThinking(const std::string& text) {
  std::string answers;
  for (const std::string& line : splitLines(text)) {
    ThinkingLine t;
    if (!parseThinking(line, t)) answers += line + "\n";
  }
  return answers;
}

// Every command that runs alongside a search is answered for the game's
// position, and leaves the search as it was: with them sent during a
// fixed-depth search, the thinking lines (but for their times) and the move
// are those of the same search without them. "bk" lists the book moves of
// the position searched, not of a position inside the search. ("nopost"
// would keep the lines back; "ping" is answered after the move.)
TEST(Protocol2, CommandsDuringASearchLeaveItAsItWas) {
  // Each search deep enough that the commands come while it runs.
  struct Choice {
    const char* option;
    const char* depth;
  } choices[] = {{"option Search=classic\n", "sd 7\n"}, {"", "sd 16\n"}};
  for (const Choice& choice : choices) {
  SCOPED_TRACE(choice.option);
  BlackBoxDir dir;
  ASSERT_TRUE(buildBookOf(dir, "1.e4 e5 2.Nf3 Nc6"));
  const std::string start =
      std::string("xboard\n") + choice.option + "force\nusermove e2e4\noption Book=0\n" + choice.depth + "go\n";
  const char* const alongside[] = {
      "bk", "xboard", "protover 2", "accepted ping", "rejected san", "variant normal", "random",
      "level 40 5 0", "st 30", "sd 2", "time 20000", "otim 20000", "draw", "hint", "hard", "easy",
      "post", ".", "name Someone", "rating 2000 1900", "ics -", "computer", "cores 2",
      "option Book=0", "bk", "ping 7"};
  std::string during;
  for (const char* command : alongside) during += std::string(command) + "\n";
  BlackBoxResult alone = runZerdoIn(dir, start, kArgs);
  BlackBoxResult joined = runZerdoIn(dir, start + during, kArgs);
  ASSERT_TRUE(alone.exitedWith(0)) << alone.describe();
  ASSERT_TRUE(joined.exitedWith(0)) << joined.describe();

  std::vector<ThinkingLine> expected = thinkingLines(replies(alone));
  std::vector<ThinkingLine> got = thinkingLines(replies(joined));
  ASSERT_GE(expected.size(), 5u) << alone.out;
  ASSERT_EQ(got.size(), expected.size()) << joined.out;
  expectSameFirstLines(expected, got);
  std::string move = moveLineOf(replies(alone));
  ASSERT_FALSE(move.empty()) << alone.out;
  std::string answers = answersBesideThinking(replies(joined));
  std::string features = kFeatures;
  features.replace(features.find("Book -check 1"), 13, "Book -check 0");
  if (*choice.option) features.replace(features.find("*tournament /// classic"), 23, "tournament /// *classic");
  EXPECT_EQ(answers, " e7e5 100%\n\n" + features + " e7e5 100%\n\n" + move + "\npong 7\n") << joined.out;
  }
}

// "nopost" alongside a search keeps the rest of its lines back and changes
// nothing else: the lines shown before it are the first of the same search
// without it, and the move is the same.
TEST(Protocol2, NopostDuringASearchOnlyKeepsItsLinesBack) {
  const char* const options[] = {"option Search=classic\nsd 7\n", "sd 16\n"};
  for (const char* option : options) {
    SCOPED_TRACE(option);
    BlackBoxDir dir;
    const std::string start = std::string("xboard\n") + option + "force\nusermove e2e4\noption Book=0\ngo\n";
    BlackBoxResult alone = runZerdoIn(dir, start, kArgs);
    BlackBoxResult joined = runZerdoIn(dir, start + "nopost\nping 3\n", kArgs);
    ASSERT_TRUE(alone.exitedWith(0)) << alone.describe();
    ASSERT_TRUE(joined.exitedWith(0)) << joined.describe();
    std::vector<ThinkingLine> expected = thinkingLines(replies(alone));
    std::vector<ThinkingLine> got = thinkingLines(replies(joined));
    ASSERT_GE(expected.size(), 5u) << alone.out;
    ASSERT_LT(got.size(), expected.size()) << joined.out;
    expectSameFirstLines(expected, got);
    std::string move = moveLineOf(replies(alone));
    ASSERT_FALSE(move.empty()) << alone.out;
    std::string answers = answersBesideThinking(replies(joined));
    EXPECT_EQ(answers, move + "\npong 3\n") << joined.out;
  }
}

// Without -x every answer stays that of the old dialect: protover answers nothing.
TEST(Protocol2, WithoutTheOptionProtoverSendsNoFeatures) {
  BlackBoxResult r = runZerdo("xboard\nprotover 2\nping 1\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_FALSE(contains(r.out, "feature"));
  EXPECT_FALSE(contains(r.out, "pong"));
}

// ---- sessions that wait for the engine ----

class Protocol2Session {
 public:
  Protocol2Session() { started_ = process_.start(dir_, ZERDO_BINARY, kArgs); }
  bool started() const { return started_; }
  void send(const std::string& text) { process_.send(text); }
  // Waits for a line holding `part` after what was seen so far; returns the line.
  std::string waitFor(const std::string& part) {
    std::string line;
    while (nextLine(line))
      if (contains(line, part)) return line;
    ADD_FAILURE() << "no \"" << part << "\" in:\n" << process_.out();
    return "";
  }
  // The next thinking line; one with no moves when none comes.
  ThinkingLine waitForThinking() {
    std::string line;
    ThinkingLine t;
    while (nextLine(line))
      if (parseThinking(line, t)) return t;
    ADD_FAILURE() << "no thinking line in:\n" << process_.out();
    return ThinkingLine();
  }
  size_t mark() const { return seen_; }
  pid_t pid() const { return process_.pid(); }
  void sendSignal(int sig) { process_.sendSignal(sig); }
  BlackBoxResult waitForEnd() { return process_.waitForEnd(dir_); }
  std::string since(size_t from) const { return process_.out().substr(from); }
  BlackBoxResult finish() { return process_.finish(dir_); }

 private:
  bool nextLine(std::string& line) {
    if (!process_.waitForOutput("\n", seen_)) return false;
    size_t end = process_.out().find('\n', seen_);
    line = process_.out().substr(seen_, end - seen_);
    seen_ = end + 1;
    return true;
  }

  BlackBoxDir dir_;
  BlackBoxProcess process_;
  bool started_ = false;
  size_t seen_ = 0;
};

// Analysis starts at once, answers ".", and starts again on every change of
// the position; its lines have no "(" and no move is ever played.
TEST(Protocol2, AnalysisStartsAtOnceAndFollowsThePosition) {
  for (const char* search : kSearchOptions) {
  SCOPED_TRACE(search);
  Protocol2Session s;
  ASSERT_TRUE(s.started());
  s.send(std::string("xboard\n") + search + "protover 2\n");
  s.waitFor("feature done=1");
  s.send("new\npost\nanalyze\n");
  ThinkingLine first = s.waitForThinking();
  ASSERT_FALSE(first.pv.empty());
  EXPECT_TRUE(legalLine(kStart, first.pv)) << first.pv[0];
  s.send(".\n");
  std::string status = s.waitFor("stat01: ");
  EXPECT_TRUE(matches(status, "stat01: %d %d %d %d 20 %m")) << status;
  struct Step {
    const char* line;
    const char* fen;
  } steps[] = {
      {"usermove e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"undo", kStart},
      {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"},
      {"new", kStart},
  };
  for (const Step& step : steps) {
    s.send(std::string(step.line) + "\nping 1\n");
    s.waitFor("pong 1");
    ThinkingLine t = s.waitForThinking();
    ASSERT_FALSE(t.pv.empty()) << step.line;
    EXPECT_TRUE(legalLine(step.fen, t.pv)) << step.line << ": " << t.pv[0];
  }
  s.send("exit\nping 2\n");
  s.waitFor("pong 2");
  size_t after = s.mark();
  s.send("ping 3\nquit\n");
  BlackBoxResult r = s.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(r.out.substr(after), "pong 3\n");
  EXPECT_FALSE(contains(r.out, "move "));
  EXPECT_FALSE(contains(r.out, " ("));
  }
}

// "?" ends the search with its best move; no line of a lower depth follows
// the last one before the move.
TEST(Protocol2, MoveNowEndsTheSearch) {
  Protocol2Session s;
  ASSERT_TRUE(s.started());
  s.send("xboard\nnew\nlevel 0 60 0\ntime 360000\notim 360000\npost\nusermove e2e4\n");
  for (ThinkingLine t = s.waitForThinking(); t.depth < 5; t = s.waitForThinking())
    ASSERT_FALSE(t.pv.empty());
  s.send("?\n");
  std::string move = s.waitFor("move ");
  s.send("ping 7\nquit\n");
  BlackBoxResult r = s.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  ASSERT_TRUE(matches(move, "move %m")) << move;
  EXPECT_TRUE(legalLine(kStart, {"e2e4", move.substr(5)}));
  std::vector<std::string> lines = splitLines(replies(r));
  int deepest = 0;
  bool moved = false;
  for (const std::string& line : lines) {
    if (line == move) {
      moved = true;
      continue;
    }
    if (moved) {
      EXPECT_EQ(line, "pong 7");
      continue;
    }
    ThinkingLine t;
    ASSERT_TRUE(parseThinking(line, t)) << line;
    EXPECT_GE(t.depth, deepest) << line;
    deepest = t.depth;
  }
}

// "st" gives a time per move that is lost if not spent: each search answers
// near the end of it (about 950 ms of "st 1", the margin kept, on a clock of
// hundredths), not when its move settles, as the tournament search used to
// at about 600 ms. Measured from before "go", so a loaded machine only
// makes it longer.
TEST(Protocol2, StIsSearchedToItsEnd) {
  for (const char* option : kSearchOptions) {
    SCOPED_TRACE(option);
    Protocol2Session s;
    ASSERT_TRUE(s.started());
    s.send(std::string("xboard\nprotover 2\n") + option + "new\nst 1\nping 1\n");
    s.waitFor("pong 1");
    auto asked = std::chrono::steady_clock::now();
    s.send("go\n");
    std::string move = s.waitFor("move ");
    auto answered = std::chrono::steady_clock::now();
    s.send("quit\n");
    ASSERT_TRUE(s.finish().exitedWith(0));
    EXPECT_TRUE(matches(move, "move %m")) << move;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(answered - asked).count(), 900);
  }
}

// A game as python-chess's xboard client plays it: handshake, ping, the
// position by setboard and usermove, the clocks, go, "?", force, result.
TEST(Protocol2, PythonChessSession) {
  Protocol2Session s;
  ASSERT_TRUE(s.started());
  s.send("xboard\nprotover 2\n");
  s.waitFor("feature done=1");
  s.send("ping 1\n");
  s.waitFor("pong 1");
  const char* fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  s.send(std::string("new\nforce\nsetboard ") + fen + "\nusermove e7e5\nusermove g1f3\nping 2\n");
  s.waitFor("pong 2");
  s.send("st 1\ntime 6000\notim 6000\nnopost\neasy\ngo\n");
  std::string move = s.waitFor("move ");
  ASSERT_TRUE(matches(move, "move %m")) << move;
  EXPECT_TRUE(legalLine(fen, {"e7e5", "g1f3", move.substr(5)}));
  s.send("?\nforce\nping 3\n");
  s.waitFor("pong 3");
  s.send("usermove b1c3\nping 4\n");
  s.waitFor("pong 4");
  s.send("result * {game aborted}\nnew\nforce\nsetboard " + std::string(kStart) +
         "\nusermove e2e4\nst 30\npost\ngo\n");
  s.waitForThinking();
  s.send("?\n");
  move = s.waitFor("move ");
  EXPECT_TRUE(legalLine(kStart, {"e2e4", move.substr(5)})) << move;
  s.send("force\nresult 1-0 {White mates}\nping 5\nquit\n");
  s.waitFor("pong 5");
  BlackBoxResult r = s.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_FALSE(contains(r.out, "Illegal"));
  EXPECT_FALSE(contains(r.out, "Error"));
}

// A board of queens has a capture tree no search finishes: the search still
// answers "?" and the end of its time, and "ping" after it.
TEST(Protocol2, ASearchOfAVastCaptureTreeStops) {
  for (const char* fen : {"qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1",
                          "qqqqkqqq/qqrrbbnn/8/8/8/8/QQRRBBNN/QQQQKQQQ w - - 0 1"}) {
    SCOPED_TRACE(fen);
    Protocol2Session s;
    ASSERT_TRUE(s.started());
    s.send(std::string("xboard\nprotover 2\nforce\nsetboard ") + fen + "\nst 1\ngo\n");
    s.waitFor("move ");
    s.send(std::string("force\nsetboard ") + fen + "\nst 1000\ngo\n?\nping 1\n");
    s.waitFor("move ");
    s.waitFor("pong 1");
    s.send("quit\n");
    EXPECT_TRUE(s.finish().exitedWith(0));
  }
}

// The table's pages are written when "memory" makes it, before "pong".
TEST(Protocol2, TheTableIsMadeReadyBeforePong) {
  Protocol2Session s;
  ASSERT_TRUE(s.started());
  s.send("xboard\nprotover 2\nmemory 64\nping 1\n");
  s.waitFor("pong 1");
  EXPECT_GE(residentKilobytes(s.pid()), 64 * 1024);
  s.send("quit\n");
  EXPECT_TRUE(s.finish().exitedWith(0));
}

// SIGTERM and SIGINT end the engine, idle, thinking or analysing.
TEST(Protocol2, TermAndIntEndTheEngine) {
  const char* states[] = {"", "new\nusermove e2e4\n", "new\nanalyze\n"};
  for (int sig : {SIGTERM, SIGINT})
    for (const char* state : states) {
      SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM " : "SIGINT ") + state);
      Protocol2Session s;
      ASSERT_TRUE(s.started());
      s.send(std::string("xboard\nprotover 2\npost\n") + state + "ping 1\n");
      if (*state) s.waitForThinking();
      else s.waitFor("pong 1");
      s.sendSignal(sig);
      EXPECT_TRUE(s.waitForEnd().exitedWith(0));
    }
}

// ---- pondering ("hard")

// The engine plays Black against 1.e4 with pondering on; the search's limits
// come in `limits`. Returns the engine's reply, "" when none came.
std::string ponderingGameAfterE4(Protocol2Session& s, const char* search, const std::string& limits) {
  s.send(std::string("xboard\nprotover 2\n") + search + "new\nhard\npost\n" + limits + "usermove e2e4\n");
  std::string move = s.waitFor("move ");
  return matches(move, "move %m") ? move.substr(5) : "";
}

// The first of a few quiet moves that is legal after `played` and is not `unlike`.
std::string someLegalMove(const std::vector<std::string>& played, const std::string& unlike) {
  for (const char* candidate : {"a2a3", "h2h3", "b1c3", "g1f3", "a2a4", "h2h4", "b2b3", "g2g3", "e1e2"}) {
    std::vector<std::string> line = played;
    line.push_back(candidate);
    if (candidate != unlike && legalLine(kStart, line)) return candidate;
  }
  return "";
}

// The output up to its first move: what came after it is the next search's.
std::string beforeTheMove(const std::string& out) {
  std::string lines = "\n" + out;
  size_t move = lines.find("\nmove ");
  return move == std::string::npos ? out : lines.substr(1, move);
}

// The lines of the output since `from` that are neither thinking lines nor empty.
std::vector<std::string> answersSince(const Protocol2Session& s, size_t from) {
  std::vector<std::string> answers;
  for (const std::string& line : splitLines(s.since(from))) {
    ThinkingLine t;
    if (!line.empty() && !parseThinking(line, t)) answers.push_back(line);
  }
  return answers;
}

// After its move the engine searches the reply it expects on the opponent's
// time: every line leads with that reply (the hint), no move comes, and
// "ping" is answered at once. The reply played is a hit: the search goes on,
// no new one starts at depth 1, and its move follows. Another reply is a
// miss: a search of the real position starts and moves. After "easy" the
// engine thinks on its own time only.
TEST(Protocol2, PonderingHitAndMiss) {
  for (const char* search : kSearchOptions) {
    SCOPED_TRACE(search);
    Protocol2Session s;
    ASSERT_TRUE(s.started());
    std::string first = ponderingGameAfterE4(s, search, "sd 4\n");
    ASSERT_FALSE(first.empty());
    size_t afterMove = s.mark();
    std::vector<ThinkingLine> pondered;
    do {
      pondered.push_back(s.waitForThinking());
      ASSERT_FALSE(pondered.back().pv.empty());
    } while (pondered.back().depth < 4);
    s.send("hint\nping 1\n");
    s.waitFor("pong 1");
    std::vector<std::string> answers = answersSince(s, afterMove);
    ASSERT_EQ(answers.size(), 2u) << s.since(afterMove);
    ASSERT_TRUE(matches(answers[0], "Hint: %m")) << answers[0];
    EXPECT_EQ(answers[1], "pong 1");
    std::string hint = answers[0].substr(6);
    for (const ThinkingLine& t : thinkingLines(s.since(afterMove))) {
      EXPECT_EQ(t.pv[0], hint);
      std::vector<std::string> line = {"e2e4", first};
      line.insert(line.end(), t.pv.begin(), t.pv.end());
      std::string why;
      EXPECT_TRUE(legalLine(kStart, line, &why)) << why << " in\n" << s.since(afterMove);
    }

    // The hit.
    size_t beforeHit = s.mark();
    s.send("usermove " + hint + "\n");
    std::string second = s.waitFor("move ");
    ASSERT_TRUE(matches(second, "move %m")) << second;
    second = second.substr(5);
    EXPECT_TRUE(legalLine(kStart, {"e2e4", first, hint, second})) << second;
    for (const ThinkingLine& t : thinkingLines(beforeTheMove(s.since(beforeHit))))
      EXPECT_GE(t.depth, 4) << s.since(beforeHit);

    // The miss: the engine ponders on its next expected reply; another is played.
    s.send("hint\nping 2\n");
    s.waitFor("pong 2");
    std::vector<std::string> hints = answersSince(s, beforeHit);
    ASSERT_GE(hints.size(), 2u) << s.since(beforeHit);
    std::string expected = matches(hints[hints.size() - 2], "Hint: %m") ? hints[hints.size() - 2].substr(6) : "";
    std::vector<std::string> played = {"e2e4", first, hint, second};
    std::string other = someLegalMove(played, expected);
    ASSERT_FALSE(other.empty());
    played.push_back(other);
    size_t beforeMiss = s.mark();
    s.send("usermove " + other + "\n");
    std::string third = s.waitFor("move ");
    ASSERT_TRUE(matches(third, "move %m")) << third;
    played.push_back(third.substr(5));
    EXPECT_TRUE(legalLine(kStart, played)) << third;
    // Lines of the ponder search may come before the miss is read; the new search starts at depth 1.
    std::vector<ThinkingLine> searched;
    for (const ThinkingLine& t : thinkingLines(beforeTheMove(s.since(beforeMiss))))
      if (t.pv[0] != expected) searched.push_back(t);
    ASSERT_FALSE(searched.empty()) << s.since(beforeMiss);
    EXPECT_EQ(searched[0].depth, 1) << s.since(beforeMiss);

    // "easy": no line after the next move.
    s.send("easy\nping 3\n");
    s.waitFor("pong 3");
    played.push_back(someLegalMove(played, ""));
    ASSERT_FALSE(played.back().empty());
    s.send("usermove " + played.back() + "\n");
    s.waitFor("move ");
    size_t afterLast = s.mark();
    s.send("ping 4\n");
    s.waitFor("pong 4");
    EXPECT_EQ(s.since(afterLast), "pong 4\n");
    s.send("quit\n");
    BlackBoxResult r = s.finish();
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(countOf(r.out, "\nmove "), 4) << r.out;
  }
}

// Commands during a ponder search with no depth limit: "ping", "?", "post"
// and the clocks leave it running (a line of it comes after them); "easy",
// "force", "new" and "undo" end it before they are done, and nothing follows;
// "quit" ends the engine.
TEST(Protocol2, CommandsDuringAPonderSearch) {
  struct Case {
    const char* commands;
    bool ponderGoesOn;
  } cases[] = {
      {"ping 8\n?\npost\ntime 5000\notim 5000\nbk\n", true},
      {"easy\n", false},
      {"force\n", false},
      {"new\n", false},
      {"undo\n", false},
      {"quit\n", false},
  };
  for (const char* search : kSearchOptions)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(search) + c.commands);
      Protocol2Session s;
      ASSERT_TRUE(s.started());
      std::string first = ponderingGameAfterE4(s, search, "st 0.2\n");
      ASSERT_FALSE(first.empty());
      ThinkingLine pondering = s.waitForThinking();
      ASSERT_FALSE(pondering.pv.empty());
      size_t from = s.mark();
      s.send(c.commands);
      if (!std::strcmp(c.commands, "quit\n")) {
        BlackBoxResult r = s.waitForEnd();
        EXPECT_TRUE(r.exitedWith(0)) << r.describe();
        EXPECT_TRUE(answersSince(s, from).empty()) << s.since(from);
        continue;
      }
      s.send("ping 9\n");
      s.waitFor("pong 9");
      if (c.ponderGoesOn) {
        ThinkingLine t = s.waitForThinking();
        ASSERT_FALSE(t.pv.empty());
        EXPECT_EQ(t.pv[0], pondering.pv[0]);
      } else {
        size_t after = s.mark();
        s.send("ping 10\n");
        s.waitFor("pong 10");
        EXPECT_EQ(s.since(after), "pong 10\n");
      }
      s.send("quit\n");
      BlackBoxResult r = s.finish();
      ASSERT_TRUE(r.exitedWith(0)) << r.describe();
      EXPECT_EQ(countOf(r.out, "\nmove "), 1) << r.out;
      EXPECT_FALSE(contains(r.out, "Error")) << r.out;
    }
}

// With the input at its end the ponder search stops: one move, and the engine ends.
TEST(Protocol2, PonderingEndsWithTheInput) {
  for (const char* search : kSearchOptions) {
    BlackBoxResult r = runX(std::string("xboard\n") + search + "new\nhard\npost\nsd 3\nusermove e2e4\n");
    ASSERT_TRUE(r.exitedWith(0)) << search << r.describe();
    EXPECT_EQ(countOf(r.out, "\nmove "), 1) << r.out;
  }
}

}  // namespace

// "cores N": the tournament search on N threads plays legal moves, its
// thinking lines with nodes that never fall; a change during the search
// waits for its end.
TEST(Protocol2, CoresSearchOnSeveralThreads) {
  Protocol2Session s;
  ASSERT_TRUE(s.started());
  s.send("xboard\nprotover 2\ncores 4\noption Book=0\nnew\nsd 9\npost\nusermove e2e4\n");
  std::string first = s.waitFor("move ");
  s.send("cores 1\nusermove d2d4\n");
  std::string second = s.waitFor("move ");
  s.send("ping 3\nquit\n");
  BlackBoxResult r = s.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  ASSERT_TRUE(matches(first, "move %m")) << first;
  ASSERT_TRUE(matches(second, "move %m")) << second;
  EXPECT_TRUE(legalLine(kStart, {"e2e4", first.substr(5), "d2d4", second.substr(5)})) << r.out;
  long long previous = 0;
  for (const std::string& line : splitLines(replies(r))) {
    ThinkingLine t;
    if (!parseThinking(line, t)) continue;
    if (t.depth == 1) previous = 0;
    EXPECT_GE(t.nodes, previous) << line;
    previous = t.nodes;
  }
  EXPECT_TRUE(contains(r.out, "pong 3")) << r.out;
}
