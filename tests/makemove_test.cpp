// Making and unmaking moves, the incremental key, and the key generator.
#include "board/makemove.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "test_support.h"

namespace {

// Empty when the two boards are equal byte for byte, else the offset of the
// first difference within Position.
std::string firstDifference(const Position& a, const Position& b) {
  // The comparison covers padding bytes too, so every snapshot must be taken with memcpy; plain
  // assignment need not copy padding and could report a difference that is not there.
  if (std::memcmp(&a, &b, sizeof(Position)) == 0) return "";
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(&a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(&b);
  // The scan has no bound of its own. It ends because memcmp has already shown that some byte
  // differs.
  size_t at = 0;
  while (pa[at] == pb[at]) at++;
  return "Position byte " + std::to_string(at) + " of " + std::to_string(sizeof(Position));
}

// The pair may leave behind the en-passant slot it wrote and the history
// entries at gamePly and above; everything else must come back.
void forgiveScratch(Position& expected, int gamePly, int fromSlot, int toSlot) {
  // Forgiving means copying the board's present values into the expected image, so these entries
  // compare equal whatever they hold. A range that starts at MAX_PLY is empty, which lets a caller
  // forgive the history alone.
  for (int p = fromSlot; p <= toSlot && p < MAX_PLY; p++) {
    expected.whiteEpSquare[p] = board.whiteEpSquare[p];
    expected.blackEpSquare[p] = board.blackEpSquare[p];
  }
  // Every entry from gamePly upward is forgiven, while the entries below it belong to moves
  // already played and must still match.
  for (int i = gamePly; i < HISTORY_SIZE; i++) {
    expected.moveHistory[i] = board.moveHistory[i];
    expected.castleHistory[i] = board.castleHistory[i];
    expected.halfmoveClockHistory[i] = board.halfmoveClockHistory[i];
    expected.hashHistory[i] = board.hashHistory[i];
  }
}

// Prints raw square numbers and piece codes for failure messages. The step from e2 to e4 reads
// "52-36 piece 1 captured 0 castle 0 ep 0 promotion 0".
std::string describe(Move m) {
  char text[96];
  std::snprintf(text, sizeof text, "%d-%d piece %d captured %d castle %d ep %d promotion %d",
                moveFrom(m), moveTo(m), movePiece(m), moveCaptured(m), moveCastle(m),
                moveEnPassant(m), movePromotion(m));
  return text;
}

// Scratch images shared by the tests. expectRoundTrips overwrites both, so a caller that needs its
// own snapshot across such a call must keep it elsewhere, as the random games do with start.
Position before, expected;
MoveList moves;

// Only the mover's slot of ply + 1 may change; the other colour's must not.
void forgiveMoverSlot(Position& e, int ply, int side) {
  // The slot written is ply + 1, so ply may be at most MAX_PLY - 2. An unwanted write to the other
  // colour's slot is not copied over and so shows up as a difference.
  if (side)
    e.whiteEpSquare[ply + 1] = board.whiteEpSquare[ply + 1];
  else
    e.blackEpSquare[ply + 1] = board.blackEpSquare[ply + 1];
}

// Every move of the list, made and unmade at ply, leaves the Position as it was.
void expectRoundTrips(const MoveList& list, int ply, int side) {
  // The list must not live inside board, since the whole board is restored after a mismatch while
  // the list is still being walked.
  std::memcpy(&before, &board, sizeof(Position));
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    makeMove(board, ply, m, side);
    unmakeMove(board, ply, m, side);
    // The expected image is rebuilt for each move, because forgiving the scratch entries of one
    // move alters it.
    std::memcpy(&expected, &before, sizeof(Position));
    forgiveMoverSlot(expected, ply, side);
    // The empty slot range forgives only history here; the one en-passant slot that may change was
    // handled by the call above.
    forgiveScratch(expected, before.gamePly, MAX_PLY, MAX_PLY);
    std::string diff = firstDifference(expected, board);
    EXPECT_EQ(diff, "") << describe(m.move) << (side ? " by White" : " by Black");
    // After a mismatch the board is put back, so that one bad move does not make all later moves
    // of the list fail as well.
    if (!diff.empty()) std::memcpy(&board, &before, sizeof(Position));
  }
}

// Rebuilding the derived state from the piece array changes nothing.
::testing::AssertionResult derivedStateMatchesRecomputation() {
  // Static storage keeps this large copy off the stack. Each call overwrites it.
  static Position saved;
  std::memcpy(&saved, &board, sizeof(Position));
  // Only the piece placement and what is not derived from it survive this call. As the whole
  // Position is compared afterwards, the rebuild must also leave fields such as the histories as
  // they were.
  clearDerivedState(board);
  computeDerivedState(board);
  std::string diff = firstDifference(saved, board);
  // The incremental state is put back whatever the outcome, so a game in progress continues from
  // what makeMove produced and an error cannot be hidden by the recomputation.
  std::memcpy(&board, &saved, sizeof(Position));
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "incremental state differs in " << diff;
}

// The generators append, so the count is reset first. The result still holds moves that leave the
// own king in check; removeIllegalMoves is a separate step.
void generateAll(int ply, int side, MoveList& list) {
  list.count = 0;
  generateCaptures(board, ply, side, list);
  generateQuietMoves(board, ply, side, list);
}

// Indexes the tally of kinds seen. Each promotion block spans four values, knight to queen: 7 to
// 10 without a capture and 11 to 14 with one. Capturing and promoting to a queen gives 11 + 5 - 2
// = 14, the last index below KIND_COUNT.
enum Kind {
  QUIET,
  CAPTURE,
  PAWN_STEP,
  DOUBLE_STEP,
  EN_PASSANT,
  CASTLE_SHORT,
  CASTLE_LONG,
  PROMOTE = 7,           // + promoted type - 2, quiet
  PROMOTE_CAPTURE = 11,  // + promoted type - 2
  KIND_COUNT = 15
};

// The order of the tests matters. An en-passant word also carries a captured pawn and a promotion
// is also a pawn move, so both must be recognised before the plain capture and pawn cases.
int kindOf(Move m) {
  int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
  // Short castling goes to a higher square number for both colours, 60 to 62 or 4 to 6.
  if (moveCastle(m)) return to > from ? CASTLE_SHORT : CASTLE_LONG;
  if (moveEnPassant(m)) return EN_PASSANT;
  if (movePromotion(m)) return (moveCaptured(m) ? PROMOTE_CAPTURE : PROMOTE) + movePromotion(m) - 2;
  if (piece == PAWN && !moveCaptured(m))
    return (to - from == 16 || from - to == 16) ? DOUBLE_STEP : PAWN_STEP;
  return moveCaptured(m) ? CAPTURE : QUIET;
}

// Builds a move with score 0. Pieces are given as unsigned types for both colours; the side passed
// to makeMove supplies the sign.
ScoredMove sm(int from, int to, int piece, int captured = 0, int castle = 0, int ep = 0,
              int promotion = 0) {
  return ScoredMove{makeMoveWord(from, to, piece, captured, castle, ep, promotion), 0};
}

}  // namespace

