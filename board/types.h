#pragma once
#include <cstdint>

// Square 0 = a8 ... 63 = h1; row = sq / 8 (row 0 is rank 8), file = sq % 8.
// Piece codes: +type for White, -type for Black, 0 empty.
// Side flag: 1 White, 0 Black.

typedef uint64_t Bitboard;
typedef uint32_t Move;

enum PieceType { NO_PIECE = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

const int WHITE = 1;
const int BLACK = 0;

const int MAX_PLY = 60;          // per-ply arrays: plies 0..59
const int MOVE_LIST_SIZE = 300;  // more than any position's pseudo-legal moves
// History room: a game of well over a thousand half-moves plus a full search on top.
const int HISTORY_SIZE = 2048;
const int MAX_GAME_PLY = HISTORY_SIZE - MAX_PLY - 4;

// Move word layout: from 0-5, to 6-11, piece 12-15, captured 16-19,
// castle 20, enPassant 21, promotion 22-25.
inline int moveFrom(Move m) { return m & 63; }
inline int moveTo(Move m) { return (m >> 6) & 63; }
inline int movePiece(Move m) { return (m >> 12) & 15; }
inline int moveCaptured(Move m) { return (m >> 16) & 15; }
inline int moveCastle(Move m) { return (m >> 20) & 1; }
inline int moveEnPassant(Move m) { return (m >> 21) & 1; }
inline int movePromotion(Move m) { return (m >> 22) & 15; }
// The 4-bit fields read as signed numbers, as make/unmake and isPseudoLegal do.
inline int signed4(int v) { return v >= 8 ? v - 16 : v; }

// The same move as far as a move's text can tell: squares and promotion.
inline bool sameSquaresAndPromotion(Move a, Move b) {
  return moveFrom(a) == moveFrom(b) && moveTo(a) == moveTo(b) && movePromotion(a) == movePromotion(b);
}

inline Move makeMoveWord(int from, int to, int piece, int captured = 0, int castle = 0,
                         int enPassant = 0, int promotion = 0) {
  return (Move)from | ((Move)to << 6) | ((Move)piece << 12) | ((Move)captured << 16) |
         ((Move)castle << 20) | ((Move)enPassant << 21) | ((Move)promotion << 22);
}

struct ScoredMove {
  Move move;
  int32_t score;
};

struct MoveList {
  int32_t count;
  int32_t current;
  ScoredMove moves[MOVE_LIST_SIZE];
};

// The move of the list that a move's text names (its squares and
// promotion), or null: every front end and the variation walk look moves up
// this one way.
inline const ScoredMove* findSameMove(const MoveList& list, Move move) {
  for (int i = 0; i < list.count; i++)
    if (sameSquaresAndPromotion(list.moves[i].move, move)) return &list.moves[i];
  return nullptr;
}

// Highest score first by pairwise exchange; ties keep an order of their own
// that the root, the quiescence search and the book rely on.
inline void sortMovesByScore(ScoredMove* moves, int count) {
  for (int i = 0; i < count - 1; i++)
    for (int j = i + 1; j < count; j++)
      if (moves[i].score < moves[j].score) {
        ScoredMove swap = moves[i];
        moves[i] = moves[j];
        moves[j] = swap;
      }
}

inline int squareOf(int file, int rank) { return file + 8 * (8 - rank); }
inline int rowOf(int sq) { return sq >> 3; }
inline int fileOf(int sq) { return sq & 7; }
