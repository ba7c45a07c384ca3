// Black-box tests of the UCI front end: build/zerdo driven through standard
// input, in a fresh directory each, after the token "uci".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "blackbox_support.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "console/turn.h"
#include "driver_blackbox_helpers.h"
#include "notation/parse.h"
#include "test_support.h"

using namespace zerdo_bb;

namespace {

const char kIdentity[] =
    "id name Zerdo 2.2.3\n"
    "id author the Zerdo developers\n"
    "option name Hash type spin default 1 min 1 max 2047\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name Clear Hash type button\n"
    "option name OwnBook type check default true\n"
    "option name Move Overhead type spin default 50 min 0 max 5000\n"
    "option name Ponder type check default false\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Game Log type check default true\n"
    "option name Search type combo default tournament var tournament var classic\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 2000 min 1000 max 2000\n"
    "uciok\n";

// Both searches, for the behaviour the protocol asks of either.
const char* const kSearches[] = {"tournament", "classic"};

std::string selecting(const std::string& search) { return "setoption name Search value " + search + "\n"; }

// An info line's pattern for the search: the tournament search's lines carry
// a seldepth after the depth (not the depth-0 answer with nothing to play).
std::string forSearch(const std::string& pattern, const std::string& search) {
  const std::string start = "info depth ";
  if (search != "tournament" || pattern.compare(0, start.size(), start) != 0) return pattern;
  size_t end = pattern.find(' ', start.size());
  if (end == std::string::npos || pattern.compare(start.size(), end - start.size(), "0") == 0) return pattern;
  return pattern.substr(0, end) + " seldepth %d" + pattern.substr(end);
}

// What the engine printed after its answer to the first "uci".
std::string afterUciok(const std::string& out) {
  size_t at = out.find("uciok\n");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no uciok in:\n" << out;
    return out;
  }
  return out.substr(at + 6);
}

std::vector<std::string> linesAfterUciok(const std::string& out) { return splitLines(afterUciok(out)); }

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.compare(0, start.size(), start) == 0) found.push_back(l);
  return found;
}

// The value after a keyword of an info line ("nodes", "depth"), or -1.
long long infoValue(const std::string& infoLine, const std::string& keyword) {
  size_t at = infoLine.find(" " + keyword + " ");
  if (at == std::string::npos) return -1;
  return std::atoll(infoLine.c_str() + at + keyword.size() + 2);
}

// A whole session with its input given at once; the end of input ends it
// as "quit" does, so the input ends with "quit" after its last search has
// been waited for (see UciProcess for sessions that must wait).
BlackBoxResult runUci(const std::string& input, const BlackBoxDir* dir = nullptr) {
  if (dir) return runZerdoIn(*dir, "uci\n" + input);
  return runZerdo("uci\n" + input);
}

// A running engine in UCI mode, fed line by line.
class UciProcess {
 public:
  explicit UciProcess(const BlackBoxDir& dir, std::vector<std::string> args = {"-h", "1"}) : dir_(dir) {
    started_ = process_.start(dir, ZERDO_BINARY, args);
    send("uci");
    EXPECT_TRUE(waitFor("uciok\n")) << process_.out();
  }
  void send(const std::string& line) { process_.send(line + "\n"); }
  // Waits until the output after the handshake holds `text` `count` times.
  bool waitFor(const std::string& text, int count = 1) {
    size_t from = 0;
    for (int i = 0; i < count; i++) {
      if (!process_.waitForOutput(text, from)) return false;
      from = process_.out().find(text, from) + text.size();
    }
    return true;
  }
  std::string out() const { return afterUciok(process_.out()); }
  BlackBoxResult finish() { return process_.finish(dir_); }
  BlackBoxResult waitForEnd() { return process_.waitForEnd(dir_); }
  void sendSignal(int sig) { process_.sendSignal(sig); }
  pid_t pid() const { return process_.pid(); }
  bool started() const { return started_; }

 private:
  const BlackBoxDir& dir_;
  BlackBoxProcess process_;
  bool started_ = false;
};

// A search that ends by itself, waited for, then "quit".
BlackBoxResult searchAndQuit(const std::string& commands, int bestmoves = 1) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send(commands);
  EXPECT_TRUE(engine.waitFor("bestmove ", bestmoves)) << engine.out();
  engine.send("quit");
  return engine.finish();
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string bestMoveOf(const std::string& out) {
  std::vector<std::string> moves = linesStartingWith(splitLines(out), "bestmove ");
  if (moves.empty()) return "";
  std::string m = moves.back().substr(9);
  return m.substr(0, m.find(' '));
}

// Commands that set options, each in a fresh engine, and what each answers
// after the handshake and before "readyok".
struct OptionReply {
  std::string input;
  std::string reply;
};

void expectOptionReplies(const std::vector<OptionReply>& cases) {
  for (const OptionReply& c : cases) {
    BlackBoxResult r = runUci(c.input + "\nisready\nquit\n");
    ASSERT_TRUE(r.exitedWith(0)) << c.input << "\n" << r.describe();
    EXPECT_EQ(afterUciok(r.out), c.reply + "readyok\n") << c.input;
  }
}

