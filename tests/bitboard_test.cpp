// Bit scanning, the rotated layouts and the attack tables.
#include "board/bitboard.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "board/board.h"
#include "test_support.h"

namespace {

// Duplicates collapse into one bit, so bits({i, i}) is a single-square set, which the pair test
// below relies on. Squares must lie in 0 to 63, because a longer shift is undefined.
Bitboard bits(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int s : squares) b |= 1ULL << s;
  return b;
}

// Drains a copy of the set by asking bitScan for a square and clearing it, so the result shows the
// full scan order. The tables must be ready first, since squareBit is read here.
std::vector<int> scanOrder(Bitboard b) {
  std::vector<int> order;
  while (b) {
    int s = bitScan(b);
    order.push_back(s);
    // The loop ends only because bitScan names a square that is in the set; any other answer would
    // leave b unchanged.
    b &= ~squareBit[s];
  }
  return order;
}

// Sets only the occupancy bitboards, the ones the sliding lookups read.
void setOccupancy(Bitboard occupied) {
  board.occupied = occupied;
  // The loop below only adds bits, and board is shared between tests and trials, so the old
  // rotated sets must be emptied first.
  board.occupiedRot90 = board.occupiedRotA1H8 = board.occupiedRotA8H1 = 0;
  for (int s = 0; s < 64; s++)
    if (occupied & (1ULL << s)) {
      // Each occupied square is entered at its rotated index: square 36 sets bit 28 here, because
      // rot90Map[36] is 28.
      board.occupiedRot90 |= 1ULL << rot90Map[s];
      board.occupiedRotA1H8 |= 1ULL << rotA1H8Map[s];
      board.occupiedRotA8H1 |= 1ULL << rotA8H1Map[s];
    }
  board.emptySquares = ~occupied;
}

// Walks from s by (dr, df) up to and including the first occupied square.
Bitboard walk(int s, int dr, int df, Bitboard occupied) {
  Bitboard reached = 0;
  // Starts one step away, so s itself is never in the result. Row and file are kept apart so that
  // a ray cannot wrap: from square 39 with df = 1 the file becomes 8 and the walk ends at once.
  int r = s / 8 + dr, f = s % 8 + df;
  while (r >= 0 && r < 8 && f >= 0 && f < 8) {
    int t = r * 8 + f;
    reached |= 1ULL << t;
    // Tested after the square is added, so the blocker counts as attacked whatever its colour.
    if (occupied & (1ULL << t)) break;
    r += dr;
    f += df;
  }
  return reached;
}

// Reference answer built without any lookup table, so a fault in the tables or rotation maps
// cannot hide in it.
Bitboard slowRook(int s, Bitboard occ) {
  return walk(s, 0, 1, occ) | walk(s, 0, -1, occ) | walk(s, 1, 0, occ) | walk(s, -1, 0, occ);
}

Bitboard slowBishop(int s, Bitboard occ) {
  return walk(s, 1, 1, occ) | walk(s, 1, -1, occ) | walk(s, -1, 1, occ) | walk(s, -1, -1, occ);
}

}  // namespace

// The 16-square groups are searched in the order 32-47, 48-63, 0-15, 16-31, highest square first
// within each. So {0, 15} gives 15, but {5, 20} gives 5, because its group comes before that of
// 20.
TEST(BitboardTest, BitScanPicksTheDocumentedSquare) {
  ensureEngineReady();
  struct Case {
    Bitboard b;
    int square;
  } cases[] = {
      {bits({0, 15}), 15}, {bits({16, 47}), 47}, {bits({63}), 63},
      {bits({0}), 0},      {bits({16, 31}), 31}, {bits({32, 63}), 32},
      {bits({48, 3}), 48}, {bits({5, 20}), 5},   {bits({31, 32}), 32},
  };
  for (const Case& c : cases) EXPECT_EQ(bitScan(c.b), c.square) << std::hex << c.b;
  // The empty set gives the same answer as a set holding only square 16, so a caller must test for
  // zero first, as scanOrder does.
  EXPECT_EQ(bitScan(0), 16);
}

