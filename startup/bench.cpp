/*
 * Searches a fixed list of positions to a given depth, with either the classic or the tournament
 * search, and prints a line for each and then the total nodes, time and speed. Both runs set up
 * the board and the classic table first, then give the search a depth limit and no input to react
 * to. State is reset before each position, so that one search does not feed the next. They return
 * 0 when every position was searched, and 1 when the table cannot be made or a position cannot be
 * read.
 */
#include "startup/bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "engine/engine.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "notation/position.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

// Placement field and side, as a position file holds them.
const char* const benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2Q2PPP/R1B1KB1R w",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b",
    "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b",
    "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w",
    "kbK5/pp6/1P6/8/8/8/8/R7 w",
    "2kr3r/ppp2ppp/2n5/2b5/4P1b1/2N2N2/PPP2PPP/R1B1KB1R w",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w",
    "8/8/4k3/8/2p5/8/B2K4/8 w",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "8/8/1p1k4/p1p5/P1P2K2/1P6/8/8 w",
    "6k1/6p1/6Kp/8/8/8/6PP/8 w",
    "8/5pk1/6p1/8/4Q3/8/5PPK/3q4 b",
    "4k3/8/8/8/8/8/4P3/4K3 w",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
};

void noLine(const TournamentSearch&, int, int, TableBound) {}
// The answer tells the search whether to stop, so false lets it run on to its depth limit.
bool noInput(TournamentSearch&) { return false; }
void noRootMove(const TournamentSearch&, int, int, int) {}
void noLines(const TournamentSearch&, int) {}

}  // namespace

int runBench(int depth, bool engineTotalLine) {
  // Without buffering, each position's line appears as soon as its search ends, even when the
  // output goes to a pipe.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  initBoard();
  // The size is fixed because it decides which positions share an entry, and so can change the
  // node counts.
  if (!createTranspositionTable(engine.table, 32)) return 1;
  // Silent, no input polled, no game log; time ignored, the depth fixed.
  gameLogsEnabled = false;
  // A search of its own, which no book is asked for.
  static SearchWorker w;
  w.limits.infinite = true;
  w.limits.allottedTime = NO_TIME_LIMIT;  // the same lines on any machine
  w.limits.depthLimit = depth;
  w.table = &engine.table;

  long long totalNodes = 0;
  int64_t start = readClock();
  int number = 0;
  for (const char* position : benchPositions) {
    number++;
    int side = 1;
    if (!loadPositionText(w.pos, position, std::strlen(position), side)) {
      std::fprintf(stderr, "zerdo bench: bad position %d\n", number);
      return 1;
    }
    // Killers, stored moves and table entries left by the position before would change the move
    // order and cuts, and with them the node count. The clear costs little when nothing was
    // stored.
    clearSearchStack(w);
    clearTranspositionTable(engine.table);
    static SearchResult result;
    result = think(w, side);
    char pv[PV_TEXT_SIZE];
    // The root is ply 1, so its line starts at column 1.
    pvToText(pv, result.line, 1, result.lineEnd);
    std::printf("%2d depth %d score %d nodes %lld pv %s\n", number, result.depth, result.score,
                (long long)result.nodes, pv);
    totalNodes += result.nodes;
  }
  int64_t centiseconds = readClock() - start;
  // The clock counts hundredths of a second: 500000 nodes in 250 of them make 200000 a second. A
  // run shorter than one tick prints 0 instead of dividing by zero.
  long long nps = centiseconds > 0 ? totalNodes * 100 / centiseconds : 0;
  std::printf("nodes %lld\n", totalNodes);
  std::printf("time %.2f s\n", centiseconds * 0.01);
  std::printf("nps %lld\n", nps);
  // The last line as engine testing frameworks read it.
  if (engineTotalLine) std::printf("%lld nodes %lld nps\n", totalNodes, nps);
  releaseTranspositionTable(engine.table);
  return 0;
}

int runTournamentBench(int depth, bool engineTotalLine) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  initBoard();
  gameLogsEnabled = false;
  if (!createTranspositionTable(engine.table, 32)) return 1;
  TournamentSearch& search = engineTournamentSearch();
  // The search object belongs to the engine, so limits left from earlier use are wiped before the
  // depth is set.
  search.limits = TournamentLimits{};
  search.limits.depthLimit = depth;
  search.hooks = TournamentHooks{noLine, noInput, noRootMove, noLines};
  long long totalNodes = 0;
  int64_t start = readClock();
  int number = 0;
  static Position game;
  for (const char* position : benchPositions) {
    number++;
    int side = 1;
    if (!loadPositionText(game, position, std::strlen(position), side)) {
      std::fprintf(stderr, "zerdo-bench: bad position %d\n", number);
      return 1;
    }
    newTournamentGame();
    // Runs on the calling thread without waking helpers, so search.nodes is the whole count and
    // does not vary with how threads interleave.
    runTournamentSearch(search, game, side);
    std::printf("%2d depth %d score %d nodes %lld pv", number, search.completedDepth, search.bestScore,
                (long long)search.nodes);
    for (int i = 0; i < search.bestLength; i++) {
      char text[8];
      // The move is wrapped with a score of 0 only because the text function takes a scored move.
      moveToCoordinateText(ScoredMove{search.bestLine[i], 0}, text);
      std::printf(" %s", text);
    }
    std::printf("\n");
    totalNodes += search.nodes;
  }
  int64_t centiseconds = readClock() - start;
  std::printf("nodes %lld\n", totalNodes);
  std::printf("time %.2f s\n", centiseconds * 0.01);
  long long nps = centiseconds > 0 ? totalNodes * 100 / centiseconds : 0;
  std::printf("nps %lld\n", nps);
  if (engineTotalLine) std::printf("%lld nodes %lld nps\n", totalNodes, nps);
  releaseTranspositionTable(engine.table);
  return 0;
}

bool readBenchDepth(const char* text, int& depth) {
  char* end;
  long value = std::strtol(text, &end, 10);
  // Text left after the number, as in "12x", is refused, and so is text without digits, where end
  // stays at the start. A number too large for long comes back as the largest long and fails the
  // range check. On false, depth keeps its old value.
  if (*end || end == text || value < 1 || value > MAX_SEARCH_PLY) return false;
  depth = (int)value;
  return true;
}
