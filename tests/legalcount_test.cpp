// countLegalMoves against the generators and removeIllegalMoves at every node
// of small move trees from positions full of pins, checks, promotions,
// castling and en passant.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/legalcount.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "test_support.h"

namespace {

// Compares at every node down to depth; returns the nodes compared.
long compareTree(int depth, int ply, int side, const std::string& fen) {
  MoveList& list = worker.moveLists[ply];
  list.count = 0;
  generateCaptures(board, ply, side, list);
  generateQuietMoves(board, ply, side, list);
  MoveList legal = list;
  removeIllegalMoves(board, legal, ply, side);
  EXPECT_EQ(countLegalMoves(board, ply, side), legal.count) << fen << " at ply " << ply;
  long nodes = 1;
  if (depth == 0) return nodes;
  for (int i = 0; i < legal.count; i++) {
    ScoredMove m = legal.moves[i];
    makeMove(board, ply, m, side);
    nodes += compareTree(depth - 1, ply + 1, 1 - side, fen);
    unmakeMove(board, ply, m, side);
  }
  return nodes;
}

}  // namespace

TEST(LegalCountTest, MatchesTheGeneratorsThroughoutTrees) {
  struct Case {
    const char* fen;
    int depth;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
      {"r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1", 2},
      {"r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1", 2},
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4},
      {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4},
      {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 2},
      {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4},
      {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 3},
      // En passant pinned along the rank and along a diagonal, and out of check.
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", 2},
      {"8/8/8/1k6/2pP4/8/8/5B1K b - d3 0 1", 2},
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 2},
  };
  long nodes = 0;
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    nodes += compareTree(c.depth, 1, side, c.fen);
  }
  EXPECT_GT(nodes, 10000);
}