TEST(UciHandshake, TheTokenUciAnswersWithTheIdentityAndTheOptions) {
  BlackBoxResult r = runUci("isready\nuci\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  // The console prompt of the token ends on its own line.
  EXPECT_EQ(afterStartup(r.out), std::string("Blanc (1): \n") + kIdentity + "readyok\n" + kIdentity);
  EXPECT_EQ(r.err, "Could not open book file.\n");
}

TEST(UciHandshake, AfterXboardNoPromptComesFirstAndUnknownInputIsPassedOver) {
  BlackBoxResult r = runZerdo("xboard\nuci\n\n   \nxyzzy 12\nstop\nponderhit\ndebug on\nregister later\nisready\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterXboard(r.out), std::string(kIdentity) + "readyok\n");
}

TEST(UciHandshake, OptionDefaultsFollowTheCommandLine) {
  BlackBoxResult r = runZerdo("uci\nquit\n", {"-h", "16"});
  EXPECT_NE(r.out.find("option name Hash type spin default 16 min 1 max 2047\n"), std::string::npos) << r.out;
  BlackBoxResult quiet = runZerdo("uci\nposition startpos\ngo depth 1\nisready\nquit\n", {"-h", "1", "-n"});
  EXPECT_NE(quiet.out.find("option name Game Log type check default false\n"), std::string::npos) << quiet.out;
  EXPECT_TRUE(quiet.files.empty());
  EXPECT_TRUE(quiet.stateFiles.empty());
}

TEST(UciOptions, NamesOfSeveralWordsValuesAndClamping) {
  expectOptionReplies({
      {"setoption name Hash value 0", "info string Hash: 1 MB, 65536 positions\n"},
      {"setoption name hash value -40", "info string Hash: 1 MB, 65536 positions\n"},
      {"setoption name Hash value 4", "info string Hash: 4 MB, 262144 positions\n"},
      {"setoption name Hash value 5", "info string Hash: 4 MB, 262144 positions\n"},
      {"setoption name Hash value lots", "info string Hash wants a number of megabytes, not \"lots\"\n"},
      {"setoption name Clear Hash", ""},
      {"setoption name clear   hash", ""},
      {"setoption name OwnBook value false", ""},
      {"setoption name OwnBook value maybe", "info string OwnBook wants true or false, not \"maybe\"\n"},
      {"setoption name Move Overhead value 99999999999999999999", ""},
      {"setoption name Move Overhead value soon",
       "info string Move Overhead wants a number of milliseconds, not \"soon\"\n"},
      {"setoption name Ponder value true", ""},
      {"setoption name Game Log value TRUE", ""},
      {"setoption name UCI_LimitStrength value true", ""},
      {"setoption name UCI_LimitStrength value often",
       "info string UCI_LimitStrength wants true or false, not \"often\"\n"},
      {"setoption name UCI_Elo value 10", ""},
      {"setoption name UCI_Elo value 99999999999999999999", ""},
      {"setoption name UCI_Elo value strong", "info string UCI_Elo wants a rating from 1000 to 2000, not \"strong\"\n"},
      {"setoption name No Such Thing value 1", "info string no such option: No Such Thing\n"},
      {"setoption", "info string no such option: \n"},
  });
}

TEST(UciOptions, GameLogOffWritesNothingFurther) {
  BlackBoxDir dir;
  BlackBoxResult r =
      runUci("isready\nsetoption name game log value false\nisready\nucinewgame\nquit\n", &dir);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(r.files.empty()) << "a log in the working directory";
  EXPECT_EQ(r.stateFiles.count("game.002"), 0u);
  EXPECT_EQ(r.stateFiles["game.001"],
            entries({"entree: uci", "entree: isready", "entree: setoption name game log value false"}));
}

TEST(UciOptions, OwnBookPlaysTheBookAtOnceOrNot) {
  BlackBoxDir dir;
  ASSERT_TRUE(buildBookOf(dir, "1.e4 e5"));

  {
    UciProcess engine(dir);
    engine.send(selecting("classic") + "position startpos\ngo wtime 60000 btime 60000");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
    engine.send("setoption name OwnBook value false\nposition startpos\ngo depth 2");
    ASSERT_TRUE(engine.waitFor("bestmove ", 2)) << engine.out();
    engine.send("quit");
    BlackBoxResult r = engine.finish();
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = linesAfterUciok(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "info string Book - e2e4: 100%");
    EXPECT_TRUE(matches(lines[1], "info depth 0 score cp 0 nodes 0 time %d pv e2e4")) << lines[1];
    EXPECT_EQ(lines[2], "bestmove e2e4");
    EXPECT_TRUE(matches(lines[3], "info depth 1 score cp %d nodes %d nps %d time %d hashfull %d pv %m")) << lines[3];
  }
}

TEST(UciNewGame, OneLogPerGameAndAnEmptyTable) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send(selecting("classic") + "ucinewgame\nposition startpos\ngo depth 5");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  // The table is kept between the searches of a game...
  engine.send("position startpos moves e2e4\ngo depth 1");
  ASSERT_TRUE(engine.waitFor("bestmove ", 2)) << engine.out();
  // ... and emptied by the next game.
  engine.send("ucinewgame\nposition startpos moves e2e4\ngo depth 1");
  ASSERT_TRUE(engine.waitFor("bestmove ", 3)) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> depthOne = linesStartingWith(linesAfterUciok(r.out), "info depth 1 ");
  ASSERT_GE(depthOne.size(), 3u) << r.out;
  EXPECT_GT(infoValue(depthOne[1], "hashfull"), 0) << depthOne[1];
  EXPECT_EQ(infoValue(depthOne.back(), "hashfull"), 0) << depthOne.back();

  EXPECT_TRUE(r.files.empty()) << "a log in the working directory";
  const std::string& first = r.stateFiles["game.001"];
  const std::string& second = r.stateFiles["game.002"];
  EXPECT_EQ(first.rfind(entries({"entree: uci", "entree: setoption name Search value classic", "entree: ucinewgame", "entree: position startpos",
                                 "entree: go depth 5", loggedBoard(initialMen())}),
                        0),
            0u)
      << first;
  EXPECT_TRUE(contains(first, "entree: position startpos moves e2e4\nentree: go depth 1\n")) << first;
  EXPECT_EQ(second.rfind("entree: position startpos moves e2e4\nentree: go depth 1\n", 0), 0u) << second;
  EXPECT_TRUE(contains(second, "\nentree: quit\n")) << second;
  EXPECT_EQ(r.stateFiles.count("game.003"), 0u);
}

// The position after a command, shown by the one legal move it leaves or by
// a search's answer.
TEST(UciPosition, BadFensAndIllegalMovesLeaveThePositionAsItWas) {
  // White's only move is Kxg2.
  const std::string onlyMove = "position fen k7/8/8/8/8/8/6q1/7K w - - 0 1\n";
  struct Case {
    std::string command;
    std::string reply;
  } cases[] = {
      {"position fen junk", "info string illegal FEN: FEN must have six fields: the position stays as it was"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1",
       "info string illegal FEN: FEN needs one king of each colour: the position stays as it was"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
       "info string illegal FEN: en-passant target without the pawn that has just stepped past it: the position "
       "stays as it was"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - x 1",
       "info string illegal FEN: bad half-move clock: the position stays as it was"},
      {"position fen", "info string illegal FEN: FEN must have six fields: the position stays as it was"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 2",
       "info string illegal FEN: FEN must have six fields: the position stays as it was"},
      {"position startpos moves e2e4 e7e5 e1e3",
       "info string illegal move e1e3 (half-move 3 of the list): the position stays as it was"},
      {"position startpos moves e2e4 e7e5 g1f3 e8e7q",
       "info string illegal move e8e7q (half-move 4 of the list): the position stays as it was"},
      {"position startpos moves e2e4 e7e5 E2E4", "info string illegal move E2E4 (half-move 3 of the list): the "
                                                 "position stays as it was"},
      {"position", "info string position wants startpos or fen: the position stays as it was"},
      {"position somewhere", "info string position wants startpos or fen: the position stays as it was"},
  };
  for (const Case& c : cases) {
    BlackBoxResult r = searchAndQuit(onlyMove + c.command + "\ngo depth 2");
    ASSERT_TRUE(r.exitedWith(0)) << c.command << "\n" << r.describe();
    std::vector<std::string> lines = linesAfterUciok(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.reply) << c.command;
    EXPECT_EQ(lines.back(), "bestmove h1g2") << c.command;
  }
}

// A queen against a rook, both shuffling: b8b7 c4c5 b7b8 c5c4 comes back to it.
const std::string kShuffle = "1r5k/8/8/8/2Q5/8/8/K7 b - - 0 1";

TEST(UciPosition, CastlingEnPassantPromotionsAndTheHalfmoveClockAreHonoured) {
  struct Case {
    std::string position;
    std::string go;
    std::string best;  // "" for any
    std::string lastInfo;  // a pattern of the final info line
  } cases[] = {
      // The only move that does not lose the queen at once... is the capture en passant, here the only one.
      {"fen 7k/8/8/8/4pP2/8/8/K7 b - f3 0 1 moves", "go depth 1 searchmoves e4f3", "e4f3", "%*"},
      // Promotions are named with their letter, the queen's too.
      {"fen 7k/P7/8/8/8/8/8/K7 w - -", "go depth 1", "a7a8q", "%*"},
      {"fen 7k/P7/8/8/8/8/8/K7 w - -", "go depth 3 searchmoves a7a8n", "a7a8n", "%*"},
      // Castling is the king's move.
      {"fen r3k3/8/8/8/8/8/8/4K2R w K - 0 1", "go depth 1 searchmoves e1g1", "e1g1", "%*"},
      // The fifty-move rule is a move away: every move is a draw.
      {"fen 7k/8/8/8/8/8/8/KQ6 w - - 99 80", "go depth 4", "", "info depth 4 score cp 0 %*"},
      {"fen 7k/8/8/8/8/8/8/KQ6 w - - 0 80", "go depth 4", "", "info depth 4 score cp %d %*"},
      // Moves played as game moves: the fifty-move count goes on from the FEN's.
      {"fen 7k/8/8/8/8/8/8/KQ6 w - - 97 80 moves b1b2 h8g8", "go depth 4", "", "info depth 4 score cp 0 %*"},
      // The queen's side may not come back to the start a third time: that is a draw.
      {"fen " + kShuffle + " moves b8b7 c4c5 b7b8 c5c4 b8b7 c4c5 b7b8", "go depth 3 searchmoves c5c4", "c5c4",
       "info depth 3 score cp 0 %*"},
  };
  for (const char* search : kSearches) {
    SCOPED_TRACE(search);
    for (const Case& c : cases) {
      BlackBoxResult r = searchAndQuit(selecting(search) + "position " + c.position + "\n" + c.go);
      ASSERT_TRUE(r.exitedWith(0)) << c.position << "\n" << r.describe();
      std::vector<std::string> lines = linesAfterUciok(r.out);
      ASSERT_GE(lines.size(), 2u) << r.out;
      if (!c.best.empty()) {
        EXPECT_EQ(bestMoveOf(r.out), c.best) << c.position;
      }
      EXPECT_TRUE(matches(lines[lines.size() - 2], forSearch(c.lastInfo, search))) << c.position << "\n" << r.out;
    }
    BlackBoxResult winning = searchAndQuit(selecting(search) + "position fen 7k/8/8/8/8/8/8/KQ6 w - - 0 80\ngo depth 4");
    std::vector<std::string> lines = linesAfterUciok(winning.out);
    EXPECT_GT(infoValue(lines[lines.size() - 2], "cp"), 500) << winning.out;
    // Back to the start a second time is no draw yet.
    BlackBoxResult twice = searchAndQuit(selecting(search) + "position fen " + kShuffle +
                                         " moves b8b7 c4c5 b7b8\ngo depth 3 searchmoves c5c4");
    lines = linesAfterUciok(twice.out);
    EXPECT_GT(infoValue(lines[lines.size() - 2], "cp"), 300) << twice.out;
  }
}

TEST(UciPosition, TheLongestGameTheHistoryHoldsAndNoLonger) {
  std::string shuffle;
  for (int i = 0; i < 496; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";  // 1984 half-moves
  BlackBoxResult longest = searchAndQuit("position startpos moves" + shuffle + "\ngo depth 3");
  ASSERT_TRUE(longest.exitedWith(0)) << longest.describe();
  std::vector<std::string> lines = linesAfterUciok(longest.out);
  EXPECT_TRUE(linesStartingWith(lines, "info string").empty()) << longest.out;
  EXPECT_TRUE(matches(lines.back(), "bestmove %m ponder %m") || matches(lines.back(), "bestmove %m")) << lines.back();

  BlackBoxResult longer = searchAndQuit("position fen k7/8/8/8/8/8/6q1/7K w - - 0 1\nposition startpos moves" +
                                        shuffle + " g1f3 g8f6\ngo depth 1");
  ASSERT_TRUE(longer.exitedWith(0)) << longer.describe();
  lines = linesAfterUciok(longer.out);
  EXPECT_EQ(lines[0], "info string game too long: more than 1984 half-moves: the position stays as it was");
  EXPECT_EQ(lines.back(), "bestmove h1g2");
}

TEST(UciPosition, ALineLongerThanTheReaderHoldsIsRefused) {
  std::string huge = "position startpos moves";
  for (int i = 0; i < 6000; i++) huge += " g1f3 g8f6 f3g1 f6g8";
  BlackBoxResult r = runUci(huge + "\nisready\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(afterUciok(r.out), "info string a line of more than 32767 characters is not read\nreadyok\n");
}

TEST(UciGo, LimitsAndTheLinesOfTheSearch) {
  struct Case {
    std::string commands;
    std::vector<std::string> best;  // empty for any
    std::string lastInfo;           // pattern of the line before "bestmove"
  } cases[] = {
      {"position startpos\ngo depth 3", {}, "info depth 3 score cp %d nodes %d nps %d time %d hashfull %d pv %*"},
      {"position startpos\ngo nodes 3000", {}, "info depth %d score cp %d nodes %d nps %d time %d hashfull %d pv %*"},
      {"position startpos\ngo movetime 100", {}, "info depth %d %*"},
      {"position startpos\ngo wtime 0 btime 0", {}, "info depth %d %*"},
      {"position startpos\ngo wtime -500 btime -500 winc -5 binc -5 movestogo -3", {}, "info depth %d %*"},
      {"position startpos moves e2e4\ngo btime 2000 wtime 1 binc 100 movestogo 1", {}, "info depth %d %*"},
      {"position startpos\ngo wtime 99999999999999999999 btime 1 depth 2", {}, "info depth 2 %*"},
      {"position startpos\ngo depth 99999999999999 nodes 2000", {}, "info depth %d %*"},
      {"position startpos\ngo depth 2 searchmoves a2a3 h2h4 zz", {"a2a3", "h2h4"}, "info depth 2 %*"},
      {"position startpos\ngo depth 1 searchmoves e2e5", {}, "info depth 1 %*"},
      // A move that is not legal is passed over; the legal ones after it are searched.
      {"position fen r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1\ngo searchmoves e1g1 e1c1 depth 3", {"e1c1"},
       "info depth 3 %*"},
      {"position startpos\ngo searchmoves a2a5 zz g1f3 a2a5 nodes 2000", {"g1f3"}, "info depth %d %*"},
      // A mate of any size: the product of its plies stays within range.
      {"position startpos\ngo mate 99999999999999999999 nodes 2000", {}, "info depth %d %*"},
      // Mate in two: the score counts moves from the mating line.
      {"position fen 6k1/5ppp/8/8/8/8/8/R5KR w - - 0 1\ngo mate 2", {}, "info depth %d score mate %d %*"},
      {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 4", {"a1a8"},
       "info depth %d score mate 1 %* pv a1a8"},
      // Mated: the score is negative.
      {"position fen k7/2Q5/1K6/8/8/8/p7/8 b - - 0 1\ngo depth 4", {}, "info depth %d score mate -1 %*"},
      // Nothing to play.
      {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo depth 3", {"0000"}, "info depth 0 score mate 0"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo infinite", {"0000"}, "info depth 0 score cp 0"},
  };
  for (const char* search : kSearches)
  for (const Case& c : cases) {
    SCOPED_TRACE(search);
    bool infinite = contains(c.commands, "infinite");
    BlackBoxDir dir;
    UciProcess engine(dir);
    engine.send(selecting(search) + c.commands);
    if (infinite) {
      engine.send("isready");
      ASSERT_TRUE(engine.waitFor("readyok")) << engine.out();
      EXPECT_FALSE(contains(engine.out(), "bestmove")) << c.commands;
      engine.send("stop");
    }
    ASSERT_TRUE(engine.waitFor("bestmove ")) << c.commands << "\n" << engine.out();
    engine.send("quit");
    BlackBoxResult r = engine.finish();
    ASSERT_TRUE(r.exitedWith(0)) << c.commands << "\n" << r.describe();
    std::vector<std::string> lines = linesAfterUciok(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_EQ(countOf(r.out, "bestmove "), 1) << r.out;
    const std::string& last = lines[lines.size() - 2];
    EXPECT_TRUE(matches(last, forSearch(c.lastInfo, search))) << c.commands << "\n" << r.out;
    if (!c.best.empty()) {
      bool named = false;
      for (const std::string& b : c.best) named |= bestMoveOf(r.out) == b;
      EXPECT_TRUE(named) << c.commands << "\n" << r.out;
    }
    if (contains(c.commands, "nodes 3000")) {
      EXPECT_LE(infoValue(last, "nodes"), 3000 + 512) << last;
    }
    if (contains(c.commands, "mate 2")) {
      EXPECT_LE(infoValue(last, "mate"), 2) << last;
    }
    // Every info line names its numbers as integers.
    for (const std::string& l : linesStartingWith(lines, "info depth"))
      EXPECT_TRUE(matches(l, "info depth 0 score %*") || matches(l, forSearch("info depth %d score cp %d%*", search)) ||
                  matches(l, forSearch("info depth %d score mate %d%*", search)))
          << l;
  }
}

// A board of queens has a capture tree no search finishes: "stop" and the
// end of the time still end it.
TEST(UciGo, ASearchOfAVastCaptureTreeStops) {
  for (const char* search : kSearches)
  for (const char* fen : {"qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1",
                          "qqqqkqqq/qqrrbbnn/8/8/8/8/QQRRBBNN/QQQQKQQQ w - - 0 1"}) {
    SCOPED_TRACE(std::string(search) + " " + fen);
    BlackBoxDir dir;
    UciProcess engine(dir);
    engine.send(selecting(search) + "position fen " + fen + "\ngo movetime 100");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
    engine.send("go depth 1\nisready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.out();
    engine.send("stop\nisready");
    ASSERT_TRUE(engine.waitFor("readyok\n", 2)) << engine.out();
    ASSERT_TRUE(engine.waitFor("bestmove ", 2)) << engine.out();
    engine.send("quit");
    EXPECT_TRUE(engine.finish().exitedWith(0));
  }
}

// "go nodes N" ends within a few hundred nodes of N, also where the first
// depth alone takes more (1,213 nodes in the second position).
TEST(UciGo, TheNodeLimitIsKept) {
  for (const char* search : kSearches) {
  SCOPED_TRACE(search);
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send(selecting(search));
  const char* positions[] = {"startpos", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                             "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  int searches = 0;
  for (const char* position : positions)
    for (int limit : {300, 1000, 5000, 20000}) {
      SCOPED_TRACE(std::string(position) + " nodes " + std::to_string(limit));
      size_t from = engine.out().size();
      engine.send(std::string("position ") + position + "\ngo nodes " + std::to_string(limit));
      ASSERT_TRUE(engine.waitFor("bestmove ", ++searches)) << engine.out();
      std::vector<std::string> infos = linesStartingWith(splitLines(engine.out().substr(from)), "info ");
      ASSERT_FALSE(infos.empty());
      EXPECT_LE(infoValue(infos.back(), "nodes"), limit + 500) << infos.back();
    }
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
  }
}

// A time per move is lost if not spent: however settled the move, each
// search goes on to the end of movetime, so its last line shows at least that
// much (a loaded machine only makes it later). Startpos settles in a few
// iterations, and the tournament search used to stop there.
TEST(UciGo, MovetimeIsSearchedToItsEnd) {
  for (const char* search : kSearches) {
    SCOPED_TRACE(search);
    BlackBoxResult r =
        searchAndQuit(selecting(search) + "setoption name Move Overhead value 0\nposition startpos\ngo movetime 700");
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> infos = linesStartingWith(linesAfterUciok(r.out), "info depth ");
    ASSERT_FALSE(infos.empty()) << r.out;
    EXPECT_GE(infoValue(infos.back(), "time"), 700) << r.out;
  }
}

// The table's pages are written when it is made, before "readyok", so that
// no search pays for them: the process holds the whole table by then.
TEST(UciOptions, TheTableIsMadeReadyBeforeReadyok) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("setoption name Hash value 64\nisready");
  ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.out();
  EXPECT_GE(residentKilobytes(engine.pid()), 64 * 1024);
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// SIGTERM and SIGINT end the engine, idle or searching, as "quit" does; a
// search in progress still answers once.
TEST(UciSignals, TermAndIntEndTheEngine) {
  for (int sig : {SIGTERM, SIGINT})
    for (bool searching : {false, true}) {
      SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM" : "SIGINT") + (searching ? " searching" : " idle"));
      BlackBoxDir dir;
      UciProcess engine(dir);
      if (searching) {
        engine.send("position startpos\ngo infinite");
        ASSERT_TRUE(engine.waitFor("info depth 2 ")) << engine.out();
      } else {
        engine.send("isready");
        ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.out();
      }
      engine.sendSignal(sig);
      BlackBoxResult r = engine.waitForEnd();
      EXPECT_TRUE(r.exitedWith(0)) << r.describe();
      EXPECT_EQ(countOf(r.out, "bestmove "), searching ? 1 : 0) << r.out;
    }
}

TEST(UciGo, InfiniteAndPonderWaitForStopAndPonderhit) {
  for (const char* search : kSearches) {
  SCOPED_TRACE(search);
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send(selecting(search) + "position startpos moves e2e4\ngo infinite");
  ASSERT_TRUE(engine.waitFor("info depth 3 ")) << engine.out();
  engine.send("isready");
  ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.out();
  engine.send("stop");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();

  // A position of one legal move: the search ends by itself, the answer waits.
  engine.send("position fen k7/8/8/8/8/8/6q1/7K w - - 0 1\ngo ponder wtime 100000 btime 100000");
  engine.send("isready");
  ASSERT_TRUE(engine.waitFor("readyok\n", 2)) << engine.out();
  engine.send("isready");
  ASSERT_TRUE(engine.waitFor("readyok\n", 3)) << engine.out();
  EXPECT_EQ(countOf(engine.out(), "bestmove "), 1) << engine.out();
  engine.send("ponderhit");
  ASSERT_TRUE(engine.waitFor("bestmove h1g2", 1)) << engine.out();

  // Ponder hit during the search: it goes on under the clock and answers.
  engine.send("position startpos moves e2e4\ngo ponder wtime 3000 btime 3000");
  ASSERT_TRUE(engine.waitFor("info depth 2 ", 2)) << engine.out();
  engine.send("ponderhit");
  ASSERT_TRUE(engine.waitFor("bestmove ", 3)) << engine.out();

  // A command without "stop" ends the search, then is carried out.
  engine.send("go infinite");
  ASSERT_TRUE(engine.waitFor("info depth 2 ", 3)) << engine.out();
  engine.send("position startpos\ngo depth 1");
  ASSERT_TRUE(engine.waitFor("bestmove ", 5)) << engine.out();

  // "stop" and "ponderhit" with no search are passed over.
  engine.send("stop\nponderhit\nisready");
  ASSERT_TRUE(engine.waitFor("readyok\n", 4)) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = linesAfterUciok(r.out);
  // Every answer comes after an info line with a score, and is legal where it was asked.
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].compare(0, 9, "bestmove ") != 0) continue;
    ASSERT_GT(i, 0u);
    EXPECT_TRUE(contains(lines[i - 1], " score ")) << lines[i - 1];
  }
  EXPECT_EQ(countOf(r.out, "bestmove "), 5) << r.out;
  }
}

// After "ponderhit" the time shown starts again, yet the nodes go on from
// those searched while pondering: the rate counts the pondering's time too.
// Here the engine ponders about two seconds; a rate over the time shown
// alone would be at least 1.5 times the true one.
TEST(UciGo, ThePonderedNodesCountInTheRate) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("position startpos moves e2e4\ngo ponder wtime 2000 btime 2000");
  ASSERT_TRUE(engine.waitFor("info depth 6 ")) << engine.out();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  engine.send("ponderhit");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> infos = linesStartingWith(linesAfterUciok(r.out), "info depth ");
  ASSERT_FALSE(infos.empty()) << r.out;
  const std::string& last = infos.back();
  int64_t nodes = infoValue(last, "nodes"), nps = infoValue(last, "nps"), time = infoValue(last, "time");
  EXPECT_LE(nps * (time + 1000), nodes * 1000) << last;
}

TEST(UciGo, QuitAndTheEndOfInputDuringASearch) {
  for (const char* search : kSearches)
  for (const char* ending : {"quit\n", ""}) {
    SCOPED_TRACE(search);
    BlackBoxDir dir;
    UciProcess engine(dir);
    engine.send(selecting(search) + "position startpos\ngo infinite");
    ASSERT_TRUE(engine.waitFor("info depth 2 ")) << engine.out();
    if (*ending) engine.send("quit");
    BlackBoxResult r = engine.finish();
    EXPECT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(countOf(r.out, "bestmove "), 1) << r.out;
  }
}

// The variation shown is legal move by move from the position searched,
// although the search's table keeps moves of earlier searches: here each
// move at least starts from a square that holds a man of the side to move.
TEST(UciGo, VariationsAreLegalFromThePositionSearched) {
  for (const char* search : kSearches) {
  SCOPED_TRACE(search);
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send(selecting(search));
  std::vector<std::vector<std::string>> games = {
      {"e2e4", "e7e5", "g1f3"}, {"d2d4"}, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"}};
  for (size_t g = 0; g < games.size(); g++) {
    std::string moves;
    for (const std::string& m : games[g]) moves += " " + m;
    engine.send("position startpos moves" + moves + "\ngo depth 6");
    ASSERT_TRUE(engine.waitFor("bestmove ", (int)g + 1)) << engine.out();
  }
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = linesAfterUciok(r.out);
  size_t game = 0;
  int lineCount = 0;
  for (const std::string& l : lines) {
    if (l.compare(0, 9, "bestmove ") == 0) {
      game++;
      continue;
    }
    size_t pv = l.find(" pv ");
    if (pv == std::string::npos || game >= games.size()) continue;
    Men men = playedAll(initialMen(), games[game]);
    int sign = games[game].size() % 2 == 0 ? 1 : -1;
    std::vector<std::string> moves = splitWords(l.substr(pv + 4));
    for (const std::string& m : moves) {
      ASSERT_EQ(m.size() >= 4, true) << l;
      int from = squareIndex(m.c_str());
      ASSERT_GT(men.sq[from] * sign, 0) << m << " in " << l;
      men = played(men, m);
      sign = -sign;
    }
    lineCount++;
  }
  EXPECT_GT(lineCount, 10);
  }
}

// ---------------------------------------------------------------- several lines

const char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Whether UCI's moves are legal one after the other from the FEN, by the
// engine's own move generator; why names the first that is not.
bool legalUciLine(const std::string& fen, const std::vector<std::string>& moves, std::string& why) {
  int side = setPosition(fen);
  static MoveList legal;
  for (const std::string& m : moves) {
    generateLegalMoves(board, 1, side, legal);
    ScoredMove parsed;
    const ScoredMove* found = nullptr;
    if (parseCoordinateMove(board, m.c_str(), 1, side, parsed)) found = findSameMove(legal, parsed.move);
    if (!found) {
      why = m;
      return false;
    }
    playGameMove(board, *found, side);
    side = 1 - side;
  }
  return true;
}

// Whether the side to move after UCI's moves from the FEN is mated.
bool endsInMate(const std::string& fen, const std::vector<std::string>& moves) {
  int side = setPosition(fen);
  if (moves.size() % 2) side = 1 - side;
  // Leaves the board after the moves.
  std::string why;
  if (!legalUciLine(fen, moves, why)) return false;
  static MoveList legal;
  generateLegalMoves(board, 1, side, legal);
  return legal.count == 0 && inCheck(board, side) != 0;
}

// An info line of the search's lines, taken apart.
struct InfoLine {
  int depth = -1;
  int multipv = 0;  // 0: not named
  long long score = 0;  // a mate in N as 100000 - N, mated in N as -100000 + N
  bool bound = false;
  std::vector<std::string> pv;
};

InfoLine infoLineOf(const std::string& line) {
  InfoLine info;
  std::vector<std::string> w = splitWords(line);
  for (size_t i = 1; i < w.size(); i++) {
    if (w[i] == "lowerbound" || w[i] == "upperbound") info.bound = true;
    if (i + 1 == w.size()) break;
    if (w[i] == "depth") info.depth = std::atoi(w[i + 1].c_str());
    if (w[i] == "multipv") info.multipv = std::atoi(w[i + 1].c_str());
    if (w[i] == "cp") info.score = std::atoll(w[i + 1].c_str());
    if (w[i] == "mate") {
      long long n = std::atoll(w[i + 1].c_str());
      info.score = n > 0 ? 100000 - n : -100000 - n;
    }
    if (w[i] == "pv") {
      info.pv.assign(w.begin() + i + 1, w.end());
      break;
    }
  }
  return info;
}

// The plies of the mating line a mate score names (a mate in N has 2N - 1,
// being mated in N has 2N); 0 for a score that is no mate.
long long matePlies(const InfoLine& info) {
  if (info.score < 90000 && info.score > -90000) return 0;
  long long moves = info.score > 0 ? 100000 - info.score : info.score + 100000;
  return info.score > 0 ? 2 * moves - 1 : 2 * moves;
}

std::vector<InfoLine> infoLinesOf(const std::vector<std::string>& lines) {
  std::vector<InfoLine> found;
  for (const std::string& l : linesStartingWith(lines, "info depth ")) found.push_back(infoLineOf(l));
  return found;
}

// Sends one search's commands and waits for its bestmove (the count-th of
// the session); lines are what the engine printed for it.
bool searchOnce(UciProcess& engine, int& count, const std::string& commands, std::vector<std::string>& lines) {
  size_t from = engine.out().size();
  engine.send(commands);
  bool done = engine.waitFor("bestmove ", ++count);
  lines = splitLines(engine.out().substr(from));
  return done;
}

// A long search shows each root move as it starts it (as GUIs show the
// move in hand), only once it has run three seconds: the best lines after
// the first such line all show at least 3000 ms. Each move is a legal move
// of the position, numbered among them.
TEST(UciGo, ALongSearchShowsTheRootMoveInHand) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("position startpos\ngo infinite");
  ASSERT_TRUE(engine.waitFor(" currmove ")) << engine.out();
  engine.send("stop");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  bool shown = false;
  for (const std::string& line : linesStartingWith(linesAfterUciok(r.out), "info depth ")) {
    if (contains(line, " currmove ")) {
      std::vector<std::string> words = splitWords(line);
      ASSERT_EQ(words.size(), 7u) << line;
      EXPECT_TRUE(matches(line, "info depth %d currmove %m currmovenumber %d")) << line;
      std::string why;
      EXPECT_TRUE(legalUciLine(kStartFen, {words[4]}, why)) << why;
      EXPECT_GE(std::stoi(words[6]), 1) << line;
      EXPECT_LE(std::stoi(words[6]), 20) << line;
      shown = true;
    } else if (shown) {
      EXPECT_GE(infoValue(line, "time"), 3000) << line;
    }
  }
  EXPECT_TRUE(shown) << r.out;
}

// A line of one move: a fail high at the root is shown with its move alone,
// and a search stopped by its node limit right after it keeps that line,
// shown last as it is: a bound of the depth that failed high.
// The tournament search still names the reply it expects, from its table,
// so that a GUI can ponder on it; the reply is legal after the move. Each
// fail high of a search to depth 12 gives its own limit: its nodes and one.
TEST(UciGo, ALineCutToItsMoveStillNamesTheReply) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  BlackBoxDir dir;
  UciProcess engine(dir, {});
  int searches = 0, cut = 0;
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    std::string position = std::string("ucinewgame\nposition fen ") + fen + "\n";
    std::vector<std::string> lines;
    ASSERT_TRUE(searchOnce(engine, searches, position + "go depth 12", lines)) << engine.out();
    std::vector<std::pair<long long, int>> limits;  // and the depth that failed high
    for (const std::string& l : linesStartingWith(lines, "info depth ")) {
      InfoLine info = infoLineOf(l);
      if (info.pv.size() == 1 && contains(l, " lowerbound ")) limits.push_back({infoValue(l, "nodes") + 1, info.depth});
    }
    for (auto [limit, depth] : limits) {
      SCOPED_TRACE("nodes " + std::to_string(limit));
      ASSERT_TRUE(searchOnce(engine, searches, position + "go nodes " + std::to_string(limit), lines)) << engine.out();
      std::vector<InfoLine> infos = infoLinesOf(lines);
      ASSERT_FALSE(infos.empty());
      if (infos.back().pv.size() != 1) continue;
      cut++;
      EXPECT_EQ(infos.back().depth, depth);
      EXPECT_TRUE(contains(linesStartingWith(lines, "info depth ").back(), " lowerbound ")) << engine.out();
      std::vector<std::string> bestmove = splitWords(linesStartingWith(lines, "bestmove ").back());
      ASSERT_EQ(bestmove.size(), 4u) << engine.out();
      EXPECT_EQ(bestmove[1], infos.back().pv[0]);
      EXPECT_EQ(bestmove[2], "ponder");
      std::string why;
      EXPECT_TRUE(legalUciLine(fen, {bestmove[1], bestmove[3]}, why)) << why;
    }
  }
  EXPECT_GT(cut, 0) << "no search kept a line of one move";
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// A search stopped while its window is searched again after a fail high
// plays the move that failed high, unless another move then scored more
// than that move's bound: the old best move's score in the new window says
// nothing against it. Each limit stops a search to depth 11 one node before
// the line that followed one of its fail highs.
TEST(UciGo, AStopAfterAFailHighKeepsTheMoveThatFailedHigh) {
  const char* const fens[] = {
      "r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - - 0 1",
      "r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq - 0 1",
      "r3nrk1/2p2p1p/p1p1b1p1/2NpPq2/3R4/P1N1Q3/1PP2PPP/4R1K1 w - - 0 1",
  };
  BlackBoxDir dir;
  UciProcess engine(dir, {});
  int searches = 0, stoppedAfterAFailHigh = 0;
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    std::string position = std::string("ucinewgame\nposition fen ") + fen + "\n";
    std::vector<std::string> lines;
    ASSERT_TRUE(searchOnce(engine, searches, position + "go depth 11", lines)) << engine.out();
    std::vector<std::string> full = linesStartingWith(lines, "info depth ");
    std::vector<long long> limits;
    for (size_t i = 0; i + 1 < full.size(); i++)
      if (contains(full[i], " lowerbound ")) limits.push_back(infoValue(full[i + 1], "nodes") - 1);
    for (long long limit : limits) {
      SCOPED_TRACE("nodes " + std::to_string(limit));
      ASSERT_TRUE(searchOnce(engine, searches, position + "go nodes " + std::to_string(limit), lines)) << engine.out();
      std::vector<InfoLine> infos = infoLinesOf(lines);
      ASSERT_FALSE(infos.empty());
      const InfoLine last = infos.back();
      // The fail highs of the depth the stop cut short.
      std::vector<InfoLine> failHighs;
      for (const std::string& l : linesStartingWith(lines, "info depth "))
        if (contains(l, " lowerbound ") && infoLineOf(l).depth == last.depth + 1) failHighs.push_back(infoLineOf(l));
      if (failHighs.empty()) continue;
      stoppedAfterAFailHigh++;
      std::vector<std::string> bestmove = splitWords(linesStartingWith(lines, "bestmove ").back());
      ASSERT_GE(bestmove.size(), 2u);
      EXPECT_EQ(bestmove[1], last.pv.at(0));
      const InfoLine& highest = failHighs.back();
      if (highest.score >= last.score) {
        EXPECT_EQ(bestmove[1], highest.pv.at(0)) << engine.out();
      }
    }
  }
  EXPECT_GT(stoppedAfterAFailHigh, 0) << "no search stopped after a fail high";
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// The fifty-move rule draws at the hundredth half-move without a capture or
// a pawn's move, and a minor piece at most on each side draws, unless the
// move mates: the mate comes first. In the first cases every move of the
// rook reaches the hundredth; only Ra8 mates. Then the bishop mates on g2,
// where Black's own bishop takes the king's last square.
TEST(UciGo, AMateComesBeforeTheDrawRules) {
  struct Case {
    const char* fen;
    const char* score;
    const char* bestmove;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "score mate 1 ", "bestmove a1a8"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80", "score mate 1 ", "bestmove a1a8"},
      // A check that does not mate is drawn all the same.
      {"7k/8/8/8/8/8/8/R5K1 w - - 99 80", "score cp 0 ", nullptr},
      {"kb6/8/1K6/8/8/7B/8/8 w - - 0 1", "score mate 1 ", "bestmove h3g2"},
      {"k7/8/1K6/8/8/7B/8/1b6 w - - 0 1", "score cp 0 ", nullptr},
  };
  BlackBoxDir dir;
  UciProcess engine(dir, {});
  int searches = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::vector<std::string> lines;
    ASSERT_TRUE(searchOnce(engine, searches, std::string("ucinewgame\nposition fen ") + c.fen + "\ngo depth 6", lines))
        << engine.out();
    std::vector<std::string> infos = linesStartingWith(lines, "info depth ");
    ASSERT_FALSE(infos.empty());
    EXPECT_TRUE(contains(infos.back(), c.score)) << infos.back();
    if (c.bestmove) {
      EXPECT_EQ(linesStartingWith(lines, "bestmove ").back().substr(0, 13), c.bestmove);
    }
  }
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// A mate the table kept from a search at a lower fifty-move clock is no mate
// once the clock cannot wait for it: the same position is searched again with
// the clock where the mate's last move is the hundredth half-move (still a
// mate), then one half-move later, where no line may show a mate that the
// clock runs out before. The old engine showed the mate again from its table.
TEST(UciGo, AMateFromTheTableWaitsForTheFiftyMoveClock) {
  struct Case {
    const char* fen;  // without its clocks
    const char* mate;  // at clock 0 and at lastClock
    int lastClock;
  };
  const Case cases[] = {
      {"8/8/8/8/8/2k5/8/K6Q w - -", "score mate 6 ", 89},
      {"8/8/8/8/4Q3/2k5/8/K7 b - -", "score mate -5 ", 90},
  };
  BlackBoxDir dir;
  UciProcess engine(dir, {});
  int searches = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    for (int clock : {0, c.lastClock, c.lastClock + 1}) {
      SCOPED_TRACE(clock);
      std::vector<std::string> lines;
      std::string commands = std::string(clock ? "" : "ucinewgame\n") + "position fen " + c.fen + " " +
                             std::to_string(clock) + " 60\ngo depth 22";
      ASSERT_TRUE(searchOnce(engine, searches, commands, lines)) << engine.out();
      std::vector<std::string> infos = linesStartingWith(lines, "info depth ");
      ASSERT_FALSE(infos.empty());
      if (clock <= c.lastClock) {
        EXPECT_TRUE(contains(infos.back(), c.mate)) << infos.back();
      }
      for (const std::string& l : infos) {
        EXPECT_LE(clock + matePlies(infoLineOf(l)), 100) << l;
      }
    }
  }
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// A mate shown is played out to the mate: a mate in N moves has 2N - 1
// plies, being mated in N has 2N, and the last leaves the side to move
// mated. The line ended a move short where a mate the table had kept stood
// in for the score of a quiet position at the horizon.
TEST(UciGo, AMateShownIsPlayedOutToTheMate) {
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", 3},
      {"r6k/p1Q4p/2p1b1rq/4p3/B3P3/4P3/PPP3P1/4RRK1 b - - 0 1", 8},
      {"2b2r1k/4q2p/3p2pQ/2pBp3/8/6P1/1PP2P1P/R5K1 w - - 0 1", 10},
      {"2rr3k/1b2bppP/p2p1n2/R7/3P4/1qB2P2/1P4Q1/1K5R w - - 0 1", 8},
  };
  BlackBoxDir dir;
  UciProcess engine(dir, {});
  int searches = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::vector<std::string> lines;
    std::string commands = std::string("ucinewgame\nposition fen ") + c.fen + "\ngo depth " + std::to_string(c.depth);
    ASSERT_TRUE(searchOnce(engine, searches, commands, lines)) << engine.out();
    int mates = 0;
    for (const std::string& l : linesStartingWith(lines, "info depth ")) {
      InfoLine info = infoLineOf(l);
      long long plies = matePlies(info);
      if (info.bound || plies == 0) continue;
      mates++;
      EXPECT_EQ((long long)info.pv.size(), plies) << l;
      EXPECT_GE(infoValue(l, "seldepth"), plies) << l;
      EXPECT_TRUE(endsInMate(c.fen, info.pv)) << l;
    }
    EXPECT_GT(mates, 0) << engine.out();
  }
  engine.send("quit");
  EXPECT_TRUE(engine.finish().exitedWith(0));
}

