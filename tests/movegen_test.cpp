// The two generators (their exact order matters to the search and the
// driver) and the legality filter.
#include "board/movegen.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "test_support.h"

namespace {

// Shared by the helpers below, which overwrite it on each call. They return copies of the words,
// so earlier results stay valid.
MoveList list;

// Keeps the order and drops the scores, so comparing two results checks both which moves came out
// and their sequence.
std::vector<Move> words(const MoveList& l) {
  std::vector<Move> out;
  for (int i = 0; i < l.count; i++) out.push_back(l.moves[i].move);
  return out;
}

// The ply selects the en-passant slot that is read; setPosition fills the one for ply 1.
std::vector<Move> captures(int side, int ply = 1) {
  list.count = 0;
  generateCaptures(board, ply, side, list);
  return words(list);
}

std::vector<Move> quiets(int side) {
  list.count = 0;
  generateQuietMoves(board, 1, side, list);
  return words(list);
}

Move quiet(int from, int to, int piece) { return makeMoveWord(from, to, piece); }

// Position of a square in the order in which bitScan visits a full board.
int scanIndex(int s) {
  // Built once by taking bits from a full board until none is left. Since bitScan itself supplies
  // the order, the order checks follow it without assuming a numeric direction.
  static int index[64];
  static bool ready = false;
  if (!ready) {
    Bitboard b = ~0ULL;
    for (int i = 0; b; i++) {
      int t = bitScan(b);
      index[t] = i;
      // Removing the bit just found gives each square its own index and ends the loop after 64
      // rounds.
      b &= ~(1ULL << t);
    }
    ready = true;
  }
  return index[s];
}

int typeOn(int s) { return board.squares[s] < 0 ? -board.squares[s] : board.squares[s]; }

// Fields of every generated move as the move word defines them.
void expectWellFormed(const MoveList& l, int side, bool capturesOnly) {
  // Row 0 is White's promotion row and row 7 Black's, as square 0 is a8.
  int lastRow = side ? 0 : 7;
  for (int i = 0; i < l.count; i++) {
    Move m = l.moves[i].move;
    SCOPED_TRACE(testing::Message() << "move " << i << " word " << std::hex << m);
    EXPECT_EQ(l.moves[i].score, 0);
    // The fields of a move word fill the low 26 bits; anything above them would upset comparisons
    // of whole words.
    EXPECT_EQ(m >> 26, 0u);
    int from = moveFrom(m), to = moveTo(m), piece = movePiece(m);
    EXPECT_EQ(board.squares[from], side ? piece : -piece);
    // Checked in both directions: a pawn reaching the last row must carry a promotion, and no
    // other move may.
    bool promotes = piece == PAWN && rowOf(to) == lastRow;
    EXPECT_EQ(movePromotion(m) != 0, promotes);
    if (promotes) {
      EXPECT_GE(movePromotion(m), KNIGHT);
      EXPECT_LE(movePromotion(m), QUEEN);
    }
    if (capturesOnly) {
      if (moveEnPassant(m)) {
        EXPECT_EQ(piece, PAWN);
        EXPECT_EQ(board.squares[to], 0);
        EXPECT_EQ(moveCaptured(m), PAWN);
        // The target of an en-passant capture is empty, and the victim stands one row behind it as
        // the mover sees it. For White, target 19 means a black pawn on 27.
        EXPECT_EQ(board.squares[side ? to + 8 : to - 8], side ? -1 : 1);
      } else {
        EXPECT_NE(board.squares[to], 0);
        // A positive square holds a white man, so the victim is positive exactly when Black
        // captures.
        EXPECT_EQ(board.squares[to] > 0, side == BLACK);
        EXPECT_EQ(moveCaptured(m), typeOn(to));
      }
      EXPECT_EQ(moveCastle(m), 0);
    } else {
      EXPECT_EQ(board.squares[to], 0);
      EXPECT_EQ(moveCaptured(m), 0);
      EXPECT_EQ(moveEnPassant(m), 0);
      // A king move of two squares can only be castling, so the flag must be set for it and for
      // nothing else.
      bool castling = piece == KING && (to - from == 2 || from - to == 2);
      EXPECT_EQ(moveCastle(m), castling ? 1 : 0);
    }
  }
}

// White: knights, rooks, queens, bishops, pawns, king; Black swaps queens
// and rooks. Men and targets in scan order; pawns by target, then the pawn
// on the nearer diagonal, promotions queen first.
void expectCaptureOrder(const MoveList& l, int side) {
  // Indexed by piece type, with entry 0 unused. Only entries 4 and 5, rook and queen, differ
  // between the two tables.
  static const int whiteRank[7] = {0, 4, 0, 3, 1, 2, 5};
  static const int blackRank[7] = {0, 4, 0, 3, 2, 1, 5};
  const int* rank = side ? whiteRank : blackRank;
  // Turns a move into a tuple that compares in the order of generation. Pawns sort by target
  // before origin, the other men by origin before target.
  auto key = [&](Move m) {
    int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    if (piece == PAWN) {
      // Of two pawns that can take on one square, the one 7 away comes before the one 9 away. On
      // target 19 White's pawn from 26 precedes the one from 28.
      int second = side ? (from == to + 9) : (from == to - 9);
      // The negated type sorts a queen, -5, ahead of a knight, -2.
      return std::make_tuple(rank[piece], scanIndex(to), second, -movePromotion(m));
    }
    return std::make_tuple(rank[piece], scanIndex(from), scanIndex(to), 0);
  };
  // The comparison is strict, so a move generated twice in a row fails just as a wrong order does.
  for (int i = 1; i < l.count; i++)
    EXPECT_LT(key(l.moves[i - 1].move), key(l.moves[i].move)) << "at " << i;
}

// Castling short, long, knights, bishops, rooks, queens, double steps,
// single steps, king.
void expectQuietOrder(const MoveList& l) {
  // Castling gets ranks 0 and 1, and the gap at 6 and 7 in the table below is for pawns, so all
  // double steps precede all single ones. A pawn step needs no origin in its key: within one kind
  // the target fixes it.
  auto key = [](Move m) {
    int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    if (moveCastle(m)) return std::make_tuple(to > from ? 0 : 1, 0, 0);
    if (piece == PAWN) {
      int doubleStep = to - from == 16 || from - to == 16;
      return std::make_tuple(doubleStep ? 6 : 7, scanIndex(to), -movePromotion(m));
    }
    static const int rank[7] = {0, 0, 2, 3, 4, 5, 8};
    return std::make_tuple(rank[piece], scanIndex(from), scanIndex(to));
  };
  for (int i = 1; i < l.count; i++)
    EXPECT_LT(key(l.moves[i - 1].move), key(l.moves[i].move)) << "at " << i;
}

}  // namespace