// The documented order spelt out square by square, against every pair of
// squares and many random sets.
TEST(BitboardTest, BitScanFollowsTheGroupOrderEverywhere) {
  ensureEngineReady();
  // rank[s] is the place of s in the scan, lower meaning earlier: rank[47] is 0, rank[32] is 15,
  // rank[63] is 16 and rank[16] is 63.
  std::vector<int> rank(64);
  const int groups[4] = {32, 48, 0, 16};
  int next = 0;
  for (int g : groups)
    for (int s = g + 15; s >= g; s--) rank[s] = next++;
  // Brute-force answer: the set square with the lowest rank, or -1 for an empty set. bitScan(0) is
  // 16 instead, so the random loop skips empty sets.
  auto first = [&](Bitboard b) {
    int best = -1;
    for (int s = 0; s < 64; s++)
      if ((b >> s) & 1 && (best < 0 || rank[s] < rank[best])) best = s;
    return best;
  };
  // Starting j at i includes the 64 single-square sets, which makes 2080 sets in all.
  for (int i = 0; i < 64; i++)
    for (int j = i; j < 64; j++) ASSERT_EQ(bitScan(bits({i, j})), first(bits({i, j}))) << i << " " << j;
  std::mt19937_64 random(14);
  for (int n = 0; n < 100000; n++) {
    // The AND leaves each bit set one time in four. A given group of 16 is then empty in about 1%
    // of sets, instead of 1 in 65536, so the move on to a later group gets tested too.
    Bitboard b = random() & random();
    if (b) {
      ASSERT_EQ(bitScan(b), first(b)) << std::hex << b;
    }
  }
}

TEST(BitboardTest, BitScanOrderOverWholeBoard) {
  ensureEngineReady();
  std::vector<int> expected;
  for (int s = 47; s >= 32; s--) expected.push_back(s);
  for (int s = 63; s >= 48; s--) expected.push_back(s);
  for (int s = 15; s >= 0; s--) expected.push_back(s);
  for (int s = 31; s >= 16; s--) expected.push_back(s);
  EXPECT_EQ(scanOrder(~0ULL), expected);
  // 40 leads its group, 10 comes before 3 within theirs, and 20 comes last although it is higher
  // than both.
  EXPECT_EQ(scanOrder(bits({3, 10, 20, 40})), (std::vector<int>{40, 10, 3, 20}));
}

TEST(BitboardTest, BitScanTableHoldsHighestBit) {
  ensureEngineReady();
  // Zero has no highest bit, and its entry equals that of 1, so the table alone cannot tell an
  // empty group from one holding only its lowest square.
  EXPECT_EQ(bitScanTable[0], 0);
  EXPECT_EQ(bitScanTable[1], 0);
  for (int v = 2; v < 65536; v++) {
    // __builtin_clz counts in 32 bits and is undefined for 0. For v = 256 it returns 23, and 31 -
    // 23 gives bit 8.
    int highest = 31 - __builtin_clz((unsigned)v);
    ASSERT_EQ(bitScanTable[v], highest) << v;
  }
}

TEST(BitboardTest, SquareBits) {
  ensureEngineReady();
  for (int s = 0; s < 64; s++) EXPECT_EQ(squareBit[s], 1ULL << s);
}

TEST(BitboardTest, RotationMapsAreInversePermutations) {
  ensureEngineReady();
  const int* maps[3] = {rot90Map, rotA1H8Map, rotA8H1Map};
  const int* inverses[3] = {rot90Inverse, rotA1H8Inverse, rotA8H1Inverse};
  for (int k = 0; k < 3; k++) {
    Bitboard seen = 0;
    for (int s = 0; s < 64; s++) {
      // The range is asserted, not just expected, because the value is used next as a shift count
      // and an array index.
      ASSERT_GE(maps[k][s], 0);
      ASSERT_LT(maps[k][s], 64);
      seen |= 1ULL << maps[k][s];
      EXPECT_EQ(inverses[k][maps[k][s]], s) << "layout " << k << " square " << s;
    }
    // 64 in-range values can fill all 64 bits only if no two squares share an index.
    EXPECT_EQ(seen, ~0ULL) << "layout " << k;
  }
}