// Times and speeds differ from run to run; everything else must not.
std::string withoutTimes(const std::string& out) {
  std::string masked = out;
  for (const std::string word : {" nps ", " time "}) {
    for (size_t at = masked.find(word); at != std::string::npos; at = masked.find(word, at + 1)) {
      size_t digits = at + word.size(), end = digits;
      while (end < masked.size() && masked[end] >= '0' && masked[end] <= '9') end++;
      masked.replace(digits, end - digits, "T");
    }
  }
  return masked;
}

// "MultiPV N": every depth shows the best N root moves (or all there are),
// numbered in order, scores not rising, each a legal line of its own root
// move; the move played is the first line's.
TEST(UciMultiPv, EachDepthShowsTheBestLinesInOrder) {
  struct Case {
    const char* fen;
    int wanted, depth;
    int shown;  // lines each depth
  } cases[] = {
      {kStartFen, 3, 7, 3},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 4, 6, 4},
      // Two legal moves: no more lines than that.
      {"7k/8/8/8/8/8/8/K6r w - - 0 1", 5, 5, 2},
      // Mates and lines that lose to one, side by side.
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 4, 3},
      {kStartFen, 256, 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " MultiPV " + std::to_string(c.wanted));
    BlackBoxResult r = searchAndQuit("setoption name MultiPV value " + std::to_string(c.wanted) +
                                     "\nposition fen " + c.fen + "\ngo depth " + std::to_string(c.depth));
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::vector<std::string> lines = linesAfterUciok(r.out);
    std::vector<InfoLine> infos = infoLinesOf(lines);
    ASSERT_EQ(infos.size(), (size_t)(c.depth * c.shown)) << r.out;
    for (size_t i = 0; i < infos.size(); i++) {
      const InfoLine& info = infos[i];
      EXPECT_EQ(info.depth, (int)i / c.shown + 1) << r.out;
      EXPECT_EQ(info.multipv, (int)i % c.shown + 1) << r.out;
      EXPECT_FALSE(info.bound) << r.out;
      ASSERT_FALSE(info.pv.empty()) << r.out;
      std::string why;
      EXPECT_TRUE(legalUciLine(c.fen, info.pv, why)) << why << " in\n" << r.out;
      for (size_t k = i - i % c.shown; k < i; k++) {
        EXPECT_GE(infos[k].score, info.score) << r.out;
        EXPECT_NE(infos[k].pv[0], info.pv[0]) << r.out;
      }
    }
    // The last depth's lines were the last words before the move: no line repeats.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(infoLineOf(lines[lines.size() - 2]).multipv, c.shown) << r.out;
    EXPECT_EQ(bestMoveOf(r.out), infos[infos.size() - c.shown].pv[0]) << r.out;
  }
}