TEST(MovegenTest, InitialPositionWhiteOrder) {
  setInitialPosition();
  EXPECT_TRUE(captures(WHITE).empty());
  std::vector<Move> expected = {quiet(62, 47, KNIGHT), quiet(62, 45, KNIGHT), quiet(57, 42, KNIGHT),
                                quiet(57, 40, KNIGHT)};
  // All eight double steps precede the single steps, each group running from the h-file to the
  // a-file.
  for (int f = 7; f >= 0; f--) expected.push_back(quiet(48 + f, 32 + f, PAWN));
  for (int f = 7; f >= 0; f--) expected.push_back(quiet(48 + f, 40 + f, PAWN));
  EXPECT_EQ(quiets(WHITE), expected);
}

TEST(MovegenTest, InitialPositionBlackOrder) {
  setInitialPosition();
  EXPECT_TRUE(captures(BLACK).empty());
  // Files run from h to a for Black as well, so the knight on 6 comes before the one on 1. Only
  // the row offsets change: 8 + f to 24 + f for a double step.
  std::vector<Move> expected = {quiet(6, 23, KNIGHT), quiet(6, 21, KNIGHT), quiet(1, 18, KNIGHT),
                                quiet(1, 16, KNIGHT)};
  for (int f = 7; f >= 0; f--) expected.push_back(quiet(8 + f, 24 + f, PAWN));
  for (int f = 7; f >= 0; f--) expected.push_back(quiet(8 + f, 16 + f, PAWN));
  EXPECT_EQ(quiets(BLACK), expected);
}

