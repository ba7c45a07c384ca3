#pragma once
#include "board/bitboard.h"
#include "board/types.h"

// A position twice over (piece array and bitboards), its incremental
// counters, its key and the history of every half-move made to reach it.
// A game holds one; a search works on a copy of its own.
struct Position {
  int32_t gamePly;
  ScoredMove moveHistory[HISTORY_SIZE];
  int32_t castleHistory[HISTORY_SIZE];
  int32_t halfmoveClock;
  int32_t halfmoveClockHistory[HISTORY_SIZE];
  uint64_t hashKey;
  uint64_t hashHistory[HISTORY_SIZE];
  int8_t castleFlags;  // rights lost: 1 White O-O, 2 White O-O-O, 4 Black O-O, 8 Black O-O-O
  int32_t whitePieceCount;
  uint8_t whiteTypeCount[6];  // pawns, knights, bishops, rooks, queens, all but king
  int32_t blackPieceCount;
  uint8_t blackTypeCount[6];
  int32_t whiteKingSquare;
  int32_t blackKingSquare;
  int32_t whiteMaterial;
  int32_t blackMaterial;
  int32_t whiteEpSquare[MAX_PLY];
  int32_t blackEpSquare[MAX_PLY];
  int8_t squares[64];
  Bitboard occupied;
  Bitboard occupiedRot90;
  Bitboard occupiedRotA1H8;
  Bitboard occupiedRotA8H1;
  Bitboard whiteOccupied;
  Bitboard blackOccupied;
  Bitboard emptySquares;
  Bitboard whitePawns, blackPawns;
  Bitboard whitePawnStepRank;
  Bitboard blackPawnStepRank;
  Bitboard whiteKnights, blackKnights, whiteBishops, blackBishops;
  Bitboard whiteRooks, blackRooks, whiteQueens, blackQueens;
  Bitboard whiteKing, blackKing;
  int32_t bookMissCount;
};

// The attack and bit-scan tables, once before anything else.
void buildBoardTables();
// The tables and generated keys, for tools and tests, which read no file.
// The engine's start-up reads its keys from the book's key file instead.
void initBoard();

void clearBoard(Position& pos);           // every field zero, en-passant slots -1
void resetBoard(Position& pos);           // initial position (derived state not yet built)
void computeDerivedState(Position& pos);  // derive everything from squares; derived fields must be zero
// A cleared board with these men and everything derived from them; the men
// may be pos.squares itself.
void setUpFromSquares(Position& pos, const int8_t squares[64]);
void clearDerivedState(Position& pos);    // zero everything derived from squares, keep squares

inline Bitboard rookAttacksOf(const Position& pos, int s) {
  int r = s >> 3, f = s & 7;
  return rankAttacks[s][(pos.occupied >> (8 * r)) & 255] |
         fileAttacks[s][(pos.occupiedRot90 >> (8 * (7 - f))) & 255];
}

inline Bitboard bishopAttacksOf(const Position& pos, int s) {
  return diagA8H1Attacks[s][(pos.occupiedRotA8H1 >> diagA8H1Shift[s]) & diagA8H1Mask[s]] |
         diagA1H8Attacks[s][(pos.occupiedRotA1H8 >> diagA1H8Shift[s]) & diagA1H8Mask[s]];
}

inline Bitboard queenAttacksOf(const Position& pos, int s) {
  return rookAttacksOf(pos, s) | bishopAttacksOf(pos, s);
}