// With one line the output is what it always was, "multipv" never named;
// the classic search shows one line whatever the option says.
TEST(UciMultiPv, OneLineAndTheClassicSearchShowWhatTheyAlwaysDid) {
  struct Case {
    const char* search;
    const char* setting;
  } cases[] = {
      {"tournament", "setoption name MultiPV value 3\nsetoption name MultiPV value 1\n"},
      {"classic", "setoption name MultiPV value 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    std::string go = "position startpos moves e2e4\ngo depth 8";
    BlackBoxResult plain = searchAndQuit(selecting(c.search) + go);
    BlackBoxResult set = searchAndQuit(selecting(c.search) + c.setting + go);
    ASSERT_TRUE(plain.exitedWith(0)) << plain.describe();
    ASSERT_TRUE(set.exitedWith(0)) << set.describe();
    EXPECT_FALSE(contains(set.out, "multipv")) << set.out;
    EXPECT_GE(linesStartingWith(linesAfterUciok(plain.out), "info depth 8 ").size(), 1u) << plain.out;
    EXPECT_EQ(withoutTimes(afterUciok(set.out)), withoutTimes(afterUciok(plain.out)));
  }
}

// A number out of 1..256, or none, is refused with a word and the lines
// stay as they were.
TEST(UciMultiPv, BadValuesAreRefusedAndTheOldOneKept) {
  BlackBoxResult r = searchAndQuit(
      "setoption name MultiPV value 2\nsetoption name MultiPV value 0\nsetoption name multipv value 257\n"
      "setoption name MultiPV value x\nsetoption name MultiPV value 99999999999999999999\n"
      "setoption name MultiPV\nposition startpos\ngo depth 3");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = linesAfterUciok(r.out);
  std::vector<std::string> refusals = linesStartingWith(lines, "info string ");
  std::vector<std::string> expected;
  for (const char* value : {"0", "257", "x", "99999999999999999999", ""})
    expected.push_back(std::string("info string MultiPV wants a number of lines from 1 to 256, not \"") + value +
                       "\"");
  EXPECT_EQ(refusals, expected);
  std::vector<InfoLine> infos = infoLinesOf(lines);
  ASSERT_EQ(infos.size(), 6u) << r.out;
  EXPECT_EQ(infos[5].depth, 3);
  EXPECT_EQ(infos[5].multipv, 2);
}

// A second "go" of the same position, its table kept (also after pondering
// and a ponder hit), shows whole variations, all legal: the search's
// reductions may leave an exact line of a depth a move or two short of it,
// a cut at the table's first move (one or two moves at depth 8) not.
// The classic search's line stops where a table entry ended its search; the
// lines shown before carry it on.
TEST(UciMultiPv, ASecondGoOfThePositionShowsWholeVariations) {
  struct Case {
    const char* search;
    const char* lines;
  } cases[] = {{"tournament", "1"}, {"tournament", "3"}, {"classic", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + ", MultiPV " + c.lines);
    BlackBoxDir dir;
    UciProcess engine(dir);
    const char fen[] = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
    engine.send(selecting(c.search) + "setoption name MultiPV value " + c.lines + "\nposition fen " + fen);
    engine.send("go ponder depth 8");
    ASSERT_TRUE(engine.waitFor("info depth 8 ")) << engine.out();
    engine.send("ponderhit");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
    for (int again = 2; again <= 3; again++) {
      engine.send("go depth 8");
      ASSERT_TRUE(engine.waitFor("bestmove ", again)) << engine.out();
    }
    engine.send("quit");
    BlackBoxResult r = engine.finish();
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    int exact = 0;
    for (const InfoLine& info : infoLinesOf(linesAfterUciok(r.out))) {
      std::string why;
      EXPECT_TRUE(legalUciLine(fen, info.pv, why)) << why << " in\n" << r.out;
      if (info.bound) continue;
      EXPECT_GE((int)info.pv.size(), info.depth - 2) << r.out;
      exact++;
    }
    EXPECT_GE(exact, 24) << r.out;
  }
}

// Held to a rating, the engine looks less far and may prefer a worse move,
// but only by a bounded allowance: a queen or a mate is never left, the
// moves named are kept to, and analysis stays at full strength.
TEST(UciStrength, AHeldRatingSearchesLessDeepAndKeepsWhatMatters) {
  struct Case {
    std::string setting;   // the options before the search
    std::string commands;  // position and go
    std::vector<std::string> allowed;  // the answers that are right
    int lastDepth;         // of the last info line
  } cases[] = {
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000",
       "position fen 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1\ngo wtime 60000 btime 60000", {"d2d5"}, 1},
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000",
       "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo movetime 5000", {"a1a8"}, 1},
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200",
       "position startpos\ngo wtime 60000 btime 60000 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, 3},
      // Higher up, one search held to a node count.
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 1600",
       "position startpos\ngo searchmoves a2a3 h2h3 wtime 60000 btime 60000", {"a2a3", "h2h3"}, -1},
      // A depth asked for below the rating's is kept.
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 1900", "position startpos\ngo depth 2", {}, 2},
      // The full rating, or no limit, is the full search.
      {"UCI_LimitStrength value true\nsetoption name UCI_Elo value 2100", "position startpos\ngo depth 7", {}, 7},
      {"UCI_LimitStrength value false\nsetoption name UCI_Elo value 1000", "position startpos\ngo depth 7", {}, 7},
      // So is the classic search's choice: a held rating plays through the tournament search.
      {"Search value classic\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000",
       "position startpos\ngo depth 7", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + "\n" + c.commands);
    BlackBoxResult r = searchAndQuit("setoption name " + c.setting + "\n" + c.commands);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    std::string best = bestMoveOf(r.out);
    if (!c.allowed.empty())
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << r.out;
    else
      EXPECT_EQ(best.size() >= 4, true) << r.out;
    std::vector<std::string> infos = linesStartingWith(linesAfterUciok(r.out), "info depth ");
    ASSERT_FALSE(infos.empty()) << r.out;
    if (c.lastDepth > 0) {
      EXPECT_EQ(infoValue(infos.back(), "depth"), c.lastDepth) << r.out;
    } else {
      // 3000 nodes: the search ends within a poll of them, long before its time.
      EXPECT_LE(infoValue(infos.back(), "nodes"), 3000 + 1024) << r.out;
    }
  }
}

