// The tournament search's test of a table move before any list is
// generated: it must accept exactly the words the generators give in the
// position, or the search would try a move it never tried before, or skip
// one it did.
#include <algorithm>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/tournament.h"
#include "test_support.h"

namespace {

struct Walk {
  int side;
  std::vector<Move> pool;  // words of other positions
  long positions = 0;
  long failures = 0;
};

void checkPosition(Walk& walk, int ply, int side, const MoveList& list) {
  std::vector<Move> generated;
  for (int i = 0; i < list.count; i++) generated.push_back(list.moves[i].move);
  std::sort(generated.begin(), generated.end());
  auto expectSame = [&](Move m, const char* what) {
    bool member = std::binary_search(generated.begin(), generated.end(), m);
    if (tournamentMoveIsGenerated(board, ply, side, m) != member) {
      walk.failures++;
      ADD_FAILURE() << what << " word " << std::hex << m << (member ? " generated but refused" : " accepted");
    }
  };
  for (int i = 0; i < list.count; i++) {
    Move m = list.moves[i].move;
    expectSame(m, "generated");
    for (int bit = 0; bit < 32; bit++) expectSame(m ^ (1u << bit), "one bit changed");
  }
  for (Move m : walk.pool) expectSame(m, "other position's");
  // The same squares with every other field: piece, capture, flags, promotion.
  for (int i = 0; i < list.count; i += 11) {
    Move squares = list.moves[i].move & 4095;
    for (Move rest = 0; rest < (1u << 14); rest += 97) expectSame(squares | (rest << 12), "squares with other fields");
  }
  // Every square pair from a man of the side, with the fields a move there
  // would carry: plain, castling, en passant, to a queen.
  for (int from = 0; from < 64; from++) {
    int piece = board.squares[from];
    if (side ? piece <= 0 : piece >= 0) continue;
    int type = piece < 0 ? -piece : piece;
    for (int to = 0; to < 64; to++) {
      int victim = board.squares[to] < 0 ? -board.squares[to] : board.squares[to];
      expectSame(makeMoveWord(from, to, type, victim), "square pair");
      expectSame(makeMoveWord(from, to, type, 0, 1), "square pair castling");
      expectSame(makeMoveWord(from, to, type, PAWN, 0, 1), "square pair en passant");
      expectSame(makeMoveWord(from, to, type, victim, 0, 0, QUEEN), "square pair to a queen");
    }
  }
}

void walkFrom(Walk& walk, int ply, int side, int depth) {
  MoveList list;
  list.count = 0;
  generateCaptures(board, ply, side, list);
  generateQuietMoves(board, ply, side, list);
  checkPosition(walk, ply, side, list);
  walk.positions++;
  for (int i = 0; i < list.count && walk.pool.size() < 200; i += 5) walk.pool.push_back(list.moves[i].move);
  if (depth == 0 || walk.failures > 20) return;
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    if (moveCaptured(m.move) == KING) continue;
    makeMove(board, ply, m, side);
    if (!inCheck(board, side)) walkFrom(walk, ply + 1, 1 - side, depth - 1);
    unmakeMove(board, ply, m, side);
  }
}

}  // namespace

TEST(TournamentTableMove, AcceptedExactlyWhenGenerated) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/5N2/PPP1PPPP/RNBQKB1R b KQkq d3 0 3",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/3q4/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1",
      "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 2",
      // A pawn on the edge file next to a square another pawn attacks.
      "4k3/8/6p1/p6N/8/8/8/4K3 b - - 0 1",
      "4k3/8/8/n6P/1P6/8/8/4K3 w - - 0 1",
  };
  Walk walk;
  for (const char* fen : fens) {
    int side = setPosition(fen);
    walkFrom(walk, 1, side, 2);
  }
  EXPECT_GT(walk.positions, 5000);
  EXPECT_EQ(walk.failures, 0);
}
