// The tournament search's fingerprint through UCI: at a fixed depth the same
// tree, move for move, whatever is done to make it faster. Fixed-depth
// searches, one line and three, through castling, promotions, en passant,
// checks and pins, must print tests/data/tournament-uci-d9.txt exactly, but
// for time, speed and the table's fill (its bench: bench_fingerprint_test).
#include <sstream>

#include "blackbox_support.h"

namespace {

const char* const kFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "2kr3r/ppp2ppp/2n5/2b5/4P1b1/2N2N2/PPP2PPP/R1B1KB1R w KQ - 0 1",
};

struct SearchCase {
  int fen;
  int lines;
};

const SearchCase kSearches[] = {{0, 1}, {0, 3}, {1, 1}, {2, 3}, {3, 1}, {4, 1}, {5, 3}};

// The search lines and the best move, without what the clock and the load decide.
std::string searchLines(const std::string& out) {
  std::string kept;
  for (const std::string& line : splitLines(out)) {
    if (line.rfind("info depth ", 0) != 0 && line.rfind("bestmove", 0) != 0) continue;
    // Each word kept but "time", "nps" and "hashfull" with the number after them.
    std::istringstream words(line);
    std::string word, shown;
    while (words >> word) {
      if (word == "time" || word == "nps" || word == "hashfull") {
        words >> word;
        continue;
      }
      shown += (shown.empty() ? "" : " ") + word;
    }
    kept += shown + "\n";
  }
  return kept;
}

TEST(TournamentFingerprint, FixedDepthUciSearchesMatchTheReference) {
  std::string expected;
  ASSERT_TRUE(blackbox::readWholeFile(ZERDO_SOURCE_DIR "/tests/data/tournament-uci-d9.txt", expected));
  BlackBoxDir dir;
  BlackBoxProcess engine;
  ASSERT_TRUE(engine.start(dir, ZERDO_BINARY, {"-h", "1"}));
  engine.send("uci\n");
  ASSERT_TRUE(engine.waitForOutput("uciok\n"));
  size_t from = 0;
  for (const SearchCase& c : kSearches) {
    engine.send("ucinewgame\nsetoption name MultiPV value " + std::to_string(c.lines) + "\nposition fen " +
                kFens[c.fen] + "\ngo depth 9\n");
    ASSERT_TRUE(engine.waitForOutput("bestmove ", from)) << engine.out();
    from = engine.out().find("bestmove ", from) + 9;
  }
  engine.send("quit\n");
  BlackBoxResult r = engine.finish(dir);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(searchLines(r.out), expected);
}

}  // namespace