// A held rating searches on one thread: the helpers of an earlier search on
// several add none of their nodes to its lines.
TEST(UciStrength, AfterASearchOnSeveralThreadsItsNodesAreItsOwn) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("setoption name OwnBook value false\nsetoption name Threads value 4\nposition startpos\ngo depth 10");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  engine.send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n"
              "position startpos moves e2e4\ngo depth 3");
  ASSERT_TRUE(engine.waitFor("bestmove ", 2)) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::vector<std::string> lines = linesAfterUciok(r.out);
  auto second = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("bestmove ", 0) == 0; });
  ASSERT_NE(second, lines.end());
  std::vector<std::string> weakened = linesStartingWith(std::vector<std::string>(second + 1, lines.end()), "info depth ");
  ASSERT_FALSE(weakened.empty()) << r.out;
  // One ply for each of Black's twenty moves, with their captures.
  for (const std::string& l : weakened) EXPECT_LT(infoValue(l, "nodes"), 1000) << r.out;
}

TEST(UciStrength, AnalysisIsAtFullStrength) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n"
              "position startpos\ngo infinite");
  ASSERT_TRUE(engine.waitFor("info depth 4 ")) << engine.out();
  engine.send("stop");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
}

}  // namespace

namespace {

// The lines of the last search of a session, "nps" and "time" left out.
std::vector<std::string> lastSearchLines(const std::string& out) {
  std::vector<std::string> lines = linesAfterUciok(out);
  std::vector<std::string> search;
  for (const std::string& line : lines) {
    if (line.compare(0, 5, "info ") != 0 && line.compare(0, 9, "bestmove ") != 0) continue;
    if (!search.empty() && search.back().compare(0, 9, "bestmove ") == 0) search.clear();
    std::string kept = line;
    size_t at = kept.find(" nps ");
    if (at != std::string::npos) {
      size_t end = kept.find(" hashfull ", at);
      kept.erase(at, end - at);
    }
    search.push_back(kept);
  }
  return search;
}

}  // namespace

