#include "board/board.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/zobrist.h"

Board board;

void clearBoard() {
  std::memset(&board, 0, sizeof board);
  for (int p = 0; p < MAX_PLY; p++) board.whiteEpSquare[p] = board.blackEpSquare[p] = -1;
}

void resetBoard() {
  clearBoard();
  static const int8_t backRank[8] = {4, 2, 3, 5, 6, 3, 2, 4};
  for (int f = 0; f < 8; f++) {
    board.squares[f] = (int8_t)-backRank[f];
    board.squares[8 + f] = -1;
    board.squares[48 + f] = 1;
    board.squares[56 + f] = backRank[f];
  }
  board.whiteKingSquare = 60;
  board.blackKingSquare = 4;
  board.gamePly = 0;
}

void clearDerivedState() {
  board.whitePieceCount = board.blackPieceCount = 0;
  std::memset(board.whiteTypeCount, 0, sizeof board.whiteTypeCount);
  std::memset(board.blackTypeCount, 0, sizeof board.blackTypeCount);
  board.whiteKingSquare = board.blackKingSquare = 0;
  board.whiteMaterial = board.blackMaterial = 0;
  board.hashKey = 0;
  board.occupied = board.occupiedRot90 = board.occupiedRotA1H8 = board.occupiedRotA8H1 = 0;
  board.whiteOccupied = board.blackOccupied = board.emptySquares = 0;
  board.whitePawns = board.blackPawns = 0;
  board.whiteKnights = board.blackKnights = board.whiteBishops = board.blackBishops = 0;
  board.whiteRooks = board.blackRooks = board.whiteQueens = board.blackQueens = 0;
  board.whiteKing = board.blackKing = 0;
  board.whitePawnStepRank = board.blackPawnStepRank = 0;
}

void computeDerivedState() {
  for (int s = 0; s < 64; s++) {
    int p = board.squares[s];
    if (p == 0) continue;
    Bitboard b = squareBit[s];
    int type = p > 0 ? p : -p;
    if (type > 6) continue;
    if (p > 0) {
      Bitboard* kinds[7] = {nullptr,            &board.whitePawns, &board.whiteKnights,
                            &board.whiteBishops, &board.whiteRooks, &board.whiteQueens,
                            &board.whiteKing};
      *kinds[type] |= b;
      if (type == KING) {
        board.whiteKingSquare = s;
      } else {
        board.whiteTypeCount[type - 1] += 1;
        board.whiteTypeCount[5] += 1;
        if (type != PAWN) board.whitePieceCount += 1;
        board.whiteMaterial += pieceValue[type];
      }
      board.whiteOccupied |= b;
    } else {
      Bitboard* kinds[7] = {nullptr,            &board.blackPawns, &board.blackKnights,
                            &board.blackBishops, &board.blackRooks, &board.blackQueens,
                            &board.blackKing};
      *kinds[type] |= b;
      if (type == KING) {
        board.blackKingSquare = s;
      } else {
        board.blackTypeCount[type - 1] += 1;
        board.blackTypeCount[5] += 1;
        if (type != PAWN) board.blackPieceCount += 1;
        board.blackMaterial += pieceValue[type];
      }
      board.blackOccupied |= b;
    }
    board.hashKey ^= pieceKey(type, p > 0 ? 0 : 1, s);
    board.occupied |= b;
    board.occupiedRot90 |= rot90Bit[s];
    board.occupiedRotA1H8 |= rotA1H8Bit[s];
    board.occupiedRotA8H1 |= rotA8H1Bit[s];
  }
  board.emptySquares = ~board.occupied;
  board.blackPawnStepRank = 0x0000000000FF0000ULL;
  board.whitePawnStepRank = 0x0000FF0000000000ULL;
}

void setUpFromSquares(const int8_t squares[64]) {
  int8_t men[64];
  std::memcpy(men, squares, sizeof men);
  clearBoard();
  std::memcpy(board.squares, men, sizeof men);
  computeDerivedState();
}

void buildBoardTables() {
  buildAttackTables();
  buildBitScanTable();
}

void initBoard() {
  buildBoardTables();
  generateKeys();
  resetBoard();
  computeDerivedState();
}
