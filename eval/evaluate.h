#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/pawns.h"

// Static score of the position in centipawns, from White's point of view,
// with the pawn structure from the cache (which only speeds it up). It
// counts nothing: a search counts its evaluations itself.
int32_t evaluate(const Position& pos, PawnCache& cache);

// The king terms, from the position and the entry of its pawns.
int32_t whiteKingSafety(const Position& pos, const PawnEntry& pawns);
int32_t blackKingSafety(const Position& pos, const PawnEntry& pawns);

extern const int32_t knightTable[64];
extern const int32_t bishopTable[64];
extern const int32_t kingEndTable[64];
extern const int32_t kingMiddleTable[64];
extern const int32_t bishopPairBonus[9];