TEST(MakeMoveTest, EveryKindOfMoveRoundTrips) {
  static const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
      "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
      "r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  // Counts moves by colour and kind over all positions, so the test can show that its positions
  // really exercise each kind.
  int seen[2][KIND_COUNT] = {};
  for (const char* fen : fens) {
    // Both colours are generated from every position, whichever side the FEN names as the one to
    // move.
    for (int side : {WHITE, BLACK}) {
      SCOPED_TRACE(fen);
      setPosition(fen);
      generateAll(1, side, moves);
      for (int i = 0; i < moves.count; i++) seen[side][kindOf(moves.moves[i].move)]++;
      expectRoundTrips(moves, 1, side);
    }
  }
  // Without this check a kind that no position offers would go untested while the round trips
  // still passed.
  for (int side : {WHITE, BLACK})
    for (int k = 0; k < KIND_COUNT; k++)
      EXPECT_GT(seen[side][k], 0) << "kind " << k << " side " << side;
}

TEST(MakeMoveTest, RoundTripAtTheLastPlyAndAfterGameMoves) {
  setPosition("r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1");
  // setPosition stores the en-passant square in the slot of ply 1. Copying it to the ply under
  // test makes the capture available there too, so that it is among the moves undone.
  board.blackEpSquare[MAX_PLY - 2] = board.blackEpSquare[1];
  generateAll(MAX_PLY - 2, WHITE, moves);
  // Moves made at MAX_PLY - 2 write slot MAX_PLY - 1, the highest index below MAX_PLY.
  expectRoundTrips(moves, MAX_PLY - 2, WHITE);
  // At ply 0 Black writes blackEpSquare[1], the slot that setPosition filled with 19, so here the
  // forgiven entry is one that held a live value.
  generateAll(0, BLACK, moves);
  expectRoundTrips(moves, 0, BLACK);
}