TEST(UciThreads, ValuesAreHeldWithinRangeAndBadOnesRefused) {
  expectOptionReplies({
      {"setoption name Threads value 4", ""},
      {"setoption name threads value 0", ""},
      {"setoption name Threads value -3", ""},
      {"setoption name Threads value 3\nsetoption name Threads value 1", ""},
      {"setoption name Threads value many", "info string Threads wants a number of threads, not \"many\"\n"},
      {"setoption name Threads", "info string Threads wants a number of threads, not \"\"\n"},
  });
}

// One thread searches as the engine did before it had threads: these lines
// are pinned. After a game searched on one thread or on several, a new game
// gives them again: it forgets what the searches learnt.
TEST(UciThreads, OneThreadSearchesAsBefore) {
  const std::vector<std::string> pinned = {
      "info depth 1 seldepth 3 score cp 15 nodes 43 hashfull 0 pv d7d5 f3e5",
      "info depth 2 seldepth 5 score cp 297 nodes 97 hashfull 0 pv b8c6 f3h4 d8h4",
      "info depth 3 seldepth 4 score cp 74 nodes 175 hashfull 2 pv b8c6 f3g1 g8f6",
      "info depth 4 seldepth 5 score cp 10 nodes 319 hashfull 4 pv b8c6 b1c3 f8c5 c3a4",
      "info depth 5 seldepth 16 score cp 0 nodes 1091 hashfull 10 pv g8f6 f3e5 f6e4 d2d4 d7d5",
      "info depth 6 seldepth 15 score cp -13 upperbound nodes 1724 hashfull 18 pv g8f6 f3e5 f6e4 d2d4 d7d5",
      "info depth 6 seldepth 17 score cp -25 upperbound nodes 2071 hashfull 21 pv g8f6 f3e5 f6e4 d2d4 d7d5",
      "info depth 6 seldepth 17 score cp -32 nodes 2527 hashfull 24 pv b8c6 b1c3 f8c5 f1b5 g8f6 b5c6",
      "info depth 7 seldepth 20 score cp -29 nodes 5548 hashfull 55 pv b8c6 b1c3 f8c5 f3e5 g8f6 f2f4 e8g8 d1f3 c5d4",
      "info depth 8 seldepth 20 score cp -17 lowerbound nodes 14459 hashfull 127 pv g8f6",
      "info depth 8 seldepth 20 score cp -6 nodes 19679 hashfull 158 pv g8f6 f3e5 f6e4 b1c3 d7d6 f1b5 c7c6 c3e4 d6e5",
      "info depth 9 seldepth 22 score cp -14 nodes 28858 hashfull 222 pv g8f6 f3e5 f6e4 b1c3 d8e7 d2d4 e4c3 b2c3 b8c6 d1h5",
      "info depth 9 seldepth 22 score cp -14 nodes 28858 hashfull 222 pv g8f6 f3e5 f6e4 b1c3 d8e7 d2d4 e4c3 b2c3 b8c6 d1h5",
      "bestmove g8f6 ponder f3e5",
  };
  const std::string search = "position startpos moves e2e4 e7e5 g1f3\ngo depth 9";
  const std::string before[] = {
      "setoption name Threads value 1\n",
      "setoption name Threads value 1\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 8\n",
      "setoption name Threads value 3\nposition startpos moves d2d4\ngo depth 8\n",
  };
  for (const std::string& first : before) {
    SCOPED_TRACE(first);
    BlackBoxDir dir;
    UciProcess engine(dir);
    engine.send("setoption name OwnBook value false\n" + first);
    int answers = contains(first, "go ") ? 1 : 0;
    if (answers) {
      ASSERT_TRUE(engine.waitFor("bestmove ", 1)) << engine.out();
    }
    engine.send("setoption name Threads value 1\nucinewgame\n" + search);
    ASSERT_TRUE(engine.waitFor("bestmove ", answers + 1)) << engine.out();
    engine.send("quit");
    BlackBoxResult r = engine.finish();
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(lastSearchLines(r.out), pinned) << r.out;
  }
}

