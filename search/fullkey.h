#pragma once
#include <cstdint>

#include "board/board.h"

// The tournament search's key: the board's key of the men (the book's keys,
// which stay as they are) with keys of its own for the side to move, the
// castling rights and the en-passant file, drawn from a generator of its own.
struct FullKeyParts {
  uint64_t whiteToMove;
  uint64_t castling[16];
  uint64_t enPassantFile[8];
};

extern const FullKeyParts fullKeyParts;

// The en-passant target side may take at ply, or -1.
inline int enPassantTarget(const Position& pos, int ply, int side) {
  return side ? pos.blackEpSquare[ply] : pos.whiteEpSquare[ply];
}

inline uint64_t fullKey(const Position& pos, int ply, int side) {
  uint64_t key = pos.hashKey ^ fullKeyParts.castling[pos.castleFlags & 15];
  if (side) key ^= fullKeyParts.whiteToMove;
  int ep = enPassantTarget(pos, ply, side);
  if (ep >= 0) key ^= fullKeyParts.enPassantFile[ep & 7];
  return key;
}

// The key of the game's position before half-move index of the history,
// with side to move then: its en-passant file is not known, and need not
// be, since a double step is never repeated.
inline uint64_t fullKeyOfHistory(const Position& pos, int index, int side) {
  uint64_t key = pos.hashHistory[index] ^ fullKeyParts.castling[pos.castleHistory[index] & 15];
  if (side) key ^= fullKeyParts.whiteToMove;
  return key;
}
