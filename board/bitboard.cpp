/*
 * Defines and fills the lookup tables behind attack generation. In one of four board layouts each
 * rank, file or diagonal occupies neighbouring bits, so a shift and a mask turn its occupancy into
 * a table index. buildAttackTables runs the builders in a fixed order, because the line tables
 * need the rotation maps, and the empty-board lines need the finished line tables. Until it has
 * run the tables are all zero and lookups find no attacks.
 */
#include "board/bitboard.h"

#include <cstdlib>

Bitboard squareBit[64];
uint8_t bitScanTable[65536];

int rot90Map[64], rot90Inverse[64];
int rotA1H8Map[64], rotA1H8Inverse[64];
int rotA8H1Map[64], rotA8H1Inverse[64];
// Shift is where a square's diagonal begins in its rotated layout, Position the square's place
// along it, and Mask covers Length low bits.
int diagA1H8Shift[64], diagA8H1Shift[64];
int diagA1H8Length[64], diagA8H1Length[64];
int diagA1H8Position[64], diagA8H1Position[64];
Bitboard rot90Bit[64], rotA1H8Bit[64], rotA8H1Bit[64];
SquareBits squareBits[64];
int diagA1H8Mask[64], diagA8H1Mask[64];

Bitboard whitePawnAttacks[64], blackPawnAttacks[64];
Bitboard knightAttacks[64], kingAttacks[64];
Bitboard rankAttacks[64][256], fileAttacks[64][256];
Bitboard diagA8H1Attacks[64][256], diagA1H8Attacks[64][256];
Bitboard rayMask[8][64];
Bitboard diagonalLines[64], straightLines[64];
int lineStep[64][64];
const Bitboard lightSquares = 0xAA55AA55AA55AA55ULL;
const Bitboard darkSquares = 0x55AA55AA55AA55AAULL;

// Each entry is the index of the highest set bit, so 5 gives 2. Entry 0 reads the same as entry 1,
// and a caller must rule out zero itself.
void buildBitScanTable() {
  bitScanTable[0] = 0;
  bitScanTable[1] = 0;
  for (int k = 1; k <= 15; k++)
    for (int v = 1 << k; v < (1 << (k + 1)); v++) bitScanTable[v] = (uint8_t)k;
}

namespace {

// Bits reached from bit p going down and up, each direction stopping after
// the first bit set in the blocker byte.
int slide(int p, int blockers) {
  // The blocker itself is included, as it may be captured, while bit p is ignored. With p = 3 and
  // blockers on bits 1 and 5, the result is bits 1, 2, 4 and 5.
  int reached = 0;
  for (int q = p - 1; q >= 0; q--) {
    reached |= 1 << q;
    if (blockers & (1 << q)) break;
  }
  for (int q = p + 1; q <= 7; q++) {
    reached |= 1 << q;
    if (blockers & (1 << q)) break;
  }
  return reached;
}

void buildRotations() {
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    // File f becomes byte 7 - f with the row as bit number, which is the byte rookAttacksOf shifts
    // down. Square 60, row 7 and file 4, goes to 31.
    rot90Map[s] = 8 * (7 - f) + r;
    rot90Inverse[rot90Map[s]] = s;
  }
  // a1-h8 layout: diagonals of constant r + f in increasing order, file increasing.
  int index = 0;
  for (int d = 0; d <= 14; d++)
    for (int f = 0; f < 8; f++) {
      int r = d - f;
      if (r < 0 || r > 7) continue;
      rotA1H8Map[r * 8 + f] = index;
      rotA1H8Inverse[index] = r * 8 + f;
      index++;
    }
  // a8-h1 layout: diagonals of constant f - r in decreasing order, row increasing.
  index = 0;
  for (int k = 7; k >= -7; k--)
    for (int r = 0; r < 8; r++) {
      int f = k + r;
      if (f < 0 || f > 7) continue;
      rotA8H1Map[r * 8 + f] = index;
      rotA8H1Inverse[index] = r * 8 + f;
      index++;
    }
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    // Square 27 (row 3, file 3) lies on the diagonal r + f = 6, which has 7 squares. It is at
    // position 3 there and at index 24 in the layout, so the shift is 21 and the mask 127.
    diagA1H8Length[s] = 8 - std::abs(r + f - 7);
    diagA8H1Length[s] = 8 - std::abs(f - r);
    diagA1H8Position[s] = f < 7 - r ? f : 7 - r;
    diagA8H1Position[s] = r < f ? r : f;
    diagA1H8Shift[s] = rotA1H8Map[s] - diagA1H8Position[s];
    diagA8H1Shift[s] = rotA8H1Map[s] - diagA8H1Position[s];
    diagA1H8Mask[s] = (1 << diagA1H8Length[s]) - 1;
    diagA8H1Mask[s] = (1 << diagA8H1Length[s]) - 1;
    rot90Bit[s] = 1ULL << rot90Map[s];
    rotA1H8Bit[s] = 1ULL << rotA1H8Map[s];
    rotA8H1Bit[s] = 1ULL << rotA8H1Map[s];
    squareBits[s] = {1ULL << s, rot90Bit[s], rotA1H8Bit[s], rotA8H1Bit[s]};
  }
}

// Carries a set from a rotated layout back to ordinary squares, so the tables are indexed by
// rotated occupancy but return normal bitboards.
Bitboard mapBits(Bitboard bits, const int* inverse) {
  Bitboard result = 0;
  for (int j = 0; j < 64; j++)
    if (bits & (1ULL << j)) result |= 1ULL << inverse[j];
  return result;
}