TEST(BitboardTest, RotationLayoutsNamedSquares) {
  ensureEngineReady();
  // s -> 8 * (7 - file) + row
  EXPECT_EQ(rot90Map[0], 56);   // a8
  // Each file becomes eight adjacent bits: the h file takes 0 to 7 and the a file 56 to 63, both
  // running from row 0 to row 7.
  EXPECT_EQ(rot90Map[7], 0);    // h8
  EXPECT_EQ(rot90Map[63], 7);   // h1
  EXPECT_EQ(rot90Map[56], 63);  // a1
  EXPECT_EQ(rot90Map[36], 28);  // e4: file 4, row 4
  struct Named {
    int square, index;
  };
  // Diagonals are numbered from the a8 corner, each from its lower left end: 8 and 1 take indices
  // 1 and 2, then 16, 9 and 2 take 3 to 5. The seven shorter ones use 28 indices, so the long
  // diagonal runs from 28 to 35.
  const Named a1h8[] = {{0, 0}, {8, 1},   {1, 2},  {16, 3},  {9, 4},
                        {2, 5}, {56, 28}, {7, 35}, {57, 36}, {63, 63}};
  for (const Named& n : a1h8) EXPECT_EQ(rotA1H8Map[n.square], n.index) << n.square;
  // The same scheme from the h8 corner, each diagonal starting at its upper left end.
  const Named a8h1[] = {{7, 0},  {6, 1},  {15, 2},  {5, 3},  {14, 4},
                        {23, 5}, {0, 28}, {63, 35}, {56, 63}};
  for (const Named& n : a8h1) EXPECT_EQ(rotA8H1Map[n.square], n.index) << n.square;
}

TEST(BitboardTest, DiagonalLengthPositionAndShift) {
  ensureEngineReady();
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    // r + f - 7 is the distance from the long diagonal. Square 9 has r + f = 2, so its length is 8
    // - 5 = 3: squares 16, 9 and 2.
    EXPECT_EQ(diagA1H8Length[s], 8 - std::abs(r + f - 7)) << s;
    EXPECT_EQ(diagA8H1Length[s], 8 - std::abs(f - r)) << s;
    EXPECT_EQ(diagA1H8Position[s], std::min(f, 7 - r)) << s;
    EXPECT_EQ(diagA8H1Position[s], std::min(r, f)) << s;
    // The shift is the index of the diagonal's first square. Square 9 has index 4 and position 1,
    // so its diagonal starts at bit 3.
    EXPECT_EQ(diagA1H8Shift[s], rotA1H8Map[s] - diagA1H8Position[s]) << s;
    EXPECT_EQ(diagA8H1Shift[s], rotA8H1Map[s] - diagA8H1Position[s]) << s;
  }
  // Each diagonal is one run of adjacent indices, walked up the files
  // (a1-h8 layout) or down the rows (a8-h1 layout).
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    for (int k = 1; r - k >= 0 && f + k < 8; k++)
      EXPECT_EQ(rotA1H8Map[(r - k) * 8 + f + k], rotA1H8Map[s] + k);
    for (int k = 1; r + k < 8 && f + k < 8; k++)
      EXPECT_EQ(rotA8H1Map[(r + k) * 8 + f + k], rotA8H1Map[s] + k);
  }
}

TEST(BitboardTest, SlidingAttacksInTheInitialPosition) {
  setInitialPosition();
  // Both squares hold White's own men: the lookup includes the first blocker of either colour, so
  // a caller that wants moves must mask out its own side.
  EXPECT_EQ(rookAttacksOf(board, 56), bits({48, 57}));
  EXPECT_EQ(bishopAttacksOf(board, 58), bits({49, 51}));
  EXPECT_EQ(queenAttacksOf(board, 59), bits({50, 51, 52, 58, 60}));
  // Lookups read only the occupancy: an empty square works as well.
  EXPECT_EQ(rookAttacksOf(board, 36), bits({32, 33, 34, 35, 37, 38, 39, 44, 52, 28, 20, 12}));
}

