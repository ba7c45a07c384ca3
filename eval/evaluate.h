#pragma once
#include <cstdint>

// Static score of the Board in centipawns, from White's point of view.
// The arguments do not change the result; the search passes its node's.
int32_t evaluate(int ply, int side, int alpha, int beta);

int32_t whiteKingSafety();
int32_t blackKingSafety();
int32_t whiteShelter(int fileIndex);
int32_t blackShelter(int fileIndex);

// Pawn-file summary of the latest evaluation, indexed by file + 1: the row of
// each file's rearmost pawn (0 White, 7 Black when the file has none). They
// point into the pawn-structure cache, which only an evaluation changes.
extern const int8_t* whiteRearPawnRow;
extern const int8_t* blackRearPawnRow;

extern const int32_t pawnTable[64];
extern const int32_t knightTable[64];
extern const int32_t bishopTable[64];
extern const int32_t kingEndTable[64];
extern const int32_t kingMiddleTable[64];
extern const int32_t bishopPairBonus[9];
