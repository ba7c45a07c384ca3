// The game state: the initial position, clearing, and what
// computeDerivedState builds from the piece array.
#include "board/board.h"

#include <cstring>

#include "board/zobrist.h"
#include "test_support.h"

namespace {

// What every derived field must be, worked out square by square from the
// piece array alone.
struct Expected {
  // The first index is 1 for White and 0 for Black. Types run from 1 (pawn) to 6 (king), so a
  // piece code serves as the index directly and column 0 stays empty.
  Bitboard men[2][7] = {};  // [white?][type]
  Bitboard byColour[2] = {};
  // Slots 0 to 4 count pawns to queens at type - 1, and slot 5 is the side's total of those. The
  // king is in none of them.
  int typeCount[2][6] = {};
  // Knights, bishops, rooks and queens, without pawns or king: 2 + 2 + 2 + 1 = 7 for a full side.
  int pieceCount[2] = {};
  int material[2] = {};
  int kingSquare[2] = {};
  uint64_t key = 0;
  Bitboard occupied = 0, rot90 = 0, rotA1H8 = 0, rotA8H1 = 0;
};

// Reads board.squares and, apart from that, just the rotation maps and the key table, so a wrong
// bitboard or counter in board cannot leak into the values it is compared with.
Expected expectedFromSquares() {
  static const int value[7] = {0, 100, 320, 330, 500, 900, 0};
  Expected e;
  for (int s = 0; s < 64; s++) {
    int p = board.squares[s];
    if (p == 0) continue;
    int white = p > 0 ? 1 : 0;
    int type = p > 0 ? p : -p;
    Bitboard bit = 1ULL << s;
    e.men[white][type] |= bit;
    e.byColour[white] |= bit;
    e.occupied |= bit;
    e.rot90 |= 1ULL << rot90Map[s];
    e.rotA1H8 |= 1ULL << rotA1H8Map[s];
    e.rotA8H1 |= 1ULL << rotA8H1Map[s];
    // The key table has White at colour index 0 and Black at 1, the reverse of the arrays in
    // Expected, hence the flipped index.
    e.key ^= zobrist[type - 1][white ? 0 : 1][s];
    // The king has to be in the bitboards and the key but not in the counts or the material, so
    // this test comes after the former and before the latter.
    if (type == KING) {
      e.kingSquare[white] = s;
      continue;
    }
    e.typeCount[white][type - 1]++;
    e.typeCount[white][5]++;
    if (type != PAWN) e.pieceCount[white]++;
    e.material[white] += value[type];
  }
  return e;
}

void expectDerivedStateMatchesSquares() {
  Expected e = expectedFromSquares();
  // Pointers indexed by piece type let one loop compare the separately named bitboards. Type 0
  // means an empty square and has no bitboard, so the loop starts at 1.
  const Bitboard* white[7] = {
      nullptr,           &board.whitePawns,  &board.whiteKnights, &board.whiteBishops,
      &board.whiteRooks, &board.whiteQueens, &board.whiteKing};
  const Bitboard* black[7] = {
      nullptr,           &board.blackPawns,  &board.blackKnights, &board.blackBishops,
      &board.blackRooks, &board.blackQueens, &board.blackKing};
  for (int type = 1; type <= 6; type++) {
    EXPECT_EQ(*white[type], e.men[1][type]) << "white type " << type;
    EXPECT_EQ(*black[type], e.men[0][type]) << "black type " << type;
  }
  EXPECT_EQ(board.whiteOccupied, e.byColour[1]);
  EXPECT_EQ(board.blackOccupied, e.byColour[0]);
  EXPECT_EQ(board.occupied, e.occupied);
  EXPECT_EQ(board.emptySquares, ~e.occupied);
  EXPECT_EQ(board.occupiedRot90, e.rot90);
  EXPECT_EQ(board.occupiedRotA1H8, e.rotA1H8);
  EXPECT_EQ(board.occupiedRotA8H1, e.rotA8H1);
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(board.whiteTypeCount[k], e.typeCount[1][k]) << "white count " << k;
    EXPECT_EQ(board.blackTypeCount[k], e.typeCount[0][k]) << "black count " << k;
  }
  EXPECT_EQ(board.whitePieceCount, e.pieceCount[1]);
  EXPECT_EQ(board.blackPieceCount, e.pieceCount[0]);
  EXPECT_EQ(board.whiteMaterial, e.material[1]);
  EXPECT_EQ(board.blackMaterial, e.material[0]);
  EXPECT_EQ(board.whiteKingSquare, e.kingSquare[1]);
  EXPECT_EQ(board.blackKingSquare, e.kingSquare[0]);
  EXPECT_EQ(board.hashKey, e.key);
  // These two masks do not depend on the men. Bits 40 to 47 are rank 3 and bits 16 to 23 are rank
  // 6, where a pawn lands after a single step from its home rank.
  EXPECT_EQ(board.whitePawnStepRank, 0x0000FF0000000000ULL);
  EXPECT_EQ(board.blackPawnStepRank, 0x0000000000FF0000ULL);
}

}  // namespace