TEST(BitboardTest, SlidingAttacksOnEmptyBoard) {
  ensureEngineReady();
  clearBoard(board);
  computeDerivedState(board);
  Bitboard rook = rookAttacksOf(board, 56);
  EXPECT_EQ(popCount(rook), 14);
  // Row 7 and the a file both contain square 56, which is not attacked from itself and is taken
  // out.
  EXPECT_EQ(rook, (FILE_A | 0xFF00000000000000ULL) & ~(1ULL << 56));
  EXPECT_EQ(popCount(bishopAttacksOf(board, 35)), 13);
  EXPECT_EQ(popCount(queenAttacksOf(board, 35)), 27);
  EXPECT_EQ(bishopAttacksOf(board, 0), bits({9, 18, 27, 36, 45, 54, 63}));
  EXPECT_EQ(bishopAttacksOf(board, 7), bits({14, 21, 28, 35, 42, 49, 56}));
}

TEST(BitboardTest, SlidingAttacksMatchRayWalksForRandomOccupancies) {
  ensureEngineReady();
  std::mt19937_64 random(20240611);
  for (int trial = 0; trial < 300; trial++) {
    // Sparse and dense boards alike.
    Bitboard occupied = random();
    // About 16 squares are occupied after the AND, 48 after the OR and 32 in the remaining trials.
    if (trial % 3 == 0) occupied &= random();
    if (trial % 3 == 1) occupied |= random();
    // Must come before the lookups, which read the shared board, while the slow versions take the
    // set as an argument.
    setOccupancy(occupied);
    for (int s = 0; s < 64; s++) {
      ASSERT_EQ(rookAttacksOf(board, s), slowRook(s, occupied))
          << "square " << s << std::hex << " occ " << occupied;
      ASSERT_EQ(bishopAttacksOf(board, s), slowBishop(s, occupied))
          << "square " << s << std::hex << " occ " << occupied;
    }
  }
}

TEST(BitboardTest, RankAttacksStayOnTheirRank) {
  ensureEngineReady();
  for (int s = 0; s < 64; s++) {
    Bitboard rank = 0xFFULL << (8 * (s / 8));
    for (int o = 0; o < 256; o++) ASSERT_EQ(rankAttacks[s][o] & ~rank, 0u) << s << " " << o;
  }
  // h4 with a free rank reaches back to a4 but never a3.
  EXPECT_EQ(rankAttacks[39][0], 0x7FULL << 32);
}

TEST(BitboardTest, PawnKnightAndKingTables) {
  ensureEngineReady();
  // White attacks towards lower numbers, s - 9 and s - 7; Black uses s + 7 and s + 9. On the edge
  // files one of them would wrap: 48 - 9 is 39, on the h file, so only 41 remains.
  EXPECT_EQ(whitePawnAttacks[52], bits({43, 45}));
  EXPECT_EQ(blackPawnAttacks[8], bits({17}));
  EXPECT_EQ(whitePawnAttacks[48], bits({41}));
  EXPECT_EQ(whitePawnAttacks[55], bits({46}));
  EXPECT_EQ(blackPawnAttacks[15], bits({22}));
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(whitePawnAttacks[f], 0u);
    EXPECT_EQ(blackPawnAttacks[56 + f], 0u);
  }
  EXPECT_EQ(knightAttacks[0], bits({10, 17}));
  EXPECT_EQ(knightAttacks[63], bits({53, 46}));
  EXPECT_EQ(knightAttacks[35], bits({18, 20, 25, 29, 41, 45, 50, 52}));
  EXPECT_EQ(knightAttacks[15], bits({5, 21, 30}));
  EXPECT_EQ(kingAttacks[63], bits({62, 55, 54}));
  EXPECT_EQ(kingAttacks[8], bits({0, 1, 9, 16, 17}));
  EXPECT_EQ(kingAttacks[31], bits({22, 23, 30, 38, 39}));
  int knightTotal = 0, kingTotal = 0;
  for (int s = 0; s < 64; s++) {
    knightTotal += popCount(knightAttacks[s]);
    kingTotal += popCount(kingAttacks[s]);
  }
  // Sums over the board catch a wrong entry on squares not named above. For the king: 4 corners
  // with 3, 24 edge squares with 5 and 36 inner squares with 8 give 420.
  EXPECT_EQ(knightTotal, 336);
  EXPECT_EQ(kingTotal, 420);
}