TEST(MakeMoveTest, CapturingAKingRoundTrips) {
  // Only an illegal position offers this; the pair must still undo itself.
  ensureEngineReady();
  // The men are written straight into squares, so computeDerivedState must run before the
  // generators can use the bitboards.
  clearBoard(board);
  board.squares[4] = -6;
  board.squares[36] = 4;
  board.squares[13] = 1;
  board.squares[60] = 6;
  board.squares[52] = -2;
  computeDerivedState(board);
  generateAll(1, WHITE, moves);
  bool found = false;
  // Two men can take the king on 4: the rook on 36 along the open file, and the pawn on 13, since
  // 13 - 9 = 4, which promotes at the same time.
  for (int i = 0; i < moves.count; i++) found |= moveCaptured(moves.moves[i].move) == KING;
  EXPECT_TRUE(found);
  expectRoundTrips(moves, 1, WHITE);
}

TEST(MakeMoveTest, KeyAndDerivedStateFollowRandomGames) {
  static const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  // The seed is fixed and the standard defines the output of mt19937, so every run plays the same
  // games.
  std::mt19937 random(12345);
  static Position start;
  int special = 0;
  for (const char* fen : fens) {
    for (int game = 0; game < 8; game++) {
      SCOPED_TRACE(testing::Message() << fen << " game " << game);
      int side = setPosition(fen);
      std::memcpy(&start, &board, sizeof(Position));
      // The arrays hold 48 entries and a game stops after at most 44 moves.
      ScoredMove played[48];
      int sides[48];
      int count = 0;
      for (int ply = 1; ply <= 44; ply++) {
        generateAll(ply, side, moves);
        // Only legal moves are played, so no game captures a king; an empty list means mate or
        // stalemate and ends the game.
        removeIllegalMoves(board, moves, ply, side);
        if (moves.count == 0) break;
        // At plies 15 and 30 the whole legal list is also round-tripped, which covers positions
        // reached by play and not just those set up from a FEN.
        if (ply % 15 == 0) expectRoundTrips(moves, ply, side);
        // Lean toward the rare kinds so that every game meets some.
        int pick = random() % moves.count;
        // On about half the plies the random pick is replaced by the last castling, en-passant or
        // promoting move in the list, if there is one.
        if (random() % 2)
          for (int i = 0; i < moves.count; i++) {
            Move m = moves.moves[i].move;
            if (moveCastle(m) || moveEnPassant(m) || movePromotion(m)) pick = i;
          }
        ScoredMove m = moves.moves[pick];
        special += moveCastle(m.move) || moveEnPassant(m.move) || movePromotion(m.move);
        makeMove(board, ply, m, side);
        played[count] = m;
        sides[count++] = side;
        // Checked after each move, so a failure names the move that caused it. ASSERT stops the
        // test there, because later plies would build on a wrong state.
        ASSERT_TRUE(derivedStateMatchesRecomputation()) << "after " << describe(m.move);
        side = 1 - side;
      }
      // Moves are undone in reverse order, each at its own ply: entry i was played at ply i + 1.
      for (int i = count - 1; i >= 0; i--) unmakeMove(board, i + 1, played[i], sides[i]);
      std::memcpy(&expected, &start, sizeof(Position));
      // The first move wrote slot 2 and the last one slot count + 1. After three moves, for
      // example, slots 2 to 4 may differ from the start.
      forgiveScratch(expected, start.gamePly, 2, count + 1);
      EXPECT_EQ(firstDifference(expected, board), "");
    }
  }
  // Guards against the games drifting into plain moves only, which would leave the rare kinds
  // unexercised.
  EXPECT_GT(special, 20);
}