TEST(BoardTest, InitialPositionValues) {
  setInitialPosition();
  // Index 0 is a8 and index 63 is h1, so Black's men, which are negative, come first.
  static const int8_t expected[64] = {-4, -2, -3, -5, -6, -3, -2, -4,  //
                                      -1, -1, -1, -1, -1, -1, -1, -1,  //
                                      0,  0,  0,  0,  0,  0,  0,  0,   //
                                      0,  0,  0,  0,  0,  0,  0,  0,   //
                                      0,  0,  0,  0,  0,  0,  0,  0,   //
                                      0,  0,  0,  0,  0,  0,  0,  0,   //
                                      1,  1,  1,  1,  1,  1,  1,  1,   //
                                      4,  2,  3,  5,  6,  3,  2,  4};
  for (int s = 0; s < 64; s++) EXPECT_EQ(board.squares[s], expected[s]) << "square " << s;

  // 8 * 100 + 2 * 320 + 2 * 330 + 2 * 500 + 900 = 4000; the king adds nothing.
  EXPECT_EQ(board.whiteMaterial, 4000);
  EXPECT_EQ(board.blackMaterial, 4000);
  EXPECT_EQ(board.whitePieceCount, 7);
  EXPECT_EQ(board.blackPieceCount, 7);
  const int counts[6] = {8, 2, 2, 2, 1, 15};
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(board.whiteTypeCount[k], counts[k]);
    EXPECT_EQ(board.blackTypeCount[k], counts[k]);
  }
  // e1 is row 7, file 4: 7 * 8 + 4 = 60. e8 is row 0, file 4.
  EXPECT_EQ(board.whiteKingSquare, 60);
  EXPECT_EQ(board.blackKingSquare, 4);
  EXPECT_EQ(board.occupied, 0xFFFF00000000FFFFULL);
  EXPECT_EQ(popCount(board.occupied), 32);
  EXPECT_EQ(board.emptySquares, 0x0000FFFFFFFF0000ULL);
  EXPECT_EQ(board.whiteOccupied, 0xFFFF000000000000ULL);
  EXPECT_EQ(board.blackOccupied, 0x000000000000FFFFULL);
  EXPECT_EQ(board.whitePawns, 0x00FF000000000000ULL);
  EXPECT_EQ(board.blackPawns, 0x000000000000FF00ULL);
  EXPECT_EQ(board.whiteKnights, (1ULL << 57) | (1ULL << 62));
  EXPECT_EQ(board.blackBishops, (1ULL << 2) | (1ULL << 5));
  EXPECT_EQ(board.whiteRooks, (1ULL << 56) | (1ULL << 63));
  EXPECT_EQ(board.blackQueens, 1ULL << 3);
  EXPECT_EQ(board.whiteKing, 1ULL << 60);
  EXPECT_EQ(board.blackKing, 1ULL << 4);
  // Castling is still possible for both sides here, so a value of 0 must not be read as "no
  // castling rights".
  EXPECT_EQ(board.castleFlags, 0);
  EXPECT_EQ(board.gamePly, 0);
  EXPECT_EQ(board.halfmoveClock, 0);
  for (int p = 0; p < MAX_PLY; p++) {
    EXPECT_EQ(board.whiteEpSquare[p], -1) << "ply " << p;
    EXPECT_EQ(board.blackEpSquare[p], -1) << "ply " << p;
  }
  // Ranks 1, 2, 7 and 8 fill whole bytes of the file-major layout too.
  EXPECT_EQ(board.occupiedRot90, 0xC3C3C3C3C3C3C3C3ULL);
  expectDerivedStateMatchesSquares();
}

TEST(BoardTest, InitialKeyIsXorOfTheThirtyTwoMen) {
  setInitialPosition();
  uint64_t key = 0;
  for (int s = 0; s < 16; s++) {
    // Black's men are stored negative; the sign is removed before the type picks the key.
    int type = -board.squares[s];
    key ^= zobrist[type - 1][1][s];
  }
  for (int s = 48; s < 64; s++) key ^= zobrist[board.squares[s] - 1][0][s];
  EXPECT_EQ(board.hashKey, key);
  // With a key table full of zeros the comparison above would hold trivially; this catches that
  // case.
  EXPECT_NE(key, 0u);
}

