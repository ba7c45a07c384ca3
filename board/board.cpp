/*
 * Fills a Position from its piece array, the source from which the bitboards, counts, material,
 * king squares and key are worked out. The order is to clear, place the men, then call
 * computeDerivedState, which adds to what it finds; setUpFromSquares does all three, while
 * resetBoard stops after placing the men. The bit tables and piece keys must be ready before
 * anything is derived.
 */
#include "board/board.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/zobrist.h"

// Square 0 is a real square, so an empty en-passant slot needs -1. The zero in castleFlags means
// that no right is lost, so a caller setting up another position must mark the missing ones.
void clearBoard(Position& pos) {
  std::memset(&pos, 0, sizeof pos);
  for (int p = 0; p < MAX_PLY; p++) pos.whiteEpSquare[p] = pos.blackEpSquare[p] = -1;
}

void resetBoard(Position& pos) {
  clearBoard(pos);
  static const int8_t backRank[8] = {4, 2, 3, 5, 6, 3, 2, 4};
  for (int f = 0; f < 8; f++) {
    pos.squares[f] = (int8_t)-backRank[f];
    pos.squares[8 + f] = -1;
    pos.squares[48 + f] = 1;
    pos.squares[56 + f] = backRank[f];
  }
  pos.whiteKingSquare = 60;
  pos.blackKingSquare = 4;
  pos.gamePly = 0;
}

// Needed before deriving again on a used position: a second pass over the same men would double
// the counts and material, and its XORs would cancel the key.
void clearDerivedState(Position& pos) {
  pos.whitePieceCount = pos.blackPieceCount = 0;
  std::memset(pos.whiteTypeCount, 0, sizeof pos.whiteTypeCount);
  std::memset(pos.blackTypeCount, 0, sizeof pos.blackTypeCount);
  pos.whiteKingSquare = pos.blackKingSquare = 0;
  pos.whiteMaterial = pos.blackMaterial = 0;
  pos.hashKey = 0;
  pos.occupied = pos.occupiedRot90 = pos.occupiedRotA1H8 = pos.occupiedRotA8H1 = 0;
  pos.whiteOccupied = pos.blackOccupied = pos.emptySquares = 0;
  pos.whitePawns = pos.blackPawns = 0;
  pos.whiteKnights = pos.blackKnights = pos.whiteBishops = pos.blackBishops = 0;
  pos.whiteRooks = pos.blackRooks = pos.whiteQueens = pos.blackQueens = 0;
  pos.whiteKing = pos.blackKing = 0;
  pos.whitePawnStepRank = pos.blackPawnStepRank = 0;
}

void computeDerivedState(Position& pos) {
  for (int s = 0; s < 64; s++) {
    int p = pos.squares[s];
    if (p == 0) continue;
    Bitboard b = squareBit[s];
    int type = p > 0 ? p : -p;
    // A larger type would index past the seven entries of kinds.
    if (type > 6) continue;
    if (p > 0) {
      Bitboard* kinds[7] = {nullptr,            &pos.whitePawns, &pos.whiteKnights,
                            &pos.whiteBishops, &pos.whiteRooks, &pos.whiteQueens,
                            &pos.whiteKing};
      *kinds[type] |= b;
      if (type == KING) {
        pos.whiteKingSquare = s;
      } else {
        // Pawn to queen use slots 0 to 4 and slot 5 holds their total; a king counted the same way
        // would land in that total, hence its own branch.
        pos.whiteTypeCount[type - 1] += 1;
        pos.whiteTypeCount[5] += 1;
        if (type != PAWN) pos.whitePieceCount += 1;
        pos.whiteMaterial += pieceValue[type];
      }
      pos.whiteOccupied |= b;
    } else {
      Bitboard* kinds[7] = {nullptr,            &pos.blackPawns, &pos.blackKnights,
                            &pos.blackBishops, &pos.blackRooks, &pos.blackQueens,
                            &pos.blackKing};
      *kinds[type] |= b;
      if (type == KING) {
        pos.blackKingSquare = s;
      } else {
        pos.blackTypeCount[type - 1] += 1;
        pos.blackTypeCount[5] += 1;
        if (type != PAWN) pos.blackPieceCount += 1;
        pos.blackMaterial += pieceValue[type];
      }
      pos.blackOccupied |= b;
    }
    // Only the men enter the key here, not the side to move, castling rights or en passant.
    pos.hashKey ^= pieceKey(type, p > 0 ? 0 : 1, s);
    pos.occupied |= b;
    pos.occupiedRot90 |= rot90Bit[s];
    pos.occupiedRotA1H8 |= rotA1H8Bit[s];
    pos.occupiedRotA8H1 |= rotA8H1Bit[s];
  }
  pos.emptySquares = ~pos.occupied;
  // These are the rows a pawn reaches by a single step from its start, and from which it may step
  // again: white goes from 52 through 44 to 36.
  pos.blackPawnStepRank = 0x0000000000FF0000ULL;
  pos.whitePawnStepRank = 0x0000FF0000000000ULL;
}

void setUpFromSquares(Position& pos, const int8_t squares[64]) {
  // The men are copied first because squares may point into pos, which clearBoard wipes.
  int8_t men[64];
  std::memcpy(men, squares, sizeof men);
  clearBoard(pos);
  std::memcpy(pos.squares, men, sizeof men);
  computeDerivedState(pos);
}

void buildBoardTables() {
  buildAttackTables();
  buildBitScanTable();
}

void initBoard() {
  buildBoardTables();
  generateKeys();
}