TEST(MakeMoveTest, PawnDoubleStepE2E4) {
  setInitialPosition();
  board.halfmoveClock = 7;
  // Stale values are planted in the clock and the slot so that the checks below can tell a real
  // write from a default.
  board.whiteEpSquare[2] = 12;
  uint64_t oldKey = board.hashKey;
  ScoredMove m{makeMoveWord(52, 36, PAWN), 77};
  makeMove(board, 1, m, WHITE);
  // The slot holds the square passed over, 36 + 8 = 44, and not the square of the pawn.
  EXPECT_EQ(board.whiteEpSquare[2], 44);
  EXPECT_EQ(board.halfmoveClock, 0);
  // The table is indexed by type - 1, then colour with 0 for White, then square. Two XORs account
  // for the whole change: neither the side to move nor the en-passant square enters the key.
  EXPECT_EQ(board.hashKey, oldKey ^ zobrist[0][0][52] ^ zobrist[0][0][36]);
  EXPECT_EQ(board.gamePly, 1);
  // History entry 0 keeps the whole scored move together with the key, clock and castling flags
  // from before it, the state needed to take it back.
  EXPECT_EQ(board.moveHistory[0].move, m.move);
  EXPECT_EQ(board.moveHistory[0].score, 77);
  EXPECT_EQ(board.hashHistory[0], oldKey);
  EXPECT_EQ(board.halfmoveClockHistory[0], 7);
  EXPECT_EQ(board.castleHistory[0], 0);
  EXPECT_EQ(board.squares[52], 0);
  EXPECT_EQ(board.squares[36], 1);
  // The byte of squares 48 to 55 loses bit 52 and becomes EF, and bit 36 appears as 10 two bytes
  // lower.
  EXPECT_EQ(board.whitePawns, 0x00EF001000000000ULL);
  EXPECT_TRUE(derivedStateMatchesRecomputation());

  // A single step and a piece move clear their side's slot of the next ply.
  board.blackEpSquare[3] = 30;
  makeMove(board, 2, sm(12, 20, PAWN), BLACK);
  EXPECT_EQ(board.blackEpSquare[3], -1);
  // Black's reply leaves the slot of ply 2 alone; a later ply clears only its own next slot.
  EXPECT_EQ(board.whiteEpSquare[2], 44);
  board.whiteEpSquare[4] = 33;
  makeMove(board, 3, sm(62, 45, KNIGHT), WHITE);
  EXPECT_EQ(board.whiteEpSquare[4], -1);
  EXPECT_EQ(board.halfmoveClock, 1);
}

TEST(MakeMoveTest, Castling) {
  struct Case {
    int side, kingFrom, kingTo, rookFrom, rookTo, flags;
  } cases[] = {
      {WHITE, 60, 62, 63, 61, 3},
      {WHITE, 60, 58, 56, 59, 3},
      {BLACK, 4, 6, 7, 5, 12},
      {BLACK, 4, 2, 0, 3, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kingFrom << "-" << c.kingTo);
    setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    int sign = c.side ? 1 : -1;
    // The word names only the king's squares. makeMove has to derive the rook's move from them,
    // and the checks below look at both men.
    makeMove(board, 1, sm(c.kingFrom, c.kingTo, KING, 0, 1), c.side);
    EXPECT_EQ(board.squares[c.kingTo], sign * KING);
    EXPECT_EQ(board.squares[c.rookTo], sign * ROOK);
    EXPECT_EQ(board.squares[c.kingFrom], 0);
    EXPECT_EQ(board.squares[c.rookFrom], 0);
    // Flags record rights that are lost, so 0 means all four remain. Castling sets both bits of
    // its side: 1 | 2 = 3 for White, 4 | 8 = 12 for Black.
    EXPECT_EQ(board.castleFlags, c.flags);
    EXPECT_EQ(c.side ? board.whiteKingSquare : board.blackKingSquare, c.kingTo);
    Bitboard rooks = c.side ? board.whiteRooks : board.blackRooks;
    EXPECT_TRUE(rooks & squareBit[c.rookTo]);
    EXPECT_FALSE(rooks & squareBit[c.rookFrom]);
    EXPECT_EQ(board.halfmoveClock, 1);
    EXPECT_TRUE(derivedStateMatchesRecomputation());
    unmakeMove(board, 1, sm(c.kingFrom, c.kingTo, KING, 0, 1), c.side);
    EXPECT_EQ(board.castleFlags, 0);
    EXPECT_EQ(board.squares[c.rookFrom], sign * ROOK);
  }
}