TEST(BoardTest, ResetClearsSearchStateAndHistory) {
  setInitialPosition();
  // The marks sit at indices other than 0, so clearing just the first entry of an array would not
  // pass.
  worker.moveLists[5].count = 17;
  worker.moveLists[5].moves[3].move = 1234;
  worker.killers[7][1].score = 9;
  worker.hashMoves[2].move = 55;
  worker.inCheckAtPly[4] = 1;
  worker.currentMoves[3].move = 3;
  board.moveHistory[10].move = 99;
  board.hashHistory[10] = 77;
  board.castleFlags = 5;
  board.bookMissCount = 2;
  resetBoard(board);
  computeDerivedState(board);
  clearSearchStack(worker);
  EXPECT_EQ(worker.moveLists[5].count, 0);
  EXPECT_EQ(worker.moveLists[5].moves[3].move, 0u);
  EXPECT_EQ(worker.killers[7][1].score, 0);
  EXPECT_EQ(worker.hashMoves[2].move, 0u);
  EXPECT_EQ(worker.inCheckAtPly[4], 0);
  EXPECT_EQ(worker.currentMoves[3].move, 0u);
  EXPECT_EQ(board.moveHistory[10].move, 0u);
  EXPECT_EQ(board.hashHistory[10], 0u);
  EXPECT_EQ(board.castleFlags, 0);
  EXPECT_EQ(board.bookMissCount, 0);
}

TEST(BoardTest, ClearBoardLeavesOnlyEnPassantSlotsSet) {
  setInitialPosition();
  clearBoard(board);
  // A zeroed slot would name a8 as a target, so clearing sets every slot to -1.
  for (int p = 0; p < MAX_PLY; p++) {
    EXPECT_EQ(board.whiteEpSquare[p], -1);
    EXPECT_EQ(board.blackEpSquare[p], -1);
  }
  static Position copy;
  // The comparison is byte by byte, so a new field in Position must also be zeroed by clearBoard.
  // The en passant slots are the one exception and are set to 0 in the copy first.
  std::memcpy(&copy, &board, sizeof copy);
  for (int p = 0; p < MAX_PLY; p++) copy.whiteEpSquare[p] = copy.blackEpSquare[p] = 0;
  static const Position zero = {};
  EXPECT_EQ(std::memcmp(&copy, &zero, sizeof copy), 0);
}

TEST(BoardTest, OnlyTwoKings) {
  setPosition("8/8/3k4/8/8/8/8/6K1 w - - 0 1");
  EXPECT_EQ(board.whiteMaterial, 0);
  EXPECT_EQ(board.blackMaterial, 0);
  EXPECT_EQ(board.whitePieceCount, 0);
  EXPECT_EQ(board.blackPieceCount, 0);
  EXPECT_EQ(board.whiteTypeCount[5], 0);
  EXPECT_EQ(board.blackTypeCount[5], 0);
  EXPECT_EQ(board.whiteKingSquare, 62);
  EXPECT_EQ(board.blackKingSquare, 19);
  // Two king keys and nothing else: White being on move does not enter the key. The king on d6 is
  // row 2, file 3, which is square 19.
  EXPECT_EQ(board.hashKey, zobrist[5][0][62] ^ zobrist[5][1][19]);
  EXPECT_EQ(board.occupied, (1ULL << 62) | (1ULL << 19));
}

TEST(BoardTest, DerivedStateMatchesSquaresInVariedPositions) {
  static const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      // Promoted men beyond the usual numbers.
      "QQQ1k3/8/8/8/8/8/nnn5/3NNNK1 b - - 0 1",
      "7k/P7/8/8/8/8/7p/K7 w - - 0 1",
  };
  // The positions differ in side to move, castling rights and promoted men, while the expected key
  // is still built from the men alone.
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    setPosition(fen);
    expectDerivedStateMatchesSquares();
  }
}

TEST(BoardTest, ComputeDerivedStateFromHandFilledSquares) {
  // This test calls neither setInitialPosition nor setPosition, so it asks for the engine's set-up
  // itself before filling squares.
  ensureEngineReady();
  // The way position loading and editing set up a board.
  clearBoard(board);
  board.squares[0] = -6;
  board.squares[9] = -3;
  board.squares[27] = -5;
  board.squares[36] = 1;
  board.squares[45] = 2;
  board.squares[63] = 6;
  board.squares[56] = 4;
  computeDerivedState(board);
  expectDerivedStateMatchesSquares();
  EXPECT_EQ(board.whiteMaterial, 100 + 320 + 500);
  EXPECT_EQ(board.blackMaterial, 330 + 900);
  // The white pawn is left out here but is included in whiteTypeCount[5], which is therefore 3.
  EXPECT_EQ(board.whitePieceCount, 2);
  EXPECT_EQ(board.blackPieceCount, 2);
  EXPECT_EQ(board.whiteTypeCount[5], 3);
  EXPECT_EQ(board.blackTypeCount[5], 2);
}
