// The perft tool: leaf counts of well-known positions (they catch almost
// any generator or make/unmake fault), counted both with the legal-move count
// of the last ply and with every leaf made, its --divide output and its errors.
// The deepest counts run only with ZERDO_DEEP_PERFT=1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const POSITION3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

struct ToolRun {
  int status;
  std::string out;
};

// Runs the tool with the arguments as given to the shell; reads its
// standard output, or its standard error when asked.
ToolRun runPerft(const std::string& arguments, bool readErrors = false) {
  std::string command = std::string(ZERDO_PERFT_BINARY) + " " + arguments +
                        (readErrors ? " 2>&1 >/dev/null" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Both ways of counting: the last ply from countLegalMoves, and every leaf
// made and unmade.
void expectCount(const char* fen, int depth, uint64_t nodes) {
  for (const char* mode : {"", "--make-unmake "}) {
    ToolRun run = runPerft(mode + std::to_string(depth) + " " + quoted(fen));
    EXPECT_EQ(run.status, 0) << mode << fen << " depth " << depth;
    EXPECT_EQ(run.out, std::to_string(nodes) + "\n") << mode << fen << " depth " << depth;
  }
}

bool deepRequested() {
  const char* deep = std::getenv("ZERDO_DEEP_PERFT");
  return deep && std::strcmp(deep, "1") == 0;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(PerftTest, InitialPosition) {
  const uint64_t counts[] = {20, 400, 8902, 197281, 4865609};
  for (int depth = 1; depth <= 5; depth++) expectCount(START, depth, counts[depth - 1]);
}

TEST(PerftTest, Kiwipete) {
  const uint64_t counts[] = {48, 2039, 97862, 4085603};
  for (int depth = 1; depth <= 4; depth++) expectCount(KIWIPETE, depth, counts[depth - 1]);
}

TEST(PerftTest, PawnEndgameWithChecks) {
  const uint64_t counts[] = {14, 191, 2812, 43238, 674624, 11030083};
  for (int depth = 1; depth <= 6; depth++) expectCount(POSITION3, depth, counts[depth - 1]);
}

TEST(PerftTest, MorePositions) {
  struct Case {
    const char* fen;
    int depth;
    uint64_t nodes;
  } cases[] = {
      // Promotions, Black's castling rights only; then the same mirrored.
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
      // Promotions and en passant of both colours, mirror images of each other.
      {"r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1", 4, 871974},
      {"r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1", 4, 871974},
      // En passant that would expose the own king, and one that gives check.
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 5, 185429},
      {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 5, 135655},
      {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 5, 206379},
      // Castling that gives check; castling rights and castling through attacks.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 5, 120330},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 5, 141077},
      {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 3, 27826},
      {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 3, 50509},
      // Promotions out of and into check, discovered and double checks, stalemates.
      {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 5, 266199},
      {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
      {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
      {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 4, 31961},
      {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
      {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
      {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
  };
  for (const Case& c : cases) expectCount(c.fen, c.depth, c.nodes);
}

TEST(PerftTest, DeepCounts) {
  if (!deepRequested()) GTEST_SKIP() << "set ZERDO_DEEP_PERFT=1 to run";
  expectCount(START, 6, 119060324);
  expectCount(KIWIPETE, 5, 193690690);
}

TEST(PerftTest, DivideInitialPosition) {
  ToolRun run = runPerft("--divide 2 " + quoted(START));
  EXPECT_EQ(run.status, 0);
  // One line per legal move in generation order, then the total alone.
  std::string expected;
  for (const char* move :
       {"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4",
        "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"})
    expected += std::string(move) + ": 20\n";
  expected += "400\n";
  EXPECT_EQ(run.out, expected);
  // The options may also follow the position.
  EXPECT_EQ(runPerft("2 " + quoted(START) + " --divide").out, expected);
  EXPECT_EQ(runPerft("2 " + quoted(START) + " --divide --make-unmake").out, expected);
}

TEST(PerftTest, DivideNamesPromotions) {
  ToolRun run = runPerft("--divide 1 " + quoted("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "b7a8q: 1\nb7a8r: 1\nb7a8b: 1\nb7a8n: 1\n"
            "b7b8q: 1\nb7b8r: 1\nb7b8b: 1\nb7b8n: 1\n"
            "e1f1: 1\ne1d1: 1\ne1f2: 1\ne1e2: 1\ne1d2: 1\n13\n");
}

TEST(PerftTest, DivideKiwipeteMatchesPerMoveCounts) {
  const std::map<std::string, uint64_t> expected = {
      {"a2a3", 2186}, {"b2b3", 1964}, {"g2g3", 1882}, {"d5d6", 1991}, {"a2a4", 2149},
      {"g2g4", 1843}, {"g2h3", 1970}, {"d5e6", 2241}, {"c3b1", 2038}, {"c3d1", 2040},
      {"c3a4", 2203}, {"c3b5", 2138}, {"e5d3", 1803}, {"e5c4", 1880}, {"e5g4", 1878},
      {"e5c6", 2027}, {"e5g6", 1997}, {"e5d7", 2124}, {"e5f7", 2080}, {"d2c1", 1963},
      {"d2e3", 2136}, {"d2f4", 2000}, {"d2g5", 2134}, {"d2h6", 2019}, {"e2d1", 1733},
      {"e2f1", 2060}, {"e2d3", 2050}, {"e2c4", 2082}, {"e2b5", 2057}, {"e2a6", 1907},
      {"a1b1", 1969}, {"a1c1", 1968}, {"a1d1", 1885}, {"h1f1", 1929}, {"h1g1", 2013},
      {"f3d3", 2005}, {"f3e3", 2174}, {"f3g3", 2214}, {"f3h3", 2360}, {"f3f4", 2132},
      {"f3g4", 2169}, {"f3f5", 2396}, {"f3h5", 2267}, {"f3f6", 2111}, {"e1d1", 1894},
      {"e1f1", 1855}, {"e1g1", 2059}, {"e1c1", 1887}};
  ToolRun run = runPerft("--divide 3 " + quoted(KIWIPETE));
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> out = lines(run.out);
  ASSERT_EQ(out.size(), expected.size() + 1);
  std::map<std::string, uint64_t> got;
  for (size_t i = 0; i + 1 < out.size(); i++) {
    size_t colon = out[i].find(": ");
    ASSERT_NE(colon, std::string::npos) << out[i];
    got[out[i].substr(0, colon)] = std::strtoull(out[i].c_str() + colon + 2, nullptr, 10);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(out.back(), "97862");
}

TEST(PerftTest, BadArgumentsExitWithStatus2) {
  const std::string start = quoted(START);
  const std::string cases[] = {
      "",
      "3",
      "--divide",
      "0 " + start,
      "-1 " + start,
      "21 " + start,
      "x " + start,
      "3x " + start,
      "2 " + start + " extra",
      "2 " + quoted("not a fen"),
      "2 " + quoted("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"),
      "2 " + quoted("8/8/8/8/8/8/8/8 w - - 0 1"),
      "2 " + quoted("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"),
  };
  for (const std::string& arguments : cases) {
    ToolRun errors = runPerft(arguments, true);
    EXPECT_EQ(errors.status, 2) << "arguments: " << arguments;
    EXPECT_EQ(errors.out.rfind("zerdo-perft: ", 0), 0u) << "arguments: " << arguments << "\n"
                                                        << errors.out;
    ToolRun output = runPerft(arguments);
    EXPECT_EQ(output.out, "") << "arguments: " << arguments;
  }
}