void buildStepTables() {
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    whitePawnAttacks[s] = blackPawnAttacks[s] = knightAttacks[s] = kingAttacks[s] = 0;
    // White pawns head for lower numbers: from 52 they attack 43 and 45. The file tests stop a
    // capture from wrapping round the board's edge.
    if (r >= 1) {
      if (f != 0) whitePawnAttacks[s] |= 1ULL << (s - 9);
      if (f != 7) whitePawnAttacks[s] |= 1ULL << (s - 7);
    }
    if (r <= 6) {
      if (f != 0) blackPawnAttacks[s] |= 1ULL << (s + 7);
      if (f != 7) blackPawnAttacks[s] |= 1ULL << (s + 9);
    }
    static const int knightSteps[8] = {17, 15, 10, 6, -6, -10, -15, -17};
    static const int kingSteps[8] = {9, 8, 7, 1, -1, -7, -8, -9};
    for (int i = 0; i < 8; i++) {
      int t = s + knightSteps[i];
      // Rejects steps that wrap: 7 + 10 = 17 is on the board, but the file jumps from 7 to 1.
      if (t >= 0 && t < 64 && std::abs(t / 8 - r) <= 2 && std::abs(t % 8 - f) <= 2)
        knightAttacks[s] |= 1ULL << t;
      t = s + kingSteps[i];
      if (t >= 0 && t < 64 && std::abs(t / 8 - r) <= 1 && std::abs(t % 8 - f) <= 1)
        kingAttacks[s] |= 1ULL << t;
    }
  }
}

void buildLineTables() {
  for (int s = 0; s < 64; s++) {
    int r = s / 8, f = s % 8;
    for (int o = 0; o < 256; o++) rankAttacks[s][o] = (Bitboard)slide(f, o) << (8 * r);
  }
  // Here i is a rotated index: i % 8 is the row and i / 8 picks the file's byte, so sliding along
  // the byte is sliding along the file.
  for (int i = 0; i < 64; i++)
    for (int o = 0; o < 256; o++)
      fileAttacks[rot90Inverse[i]][o] =
          mapBits((Bitboard)slide(i % 8, o) << (8 * (i / 8)), rot90Inverse);
  for (int s = 0; s < 64; s++) {
    for (int o = 0; o < 256; o++) diagA8H1Attacks[s][o] = diagA1H8Attacks[s][o] = 0;
    for (int o = 0; o < (1 << diagA8H1Length[s]); o++) {
      // slide always runs over eight bits, so the mask cuts off what lies past the end of a
      // shorter diagonal. On a diagonal of one square nothing remains.
      Bitboard bits = (Bitboard)(slide(diagA8H1Position[s], o) & diagA8H1Mask[s])
                      << diagA8H1Shift[s];
      diagA8H1Attacks[s][o] = mapBits(bits, rotA8H1Inverse);
    }
    for (int o = 0; o < (1 << diagA1H8Length[s]); o++) {
      Bitboard bits = (Bitboard)(slide(diagA1H8Position[s], o) & diagA1H8Mask[s])
                      << diagA1H8Shift[s];
      diagA1H8Attacks[s][o] = mapBits(bits, rotA1H8Inverse);
    }
  }
}

// The order of steps is the direction index of rayMask. The step-to-ray tables of the exchange and
// legal-move code spell out the same order and must change with it. A ray leaves out its own
// starting square.
void buildRaysAndSteps() {
  static const int steps[8] = {1, 7, 8, 9, -1, -7, -8, -9};
  for (int k = 0; k < 8; k++)
    for (int s = 0; s < 64; s++) {
      Bitboard ray = 0;
      int cur = s;
      for (;;) {
        int next = cur + steps[k];
        if (next < 0 || next > 63) break;
        // A step that wraps from one edge file to the other ends the ray.
        if (std::abs(next % 8 - cur % 8) > 1) break;
        ray |= 1ULL << next;
        cur = next;
      }
      rayMask[k][s] = ray;
    }
  for (int s = 0; s < 64; s++)
    for (int t = 0; t < 64; t++) {
      int dr = t / 8 - s / 8, df = t % 8 - s % 8;
      int step;
      if (dr > 0)
        step = df > 0 ? 9 : df == 0 ? 8 : 7;
      else if (dr == 0)
        step = df > 0 ? 1 : df == 0 ? 0 : -1;
      else
        step = df > 0 ? -7 : df == 0 ? -8 : -9;
      // The signs alone would give any pair a direction, so pairs off a common line are reset to
      // 0: from 0, square 18 gives 9, but 17, two rows and one file away, gives 0.
      if (dr != 0 && df != 0 && std::abs(dr) != std::abs(df)) step = 0;
      lineStep[s][t] = step;
    }
}

}  // namespace

void buildAttackTables() {
  for (int s = 0; s < 64; s++) squareBit[s] = 1ULL << s;
  buildRotations();
  buildStepTables();
  buildLineTables();
  buildRaysAndSteps();
  // A blocker index of 0 means an empty line, so these sets reach the edge of the board.
  for (int s = 0; s < 64; s++) {
    diagonalLines[s] = diagA8H1Attacks[s][0] | diagA1H8Attacks[s][0];
    straightLines[s] = rankAttacks[s][0] | fileAttacks[s][0];
  }
}