TEST(MovegenTest, GeneratorsAppendWithoutClearing) {
  setInitialPosition();
  // Two made-up entries stand in front. The 20 opening moves must follow them, giving 22, and
  // leave their words and scores intact.
  list.count = 2;
  list.moves[0] = {123, 5};
  list.moves[1] = {456, 6};
  generateQuietMoves(board, 1, WHITE, list);
  ASSERT_EQ(list.count, 22);
  EXPECT_EQ(list.moves[0].move, 123u);
  EXPECT_EQ(list.moves[1].score, 6);
  EXPECT_EQ(list.moves[2].move, quiet(62, 47, KNIGHT));
}

TEST(MovegenTest, EnPassantUsesTheSlotOfThePly) {
  setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  ASSERT_EQ(board.blackEpSquare[1], 19);
  EXPECT_EQ(captures(WHITE, 1), (std::vector<Move>{makeMoveWord(28, 19, PAWN, PAWN, 0, 1)}));
  // The position is the same but the slot of ply 2 is empty, so the capture disappears. The slot
  // alone decides, not the placement of the pawns.
  EXPECT_TRUE(captures(WHITE, 2).empty());
  board.blackEpSquare[1] = -1;
  EXPECT_TRUE(captures(WHITE, 1).empty());
}

TEST(MovegenTest, EnPassantAfterADoubleStepMade) {
  setPosition("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  // Making the move at ply 1 writes 19 into Black's slot of ply 2, which is why White's captures
  // are generated at ply 2.
  makeMove(board, 1, ScoredMove{quiet(11, 27, PAWN), 0}, BLACK);
  EXPECT_EQ(captures(WHITE, 2), (std::vector<Move>{makeMoveWord(28, 19, PAWN, PAWN, 0, 1)}));
}

TEST(MovegenTest, TwoPawnsTakingEnPassant) {
  setPosition("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(captures(WHITE), (std::vector<Move>{makeMoveWord(26, 19, PAWN, PAWN, 0, 1),
                                                makeMoveWord(28, 19, PAWN, PAWN, 0, 1)}));
}

