// The tournament search's key: one key for one position, however it was
// reached, and the en-passant file only where a pawn may take there.
#include "search/fullkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "notation/fen.h"
#include "notation/parse.h"
#include "test_support.h"

namespace {

// The key of the position after moves (algebraic or coordinates) from fen.
uint64_t keyAfter(const char* fen, const std::vector<const char*>& moves) {
  ensureEngineReady();
  // One board serves both keys of a comparison, so each call has to set it up from its own FEN
  // before playing any move.
  static Position pos;
  int side = 0;
  const char* error = "";
  EXPECT_TRUE(setUpFen(pos, fen, side, error)) << fen << ": " << error;
  // Side 1 is White. Both values advance with each move: after d4, Nf6, c4 from the start, ply is
  // 4 and side is 0, Black to move.
  int ply = 1;
  for (const char* text : moves) {
    ScoredMove m;
    EXPECT_TRUE(parseAlgebraicMove(pos, text, ply, side, m)) << text;
    makeMove(pos, ply, m, side);
    ply++;
    side = 1 - side;
  }
  return fullKey(pos, ply, side);
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(FullKey, APositionHasOneKeyHoweverItWasReached) {
  struct Case {
    const char* what;
    const char* fenA;
    std::vector<const char*> movesA;
    const char* fenB;
    std::vector<const char*> movesB;
    // False demands different keys, so a key that ignored the right to take en passant would fail
    // too.
    bool same;
  };
  // Paths may differ in length: e4 alone ends at ply 2, e4 with the knight tour at ply 6, yet the
  // keys must agree. The detours move only knights, or kings without castling rights, so no
  // castling right is lost on the way.
  const Case cases[] = {
      {"two double steps in either order", START, {"d4", "Nf6", "c4"}, START, {"c4", "Nf6", "d4"}, true},
      {"a double step that no pawn may take, and the knights there and back", START, {"e4"}, START,
       {"e4", "Nf6", "Nc3", "Ng8", "Nb1"}, true},
      {"the en-passant field with no pawn to take", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {}, true},
      {"a double step that a pawn may take, and a single one", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e4"},
       "4k3/8/8/8/3p4/4P3/8/4K3 w - - 0 1", {"e4"}, false},
      {"the same once the right to take has gone", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1",
       {"e4", "Kd7", "Kd1", "Ke8", "Ke1"}, "4k3/8/8/8/3p4/4P3/8/4K3 w - - 0 1", {"e4", "Kd7", "Kd1", "Ke8", "Ke1"}, true},
  };
  for (const Case& c : cases) {
    // Names the row in failures raised inside keyAfter as well.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keyAfter(c.fenA, c.movesA) == keyAfter(c.fenB, c.movesB), c.same);
  }
}

}  // namespace
