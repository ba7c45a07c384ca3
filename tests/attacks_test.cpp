// Attackers, checks, static exchange and the pseudo-legality test of
// remembered moves.
#include "board/attacks.h"

#include "test_support.h"

namespace {

Bitboard bits(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= 1ULL << s;
  return b;
}

ScoredMove scored(Move m) { return ScoredMove{m, 0}; }

const int e1 = 60, g1 = 62, c1 = 58, e8 = 4, g8 = 6, c8 = 2;

}  // namespace

TEST(AttacksTest, InitialPosition) {
  setInitialPosition();
  EXPECT_EQ(inCheck(board, WHITE), 0);
  EXPECT_EQ(inCheck(board, BLACK), 0);
  EXPECT_EQ(attackersOf(board, 36, 1), 0u);
  EXPECT_EQ(attackersOf(board, 45, 1), bits({52, 54, 62}));
  EXPECT_EQ(leastValuableAttacker(board, 45, 1), PAWN);
  EXPECT_EQ(attackersOf(board, 21, 0), bits({12, 14, 6}));
  EXPECT_EQ(attackersOf(board, 21, 1), 0u);
  EXPECT_EQ(leastValuableAttacker(board, 36, 1), 0);
}

TEST(AttacksTest, AttackersOfBothColoursOnOneSquare) {
  // d5: white pawn e4, knight f4 and queen d1 (file open); black pawn c6,
  // rook d8 (d7, d6 empty) and bishop a8 behind the b7 pawn (blocked).
  setPosition("b2r2k1/1p6/2p5/8/4PN2/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(attackersOf(board, 27, 1), bits({36, 37, 59}));
  EXPECT_EQ(attackersOf(board, 27, 0), bits({18, 3}));
}

TEST(AttacksTest, LeastValuableAttacker) {
  struct Case {
    const char* fen;
    int square, byWhite, expected;
  } cases[] = {
      {"4k3/8/8/8/8/2P2N2/8/4K3 w - - 0 1", 35, 1, PAWN},
      {"4k3/8/8/8/8/5N2/1B6/4K3 w - - 0 1", 35, 1, KNIGHT},
      {"4k3/8/8/8/8/8/1B6/3RK3 w - - 0 1", 35, 1, BISHOP},
      {"4k3/8/8/8/8/8/8/Q2RK3 w - - 0 1", 35, 1, ROOK},
      {"4k3/8/8/8/4K3/8/8/Q7 w - - 0 1", 35, 1, QUEEN},
      {"4k3/8/8/8/4K3/8/8/8 w - - 0 1", 35, 1, KING},
      // A blocked queen and pawns that do not capture that way.
      {"4k3/8/8/8/8/2p5/8/Q3K3 w - - 0 1", 35, 1, 0},
      {"4k3/8/8/2P5/8/3P4/8/4K3 w - - 0 1", 35, 1, 0},
      {"4k3/8/8/4p3/8/8/8/4K3 b - - 0 1", 35, 0, PAWN},
      {"4k3/8/8/8/8/4p3/8/4K3 b - - 0 1", 35, 0, 0},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(leastValuableAttacker(board, c.square, c.byWhite), c.expected) << c.fen;
  }
}

TEST(AttacksTest, InCheckReportsCheapestChecker) {
  struct Case {
    const char* fen;
    int side, expected;
  } cases[] = {
      // The rook behind the queen does not attack.
      {"k7/8/8/8/8/8/Q7/R3K3 b - - 0 1", BLACK, QUEEN},
      {"k7/8/8/8/8/8/Q7/R3K3 b - - 0 1", WHITE, 0},
      {"k7/8/1N6/8/8/8/8/4K3 b - - 0 1", BLACK, KNIGHT},
      {"k7/1P6/8/8/8/8/8/4K3 b - - 0 1", BLACK, PAWN},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", WHITE, PAWN},
      {"4k3/8/8/8/8/3n4/8/4K2r w - - 0 1", WHITE, KNIGHT},
      {"4k3/8/8/8/1b6/8/8/4K2r w - - 0 1", WHITE, BISHOP},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", WHITE, ROOK},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(inCheck(board, c.side), c.expected) << c.fen;
  }
}

TEST(AttacksTest, XrayAttackersBehindAMovingMan) {
  // Queen c3 with a bishop b2 behind it on the diagonal, a bishop c1 behind
  // it on the file and a black rook c8 ahead of it on the file.
  setPosition("k1r5/8/8/8/8/2Q5/1B6/2B3K1 w - - 0 1");
  EXPECT_EQ(addXrayAttackers(board, 0, 42, -7), bits({49}));
  // A bishop behind on a file is no rook-wise attacker.
  EXPECT_EQ(addXrayAttackers(board, 0, 42, -8), 0u);
  // Sliders of either colour count.
  EXPECT_EQ(addXrayAttackers(board, 0, 42, 8), bits({2}));
  EXPECT_EQ(addXrayAttackers(board, 0, 42, -1), 0u);
  for (int step : {0, 2, -2, 3, -5, 6, -6})
    EXPECT_EQ(addXrayAttackers(board, bits({5}), 42, step), bits({5})) << step;
  EXPECT_EQ(addXrayAttackers(board, bits({5}), 42, -7), bits({5, 49}));
}

TEST(AttacksTest, StaticExchange) {
  struct Case {
    const char* fen;
    int from, to, side, expected;
  } cases[] = {
      // Pawn takes an undefended knight.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 36, 27, WHITE, 320},
      // ... defended once by a pawn.
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", 36, 27, WHITE, 220},
      // Queen takes a pawn defended by a pawn.
      {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", 59, 27, WHITE, -800},
      // Rook takes rook with a second rook behind it; one defender.
      {"3r3k/8/3r4/8/8/8/3R4/3RK3 w - - 0 1", 51, 19, WHITE, 500},
      // The defender's queen stands behind its rook: R x N, R x R, R x R, Q x R.
      {"3q3k/3r4/3n4/8/8/8/3R4/3RK3 w - - 0 1", 51, 19, WHITE, 320 - 500 + 500 - 500},
      // A bishop behind the capturing queen on the diagonal.
      {"k7/8/5p2/4p3/8/2Q5/1B6/7K w - - 0 1", 42, 28, WHITE, 100 - 900 + 100},
      // The king recaptures, and is taken in turn: no legality test.
      {"4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", 59, 11, WHITE, 100 - 500},
      {"4k3/3p4/8/8/B7/8/8/3RK3 w - - 0 1", 59, 11, WHITE, 100 - 500 + 2000},
      // Recaptures go cheapest first: knight before queen.
      {"3q3k/8/1n6/3r4/4P3/8/B7/6K1 w - - 0 1", 36, 27, WHITE, 500 - 100 + 320 - 330},
      // Black capturing.
      {"4k3/8/8/4p3/3N4/2P5/8/4K3 b - - 0 1", 28, 35, BLACK, 220},
      // Empty targets start from 0.
      {"4k3/8/8/2p5/8/8/2N5/4K3 w - - 0 1", 50, 35, WHITE, -320},
      {"4k3/8/8/2p5/8/8/2N5/4K3 w - - 0 1", 50, 44, WHITE, 0},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(staticExchange(board, c.from, c.to, c.side), c.expected) << c.fen;
  }
}

TEST(AttacksTest, IsPseudoLegal) {
  struct Case {
    const char* fen;
    int side;
    Move move;
    bool expected;
    const char* what;
  } cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", WHITE, makeMoveWord(36, 27, PAWN, PAWN), false,
       "pawn captures are never accepted"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", WHITE, makeMoveWord(36, 28, PAWN), true, "single step"},
      {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", WHITE, makeMoveWord(36, 28, PAWN), false,
       "step blocked"},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", WHITE, makeMoveWord(52, 36, PAWN), false,
       "double step over an occupied square"},
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", WHITE, makeMoveWord(52, 36, PAWN), false,
       "double step onto an occupied square"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, makeMoveWord(52, 36, PAWN), true, "double step"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, makeMoveWord(52, 44, PAWN, PAWN), false,
       "capture field on a step"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, makeMoveWord(52, 53, PAWN), false, "sideways"},
      {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", BLACK, makeMoveWord(11, 27, PAWN), true,
       "black double step"},
      {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", BLACK, makeMoveWord(11, 19, PAWN), true, "black step"},
      {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", BLACK, makeMoveWord(11, 3, PAWN), false,
       "black backwards"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", WHITE, makeMoveWord(8, 0, PAWN, 0, 0, 0, QUEEN), true,
       "promotion push"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", WHITE, makeMoveWord(8, 0, PAWN), true,
       "promotion field not examined"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 27, KNIGHT, BISHOP), false,
       "captured field names the wrong man"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 27, KNIGHT, ROOK), true,
       "knight capture"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 27, KNIGHT), false,
       "quiet word onto an occupied square"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 29, KNIGHT), true,
       "knight step"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 29, KNIGHT, PAWN), false,
       "capture word onto an empty square"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 28, KNIGHT), false,
       "not a knight step"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 27, BISHOP, ROOK), false,
       "another man on from"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", BLACK, makeMoveWord(44, 29, KNIGHT), false,
       "the opponent's man"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 29, 7), false, "piece 7"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 29, 0), false, "piece 0"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", WHITE, makeMoveWord(44, 27, KNIGHT, 12), false,
       "negative captured field"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", BLACK, makeMoveWord(27, 44, ROOK, KNIGHT), false,
       "rook move off its lines"},
      {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", BLACK, makeMoveWord(27, 51, ROOK), true, "rook slide"},
      {"4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1", WHITE, makeMoveWord(60, 44, ROOK), false,
       "slide blocked"},
      {"4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1", WHITE, makeMoveWord(60, 52, ROOK, PAWN), false,
       "capture of an own man"},
      {"3k4/8/8/8/8/8/3q4/4K3 w - - 0 1", WHITE, makeMoveWord(60, 51, KING, QUEEN), true,
       "king takes"},
      {"3k4/8/8/8/8/8/3q4/4K3 w - - 0 1", WHITE, makeMoveWord(60, 61, KING), true,
       "king steps into check: still pseudo-legal"},
      {"3k4/8/8/8/8/8/3q4/4K3 w - - 0 1", WHITE, makeMoveWord(60, 51, KING, 6), false,
       "captured king field"},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(isPseudoLegal(board, 1, c.side, scored(c.move)), c.expected) << c.what << ": " << c.fen;
  }
}