TEST(MovegenTest, PromotionCapturesOnB7) {
  setPosition("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<Move> expected;
  // The pawn on 9 takes on 2 and on 0. All four promotions on one target come out before the next
  // target begins.
  for (int promotion : {QUEEN, ROOK, BISHOP, KNIGHT})
    expected.push_back(makeMoveWord(9, 2, PAWN, KNIGHT, 0, 0, promotion));
  for (int promotion : {QUEEN, ROOK, BISHOP, KNIGHT})
    expected.push_back(makeMoveWord(9, 0, PAWN, ROOK, 0, 0, promotion));
  EXPECT_EQ(captures(WHITE), expected);
  std::vector<Move> quietMoves = quiets(WHITE);
  ASSERT_GE(quietMoves.size(), 4u);
  // QUEEN - i counts down from queen to knight. These come first among the quiet moves because
  // White has only a king besides the pawn, and kings come last.
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(quietMoves[i], makeMoveWord(9, 1, PAWN, 0, 0, 0, QUEEN - i)) << i;
}

TEST(MovegenTest, BlackEnPassantBeforeCapturingPromotions) {
  setPosition("4k3/8/8/8/3Pp3/8/1p6/R3K3 b - d3 0 1");
  std::vector<Move> expected = {makeMoveWord(36, 43, PAWN, PAWN, 0, 1)};
  for (int promotion : {QUEEN, ROOK, BISHOP, KNIGHT})
    expected.push_back(makeMoveWord(49, 56, PAWN, ROOK, 0, 0, promotion));
  EXPECT_EQ(captures(BLACK), expected);
}

TEST(MovegenTest, BlackPawnsOnOneTarget) {
  setPosition("4k3/8/8/8/2p1p3/3N4/8/4K3 b - - 0 1");
  // The nearer diagonal again goes first: 36 is 7 from the target 43, and 34 is 9 away.
  EXPECT_EQ(captures(BLACK), (std::vector<Move>{makeMoveWord(36, 43, PAWN, KNIGHT),
                                                makeMoveWord(34, 43, PAWN, KNIGHT)}));
}

TEST(MovegenTest, CaptureKindsInOrder) {
  // Every kind of man has exactly one capture.
  setPosition("4k3/8/8/3p4/4PB2/p7/7n/RN1Q2K1 w - - 0 1");
  EXPECT_EQ(captures(WHITE), (std::vector<Move>{
                                 makeMoveWord(57, 40, KNIGHT, PAWN),
                                 makeMoveWord(56, 40, ROOK, PAWN),
                                 makeMoveWord(59, 27, QUEEN, PAWN),
                                 makeMoveWord(37, 55, BISHOP, KNIGHT),
                                 makeMoveWord(36, 27, PAWN, PAWN),
                                 makeMoveWord(62, 55, KING, KNIGHT),
                             }));
  // The same position mirrored: Black takes with queens before rooks.
  setPosition("rn1q2k1/7N/P7/4pb2/3P4/8/8/4K3 b - - 0 1");
  // Flipping the board maps square s to s ^ 56, so White's 57 to 40 becomes 1 to 16. The moves
  // correspond one to one apart from the exchanged queen and rook.
  EXPECT_EQ(captures(BLACK), (std::vector<Move>{
                                 makeMoveWord(1, 16, KNIGHT, PAWN),
                                 makeMoveWord(3, 35, QUEEN, PAWN),
                                 makeMoveWord(0, 16, ROOK, PAWN),
                                 makeMoveWord(29, 15, BISHOP, KNIGHT),
                                 makeMoveWord(28, 35, PAWN, PAWN),
                                 makeMoveWord(6, 15, KING, KNIGHT),
                             }));
}

TEST(MovegenTest, OrderAndFieldsInVariedPositions) {
  static const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
      "r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1",
  };
  for (const char* fen : fens) {
    for (int side : {WHITE, BLACK}) {
      SCOPED_TRACE(testing::Message() << fen << (side ? " white" : " black"));
      setPosition(fen);
      list.count = 0;
      generateCaptures(board, 1, side, list);
      expectWellFormed(list, side, true);
      expectCaptureOrder(list, side);
      // The captures are copied out before the list is reused for the quiet moves.
      std::vector<Move> captured = words(list);
      std::set<Move> seen(captured.begin(), captured.end());
      size_t captureCount = seen.size();
      EXPECT_EQ(captureCount, (size_t)list.count);
      list.count = 0;
      generateQuietMoves(board, 1, side, list);
      expectWellFormed(list, side, false);
      expectQuietOrder(list);
      for (Move m : words(list)) seen.insert(m);
      // The set drops duplicates, so its size equals the sum only if no word occurs twice among
      // the quiet moves or in both lists.
      EXPECT_EQ(seen.size(), captureCount + list.count) << "a move came out twice";
    }
  }
}

