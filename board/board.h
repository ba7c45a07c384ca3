#pragma once
#include "board/bitboard.h"
#include "board/types.h"

// The one game state of the engine: the position twice over (piece array and
// bitboards), incremental counters, the key, the history of every half-move
// made (game and search), and the per-ply working state of the search.
struct Board {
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
  MoveList moveLists[MAX_PLY];
  MoveList currentMoves;
  ScoredMove hashMoves[MAX_PLY];
  uint8_t inCheckAtPly[MAX_PLY];
  ScoredMove killers[MAX_PLY][2];
};

extern Board board;

// The attack and bit-scan tables, once before anything else.
void buildBoardTables();
// The tables, generated keys and the initial position: the board of tools
// and tests, which read no file. The engine's start-up reads its keys from
// the book's key file instead.
void initBoard();

void clearBoard();             // every field zero, en-passant slots -1
void resetBoard();             // initial position (derived state not yet built)
void computeDerivedState();    // derive everything from squares; derived fields must be zero
// A cleared board with these men and everything derived from them; the men
// may be board.squares itself.
void setUpFromSquares(const int8_t squares[64]);
void clearDerivedState();      // zero everything derived from squares, keep squares

inline Bitboard rookAttacksOf(int s) {
  int r = s >> 3, f = s & 7;
  return rankAttacks[s][(board.occupied >> (8 * r)) & 255] |
         fileAttacks[s][(board.occupiedRot90 >> (8 * (7 - f))) & 255];
}

inline Bitboard bishopAttacksOf(int s) {
  return diagA8H1Attacks[s][(board.occupiedRotA8H1 >> diagA8H1Shift[s]) & diagA8H1Mask[s]] |
         diagA1H8Attacks[s][(board.occupiedRotA1H8 >> diagA1H8Shift[s]) & diagA1H8Mask[s]];
}

inline Bitboard queenAttacksOf(int s) { return rookAttacksOf(s) | bishopAttacksOf(s); }
