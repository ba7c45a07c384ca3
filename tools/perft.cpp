// zerdo-perft DEPTH "FEN" [--divide] [--make-unmake]: leaf nodes of the legal
// move tree, counted with the engine's own generators and make/unmake. The
// last ply is counted by countLegalMoves; with --make-unmake every leaf is
// made and unmade instead, which tests make/unmake itself.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/legalcount.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "notation/fen.h"
#include "notation/output.h"

namespace {

// Returns the exit status 2, so that main can print the message and leave in one statement.
int usage(const char* message) {
  std::fprintf(stderr, "zerdo-perft: %s\n", message);
  std::fprintf(stderr, "usage: zerdo-perft [--divide] [--make-unmake] DEPTH \"FEN\"\n");
  return 2;
}

bool countEveryLeaf = false;  // --make-unmake
Position pos;
// One list per ply: a parent is still looping over its own list while its children fill theirs.
MoveList lists[MAX_PLY];

// Needs depth of at least 1, as no case ends the recursion at 0. From the starting position at
// depth 2, lists[1] holds 20 moves and countLegalMoves gives 20 replies to each: 400.
uint64_t perft(int depth, int ply, int side) {
  if (depth == 1 && !countEveryLeaf) return (uint64_t)countLegalMoves(pos, ply, side);
  MoveList& list = lists[ply];
  list.count = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
  uint64_t nodes = 0;
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    makeMove(pos, ply, m, side);
    // The generators may leave the mover's own king attacked, so legality is tested after the
    // move. An illegal move adds nothing but must still be unmade.
    if (!inCheck(pos, side)) nodes += depth == 1 ? 1 : perft(depth - 1, ply + 1, 1 - side);
    unmakeMove(pos, ply, m, side);
  }
  return nodes;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  const char* positional[2];
  int count = 0;
  // Options may stand before, between or after the two positional arguments.
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--divide") == 0) divide = true;
    else if (std::strcmp(argv[i], "--make-unmake") == 0) countEveryLeaf = true;
    else if (count < 2) positional[count++] = argv[i];
    else return usage("too many arguments");
  }
  if (count != 2) return usage("DEPTH and FEN are required");
  char* end;
  long depth = std::strtol(positional[0], &end, 10);
  // An empty word leaves end at its start, and "5x" leaves it at the 'x'. An overlong number is
  // held at strtol's bounds, so the range test refuses it.
  if (*end || end == positional[0] || depth < 1 || depth > 20) return usage("DEPTH must be a number from 1 to 20");

  initBoard();
  int side;
  const char* error = "";
  if (!setUpFen(pos, positional[1], side, error)) return usage(error);

  auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (divide) {
    // The root moves stay in lists[1], since the recursion below starts at ply 2.
    MoveList& list = lists[1];
    list.count = 0;
    generateCaptures(pos, 1, side, list);
    generateQuietMoves(pos, 1, side, list);
    for (int i = 0; i < list.count; i++) {
      ScoredMove m = list.moves[i];
      makeMove(pos, 1, m, side);
      if (!inCheck(pos, side)) {
        // At depth 1 the root move is itself the leaf; perft must not be called with 0.
        uint64_t nodes = depth == 1 ? 1 : perft((int)depth - 1, 2, 1 - side);
        char text[8];
        moveToText(m, text);
        static const char promotionLetter[6] = {0, 0, 'n', 'b', 'r', 'q'};
        int promotion = movePromotion(m.move);
        // The letter follows the four characters of the squares: promotion 5 on e7e8 gives
        // "e7e8q".
        if (promotion >= 2 && promotion <= 5) { text[4] = promotionLetter[promotion]; text[5] = 0; }
        std::printf("%s: %llu\n", text, (unsigned long long)nodes);
        total += nodes;
      }
      unmakeMove(pos, 1, m, side);
    }
  } else {
    total = perft((int)depth, 1, side);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Timing goes to stderr, so stdout carries only the counts.
  std::fprintf(stderr, "%.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? total / seconds : 0.0);
  std::printf("%llu\n", (unsigned long long)total);
  return 0;
}