// Several threads: a legal move, and the nodes of every line the sum of all
// threads' (never fewer from one line to the next).
TEST(UciThreads, SeveralThreadsAnswerWithALegalMove) {
  for (int threads : {2, 4, 8}) {
    SCOPED_TRACE(threads);
    BlackBoxDir dir;
    UciProcess engine(dir);
    engine.send("setoption name OwnBook value false\nsetoption name Threads value " + std::to_string(threads) +
                "\nposition startpos moves e2e4 e7e5\ngo depth 10");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
    std::string best = bestMoveOf(engine.out());
    // The move is legal where it was played: the position takes it.
    engine.send("position startpos moves e2e4 e7e5 " + best + "\nisready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.out();
    engine.send("quit");
    BlackBoxResult r = engine.finish();
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_FALSE(contains(r.out, "info string")) << r.out;
    std::vector<std::string> infos = linesStartingWith(linesAfterUciok(r.out), "info depth");
    ASSERT_FALSE(infos.empty()) << r.out;
    EXPECT_TRUE(matches(infos.back(), "info depth 10 seldepth %d score %*")) << r.out;
    long long previous = 0;
    for (const std::string& line : infos) {
      EXPECT_GE(infoValue(line, "nodes"), previous) << line;
      previous = infoValue(line, "nodes");
    }
  }
}

// "stop" ends every thread of a search that runs until stopped; the threads
// serve the next searches, and the classic search keeps to one.
TEST(UciThreads, StopEndsASearchOfEightThreads) {
  BlackBoxDir dir;
  UciProcess engine(dir);
  engine.send("setoption name Threads value 8\nposition startpos\ngo infinite");
  ASSERT_TRUE(engine.waitFor("info depth 5 ")) << engine.out();
  engine.send("stop");
  ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.out();
  engine.send("position startpos moves e2e4\ngo depth 6");
  ASSERT_TRUE(engine.waitFor("bestmove ", 2)) << engine.out();
  engine.send("setoption name Search value classic\nposition startpos\ngo depth 4");
  ASSERT_TRUE(engine.waitFor("bestmove ", 3)) << engine.out();
  engine.send("setoption name Search value tournament\nsetoption name Threads value 2\ngo infinite");
  ASSERT_TRUE(engine.waitFor("info depth 3 ", 4)) << engine.out();
  engine.send("quit");
  BlackBoxResult r = engine.finish();
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(countOf(r.out, "bestmove "), 4) << r.out;
}