TEST(MakeMoveTest, CastlingRightsLostByRookAndKingMoves) {
  // Bit 1 belongs to the rook corner 63, 2 to 56, 4 to 7 and 8 to 0. A rook taking from corner to
  // corner costs both sides a right: 63 to 7 gives 1 | 4. The rook on 59 stands on no corner, so
  // its moves give 0.
  struct Case {
    int side;
    ScoredMove move;
    int flags;
  } cases[] = {
      {WHITE, sm(63, 55, ROOK), 1},          {WHITE, sm(56, 48, ROOK), 2},
      {WHITE, sm(63, 7, ROOK, ROOK), 1 | 4}, {WHITE, sm(56, 0, ROOK, ROOK), 2 | 8},
      {WHITE, sm(60, 61, KING), 3},          {WHITE, sm(59, 51, ROOK), 0},
      {WHITE, sm(59, 35, ROOK, ROOK), 0},    {BLACK, sm(7, 15, ROOK), 4},
      {BLACK, sm(0, 56, ROOK, ROOK), 8 | 2}, {BLACK, sm(7, 63, ROOK, ROOK), 4 | 1},
      {BLACK, sm(4, 3, KING), 12},           {BLACK, sm(35, 59, ROOK, ROOK), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.move.move));
    setPosition("r3k2r/8/8/8/3r4/8/8/R2RK2R w KQkq - 0 1");
    makeMove(board, 1, c.move, c.side);
    EXPECT_EQ(board.castleFlags, c.flags);
    EXPECT_TRUE(derivedStateMatchesRecomputation());
    unmakeMove(board, 1, c.move, c.side);
    EXPECT_EQ(board.castleFlags, 0);
  }
}

TEST(MakeMoveTest, PawnTakesRookOnA1AndPromotes) {
  setPosition("4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1");
  // The FEN grants White only the queen side. A clear bit 2 confirms that the right still exists
  // before the capture on 56 takes it away.
  ASSERT_EQ(board.castleFlags & 2, 0);
  makeMove(board, 1, sm(49, 56, PAWN, ROOK, 0, 0, QUEEN), BLACK);
  EXPECT_TRUE(board.castleFlags & 2);
  EXPECT_EQ(board.whiteMaterial, 0);
  // Type counts are indexed by type - 1, so 3 is rooks and 4 is queens. Slot 5 does not count
  // kings: White still has its king here, yet the slot and whitePieceCount are both 0.
  EXPECT_EQ(board.whiteTypeCount[3], 0);
  EXPECT_EQ(board.whiteTypeCount[5], 0);
  EXPECT_EQ(board.whitePieceCount, 0);
  EXPECT_EQ(board.blackTypeCount[0], 0);
  EXPECT_EQ(board.blackTypeCount[4], 1);
  EXPECT_EQ(board.blackTypeCount[5], 1);
  EXPECT_EQ(board.blackPieceCount, 1);
  // The pawn's 100 goes and the queen's 900 comes. The king adds nothing, as White's total of 0
  // also shows.
  EXPECT_EQ(board.blackMaterial, 900);
  EXPECT_EQ(board.squares[56], -QUEEN);
  EXPECT_EQ(board.squares[49], 0);
  EXPECT_EQ(board.blackQueens, squareBit[56]);
  EXPECT_EQ(board.blackPawns, 0u);
  EXPECT_EQ(board.whiteRooks, 0u);
  EXPECT_EQ(board.whiteOccupied, squareBit[60]);
  EXPECT_EQ(board.halfmoveClock, 0);
  EXPECT_TRUE(derivedStateMatchesRecomputation());
}