TEST(AttacksTest, IsPseudoLegalCastling) {
  const Move wShort = makeMoveWord(e1, g1, KING, 0, 1), wLong = makeMoveWord(e1, c1, KING, 0, 1);
  const Move bShort = makeMoveWord(e8, g8, KING, 0, 1), bLong = makeMoveWord(e8, c8, KING, 0, 1);
  struct Case {
    const char* fen;
    bool wShort, wLong, bShort, bLong;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true, true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", false, true, true, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false, false, false},
      // Attacked king square, then each square the white king crosses.
      {"4k3/8/8/4r3/8/8/8/R3K2R w KQ - 0 1", false, false, false, false},
      {"4k3/8/8/5r2/8/8/8/R3K2R w KQ - 0 1", false, true, false, false},
      {"4k3/8/8/6r1/8/8/8/R3K2R w KQ - 0 1", false, true, false, false},
      {"4k3/8/8/3r4/8/8/8/R3K2R w KQ - 0 1", true, false, false, false},
      {"4k3/8/8/2r5/8/8/8/R3K2R w KQ - 0 1", true, false, false, false},
      // b1 is not on the king's path.
      {"4k3/8/8/1r6/8/8/8/R3K2R w KQ - 0 1", true, true, false, false},
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false, false, false},
      {"r3k2r/8/8/8/8/8/8/4K1R1 w kq - 0 1", false, false, false, true},
      {"r3k2r/8/8/8/8/8/8/2R1K3 w kq - 0 1", false, false, true, false},
      // Rights intact but no rook: a castling word from another game.
      {"r3k2r/8/8/8/8/8/8/4K3 w KQkq - 0 1", false, false, true, true},
      {"4k3/8/8/8/8/8/8/R3K2N w KQkq - 0 1", false, true, false, false},
      {"r3k3/8/8/8/8/8/8/4K3 b kq - 0 1", false, false, false, true},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(isPseudoLegal(board, 1, WHITE, scored(wShort)), c.wShort) << "O-O " << c.fen;
    EXPECT_EQ(isPseudoLegal(board, 1, WHITE, scored(wLong)), c.wLong) << "O-O-O " << c.fen;
    EXPECT_EQ(isPseudoLegal(board, 1, BLACK, scored(bShort)), c.bShort) << "...O-O " << c.fen;
    EXPECT_EQ(isPseudoLegal(board, 1, BLACK, scored(bLong)), c.bLong) << "...O-O-O " << c.fen;
  }
}

TEST(AttacksTest, IsPseudoLegalCastlingNeedsTheExactWord) {
  setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(board.castleFlags, 0);
  EXPECT_FALSE(isPseudoLegal(board, 1, WHITE, scored(makeMoveWord(e1, g1, KING))));
  EXPECT_FALSE(isPseudoLegal(board, 1, WHITE, scored(makeMoveWord(e1, g1, KING, 0, 1, 1))));
  EXPECT_FALSE(isPseudoLegal(board, 1, BLACK, scored(makeMoveWord(e8, c8, KING, ROOK, 1))));
  EXPECT_FALSE(isPseudoLegal(board, 1, BLACK, scored(makeMoveWord(e8, g8, KING, 0, 1, 0, QUEEN))));
  // The king alone two squares away from e1 is no castling.
  setPosition("4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1");
  EXPECT_FALSE(isPseudoLegal(board, 1, WHITE, scored(makeMoveWord(59, 61, KING, 0, 1))));
  EXPECT_FALSE(isPseudoLegal(board, 1, WHITE, scored(makeMoveWord(59, 57, KING, 0, 1))));
}