TEST(MovegenTest, CastlingConditions) {
  struct Case {
    const char* fen;
    int side;
    bool kingSide, queenSide;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", WHITE, true, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", WHITE, false, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1", BLACK, false, false},
      // The rook has left its corner but the right was never taken away.
      {"4k3/8/8/8/8/8/7R/R3K3 w KQ - 0 1", WHITE, false, true},
      {"4k2r/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK, true, false},
      // King in check, then each square of its path attacked.
      {"4k3/8/8/4r3/8/8/8/R3K2R w KQ - 0 1", WHITE, false, false},
      {"4k3/8/8/5r2/8/8/8/R3K2R w KQ - 0 1", WHITE, false, true},
      {"4k3/8/8/6r1/8/8/8/R3K2R w KQ - 0 1", WHITE, false, true},
      {"4k3/8/8/3r4/8/8/8/R3K2R w KQ - 0 1", WHITE, true, false},
      {"4k3/8/8/2r5/8/8/8/R3K2R w KQ - 0 1", WHITE, true, false},
      {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", WHITE, false, true},
      // Only the king's path is tested: b1, the rooks and their squares may be attacked.
      {"4k3/8/8/1r6/8/8/8/R3K2R w KQ - 0 1", WHITE, true, true},
      {"4k3/8/8/7r/8/8/8/R3K2R w KQ - 0 1", WHITE, true, true},
      {"r3k2r/8/8/1R6/8/8/8/4K3 b kq - 0 1", BLACK, true, true},
      {"r3k2r/8/8/4R3/8/8/8/4K3 b kq - 0 1", BLACK, false, false},
      {"r3k2r/8/8/5R2/8/8/8/4K3 b kq - 0 1", BLACK, false, true},
      {"r3k2r/8/8/3R4/8/8/8/4K3 b kq - 0 1", BLACK, true, false},
      // Blocked paths.
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", WHITE, false, false},
      {"r2qk1nr/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK, false, false},
      {"rn2k2r/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK, true, false},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    // The king's home square is 60 or 4. Short castling adds 2 and long castling subtracts 2 for
    // either colour.
    int home = c.side ? 60 : 4;
    std::vector<Move> expected;
    if (c.kingSide) expected.push_back(makeMoveWord(home, home + 2, KING, 0, 1));
    if (c.queenSide) expected.push_back(makeMoveWord(home, home - 2, KING, 0, 1));
    std::vector<Move> got;
    for (Move m : quiets(c.side))
      if (moveCastle(m)) got.push_back(m);
    EXPECT_EQ(got, expected) << c.fen;
    // Castling comes first.
    std::vector<Move> all = quiets(c.side);
    // Stops here if fewer moves came out than expected, since the loop below would otherwise index
    // past the end.
    ASSERT_GE(all.size(), expected.size()) << c.fen;
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(all[i], expected[i]) << c.fen;
  }
}

TEST(MovegenTest, RemoveIllegalMovesDropsThePinnedKnight) {
  // The knight on e2 is pinned by the rook on e8; the bishop on h3 guards f1.
  setPosition("k3r3/8/8/8/8/7b/4N3/1R2K3 w - - 0 1");
  list.count = 0;
  generateCaptures(board, 1, WHITE, list);
  generateQuietMoves(board, 1, WHITE, list);
  std::vector<Move> expected;
  // The expected list is filtered from the generated one, so it also demands that the surviving
  // moves keep their order.
  for (Move m : words(list))
    if (movePiece(m) != KNIGHT && !(movePiece(m) == KING && moveTo(m) == 61)) expected.push_back(m);
  int before = list.count;
  // Seven moves must go: the knight's six and the king's step to 61. This confirms that the setup
  // contains what the test means to remove.
  ASSERT_EQ((int)expected.size(), before - 7);
  int8_t squaresBefore[64];
  std::copy(board.squares, board.squares + 64, squaresBefore);
  uint64_t keyBefore = board.hashKey;
  int gamePlyBefore = board.gamePly;

  removeIllegalMoves(board, list, 1, WHITE);
  EXPECT_EQ(words(list), expected);
  EXPECT_EQ(list.count, (int)expected.size());
  // After filtering, current holds the number of moves before the filter, not the number left.
  EXPECT_EQ(list.current, before);
  // Whatever the filter does to the board while testing moves, squares, key and game ply must be
  // the same afterwards.
  EXPECT_TRUE(std::equal(board.squares, board.squares + 64, squaresBefore));
  EXPECT_EQ(board.hashKey, keyBefore);
  EXPECT_EQ(board.gamePly, gamePlyBefore);
}

TEST(MovegenTest, RemoveIllegalMovesDropsEnPassantThatOpensTheRank) {
  setPosition("8/8/8/K1Pp3r/8/8/8/3k4 w - d6 0 1");
  list.count = 0;
  generateCaptures(board, 1, WHITE, list);
  // The capture is generated although it is illegal: it empties both 26 and 27, and the rook on 31
  // then sees the king on 24. Neither pawn is pinned alone, because the other still blocks the
  // rank.
  ASSERT_EQ(words(list), (std::vector<Move>{makeMoveWord(26, 19, PAWN, PAWN, 0, 1)}));
  removeIllegalMoves(board, list, 1, WHITE);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.current, 1);
  // Both pawns must be back on their squares after the move has been rejected.
  EXPECT_EQ(board.squares[27], -1);
  EXPECT_EQ(board.squares[26], 1);
}

TEST(MovegenTest, RemoveIllegalMovesLeavesAnEmptyListAlone) {
  setInitialPosition();
  list.count = 0;
  // A marker value. With an empty list the filter leaves current untouched, whereas a filled list
  // gets its old count there, which would be 0 here.
  list.current = 7;
  removeIllegalMoves(board, list, 1, WHITE);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.current, 7);
}