TEST(MakeMoveTest, PromotionGains) {
  // Indexed by the promoted type, with the first two entries unused. Each gain is the new piece's
  // value less the pawn's 100, so a queen brings the total to 100 + 800 = 900.
  const int gain[6] = {0, 0, 220, 230, 400, 800};
  for (int promotion = KNIGHT; promotion <= QUEEN; promotion++) {
    setPosition("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    makeMove(board, 1, sm(8, 0, PAWN, 0, 0, 0, promotion), WHITE);
    EXPECT_EQ(board.whiteMaterial, 100 + gain[promotion]) << promotion;
    EXPECT_EQ(board.whiteTypeCount[0], 0);
    EXPECT_EQ(board.whiteTypeCount[promotion - 1], 1);
    EXPECT_EQ(board.whiteTypeCount[5], 1);
    EXPECT_EQ(board.whitePieceCount, 1);
    EXPECT_EQ(board.squares[0], promotion);
    EXPECT_TRUE(derivedStateMatchesRecomputation());
  }
}

TEST(MakeMoveTest, EnPassantRemovesThePassedPawn) {
  setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  makeMove(board, 1, sm(28, 19, PAWN, PAWN, 0, 1), WHITE);
  // The captured pawn stands one row behind the target, at 19 + 8 = 27, so clearing the target
  // square alone would leave it on the board.
  EXPECT_EQ(board.squares[27], 0);
  EXPECT_EQ(board.squares[28], 0);
  EXPECT_EQ(board.squares[19], PAWN);
  EXPECT_EQ(board.blackPawns, 0u);
  EXPECT_EQ(board.blackOccupied, squareBit[4]);
  EXPECT_EQ(board.occupied, squareBit[4] | squareBit[19] | squareBit[60]);
  // Each rotated occupancy keeps square 27 under a different bit, so the removal must reach all
  // three as well as the plain board.
  EXPECT_EQ(board.occupiedRot90 & rot90Bit[27], 0u);
  EXPECT_EQ(board.occupiedRotA1H8 & rotA1H8Bit[27], 0u);
  EXPECT_EQ(board.occupiedRotA8H1 & rotA8H1Bit[27], 0u);
  EXPECT_EQ(board.blackTypeCount[0], 0);
  EXPECT_EQ(board.blackMaterial, 0);
  EXPECT_TRUE(derivedStateMatchesRecomputation());

  setPosition("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
  makeMove(board, 1, sm(36, 43, PAWN, PAWN, 0, 1), BLACK);
  // For Black the victim lies on the other side of the target, at 43 - 8 = 35.
  EXPECT_EQ(board.squares[35], 0);
  EXPECT_EQ(board.squares[43], -PAWN);
  EXPECT_EQ(board.whitePawns, 0u);
  EXPECT_EQ(board.whiteMaterial, 0);
  EXPECT_TRUE(derivedStateMatchesRecomputation());
}

TEST(MakeMoveTest, HalfmoveClock) {
  setInitialPosition();
  struct Step {
    ScoredMove move;
    int clock;
  } steps[] = {
      {sm(62, 45, KNIGHT), 1}, {sm(6, 21, KNIGHT), 2},  {sm(45, 62, KNIGHT), 3},
      {sm(21, 6, KNIGHT), 4},  {sm(52, 36, PAWN), 0},   {sm(1, 18, KNIGHT), 1},
      {sm(62, 45, KNIGHT), 2}, {sm(18, 35, KNIGHT), 3}, {sm(45, 35, KNIGHT, KNIGHT), 0},
      {sm(12, 20, PAWN), 0},   {sm(35, 25, KNIGHT), 1},
  };
  int side = WHITE, ply = 1;
  for (const Step& s : steps) {
    makeMove(board, ply++, s.move, side);
    EXPECT_EQ(board.halfmoveClock, s.clock) << describe(s.move.move);
    side = 1 - side;
  }
  // Walks back through the line. The side is flipped before each undo because the loop above left
  // it at the player due to move next, and ply likewise stands one past the last move.
  for (int i = (int)(sizeof steps / sizeof steps[0]) - 1; i >= 0; i--) {
    side = 1 - side;
    unmakeMove(board, --ply, steps[i].move, side);
    // Undoing step i must bring back the clock that step i - 1 left, or 0 at the start. This
    // includes steps that reset it: undoing the capture on 35 restores 3.
    EXPECT_EQ(board.halfmoveClock, i == 0 ? 0 : steps[i - 1].clock);
  }
  EXPECT_EQ(board.gamePly, 0);
}

namespace {

// Plays the line from the initial position with White first and without undoing anything. Each
// call sets the board up afresh, so keys from separate calls can be compared.
uint64_t keyAfter(std::initializer_list<ScoredMove> line) {
  setInitialPosition();
  int side = WHITE, ply = 1;
  for (const ScoredMove& m : line) {
    makeMove(board, ply++, m, side);
    side = 1 - side;
  }
  return board.hashKey;
}

}  // namespace

TEST(MakeMoveTest, KeyDependsOnPlacementOnly) {
  const uint64_t initial = keyAfter({});
  EXPECT_EQ(
      keyAfter({sm(62, 45, KNIGHT), sm(6, 21, KNIGHT), sm(45, 62, KNIGHT), sm(21, 6, KNIGHT)}),
      initial);
  const uint64_t e4e5 = keyAfter({sm(52, 36, PAWN), sm(12, 28, PAWN)});
  EXPECT_NE(e4e5, initial);
  // Reaching the same pawns by single steps gives the same key, so the en-passant squares left by
  // double steps play no part in it.
  EXPECT_EQ(keyAfter({sm(52, 44, PAWN), sm(12, 20, PAWN), sm(44, 36, PAWN), sm(20, 28, PAWN)}),
            e4e5);
  // The kings step out and back, which costs both sides their castling rights, yet the key returns
  // to the same value.
  EXPECT_EQ(keyAfter({sm(52, 36, PAWN), sm(12, 28, PAWN), sm(60, 52, KING), sm(4, 12, KING),
                      sm(52, 60, KING), sm(12, 4, KING)}),
            e4e5);
  EXPECT_EQ(keyAfter({sm(62, 45, KNIGHT), sm(11, 27, PAWN), sm(57, 42, KNIGHT)}),
            keyAfter({sm(57, 42, KNIGHT), sm(11, 27, PAWN), sm(62, 45, KNIGHT)}));

  // Compares a key updated by makeMove with keys computed from a FEN. The three FENs differ in
  // side to move, castling rights or en-passant square, and all must agree.
  const uint64_t e4 = keyAfter({sm(52, 36, PAWN)});
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 1",
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq - 0 1"}) {
    setPosition(fen);
    EXPECT_EQ(board.hashKey, e4) << fen;
  }
}

namespace {

const uint32_t seeds[55] = {
    1410651636, 3012776752, 3497475623, 2892145026, 1571949714, 3253082284, 3489895018, 387949491,
    2597396737, 1981903553, 3160251843, 129444464,  1851443344, 4156445905, 224604922,  1455067070,
    3953493484, 1460937157, 2528362617, 317430674,  3229354360, 117491133,  832845075,  1961600170,
    1321557429, 747750121,  545747446,  810476036,  503334515,  4088144633, 2824216555, 3738252341,
    3493754131, 3672533954, 29494241,   1180928407, 4213624418, 33062851,   3221315737, 1145213552,
    2957984897, 4078668503, 2262661702, 65478801,   2527208841, 1960622036, 315685891,  1196037864,
    804614524,  1421733266, 2017105031, 3882325900, 810735053,  384606609,  2393861397};

}  // namespace

TEST(ZobristTest, GeneratedKeysFollowTheSeededGenerator) {
  // Without a key file every key is drawn at start-up: the first two
  // outputs of the generator are seed 54 + seed 23 and seed 53 + seed 22.
  ensureEngineReady();
  // The first draw fills the low half. The sum 4355461567 wraps modulo 2^32 to 60494271, the low
  // half of the literal checked below.
  EXPECT_EQ((uint32_t)zobrist[0][0][0], (uint32_t)(2393861397u + 1961600170u));
  EXPECT_EQ((uint32_t)(zobrist[0][0][0] >> 32), (uint32_t)(384606609u + 832845075u));
  EXPECT_EQ(zobrist[0][0][0], (1217451684ULL << 32) | 60494271ULL);
  EXPECT_EQ(zobrist[0][1][0], (2816712964ULL << 32) | 928226186ULL);

  // The whole table: square by square, twelve kinds per square, white pawn first.
  uint32_t state[55];
  // The generator overwrites its state as it runs, so it works on a copy of the seeds.
  std::memcpy(state, seeds, sizeof state);
  int k = 54, j = 23;
  // Adds one word into another, returns the sum and moves both indices down, wrapping from 0 to
  // 54. The unsigned overflow is part of the sequence and must be kept.
  auto next = [&]() {
    state[k] += state[j];
    uint32_t out = state[k];
    j = j == 0 ? 54 : j - 1;
    k = k == 0 ? 54 : k - 1;
    return out;
  };
  // The nesting must follow the order of drawing, since every key depends on all draws before it.
  // Even kinds are White and odd ones Black: kind 1 is the black pawn and uses the third and
  // fourth outputs.
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++) {
      // The two draws are separate statements because C++ does not fix the order of two calls
      // inside one expression, and swapping them would exchange the halves.
      uint64_t low = next();
      uint64_t high = next();
      ASSERT_EQ(zobrist[kind / 2][kind % 2][s], low | (high << 32))
          << "square " << s << " kind " << kind;
    }
}