TEST(BitboardTest, RayMasks) {
  ensureEngineReady();
  // Direction k + 4 is the reverse of k. The first four lead to higher squares, by 1, 7, 8 and 9.
  static const int dr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int df[8] = {1, -1, 0, 1, -1, 1, 0, -1};
  for (int k = 0; k < 8; k++)
    for (int s = 0; s < 64; s++)
      EXPECT_EQ(rayMask[k][s], walk(s, dr[k], df[k], 0)) << k << " " << s;
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(rayMask[4][s] & ~(0xFFULL << (8 * (s / 8))), 0u);
    // A step of -1 from the a file would land on the h file of the row above, so the ray must be
    // empty.
    if (s % 8 == 0) {
      EXPECT_EQ(rayMask[4][s], 0u);
    }
  }
  EXPECT_EQ(rayMask[0][60], bits({61, 62, 63}));
  EXPECT_EQ(rayMask[7][63], bits({54, 45, 36, 27, 18, 9, 0}));
  EXPECT_EQ(rayMask[1][7], bits({14, 21, 28, 35, 42, 49, 56}));
  EXPECT_EQ(rayMask[3][7], 0u);
}

TEST(BitboardTest, LineSteps) {
  ensureEngineReady();
  // The step is signed from s to t, and 0 when no line joins them. Dividing the difference is not
  // enough: 56 to 63 and 35 to 42 both differ by 7, but the first is seven steps of 1 along a row
  // and the second one step of 7.
  struct Case {
    int s, t, step;
  } cases[] = {
      {60, 4, -8}, {56, 7, -7},  {0, 63, 9},   {0, 17, 0},  {4, 60, 8},   {63, 0, -9},
      {7, 56, 7},  {56, 63, 1},  {63, 56, -1}, {35, 42, 7}, {35, 26, -9}, {35, 29, 0},
      {36, 43, 7}, {12, 10, -1}, {0, 1, 1},    {0, 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lineStep[c.s][c.t], c.step) << c.s << " -> " << c.t;
  for (int s = 0; s < 64; s++) EXPECT_EQ(lineStep[s][s], 0);
  // Wherever the step is set, stepping from s reaches t.
  for (int s = 0; s < 64; s++)
    for (int t = 0; t < 64; t++) {
      int step = lineStep[s][t];
      if (step == 0) continue;
      int cur = s;
      // Seven steps are the most a line can need, as from 60 to 4 by -8.
      for (int i = 0; i < 7 && cur != t; i++) cur += step;
      EXPECT_EQ(cur, t) << s << " -> " << t;
    }
}

TEST(BitboardTest, SquareColours) {
  ensureEngineReady();
  // The low byte 0x55 marks squares 0, 2, 4 and 6 of row 0 and the next byte 0xAA the odd files of
  // row 1: a square is light when row + file is even.
  EXPECT_EQ(lightSquares, 0xAA55AA55AA55AA55ULL);
  EXPECT_EQ(darkSquares, ~lightSquares);
  EXPECT_TRUE(lightSquares & (1ULL << 0));   // a8
  EXPECT_TRUE(lightSquares & (1ULL << 63));  // h1
  EXPECT_TRUE(darkSquares & (1ULL << 56));   // a1
  EXPECT_TRUE(darkSquares & (1ULL << 7));    // h8
}
