#pragma once
#include "board/board.h"

// The value of a man by type, the material and exchange counts alike;
// sixteen entries, so that a move word's 4-bit piece fields index it directly.
inline constexpr int pieceValue[16] = {0, 100, 320, 330, 500, 900, 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Bitboard attackersOf(const Position& pos, int s, int byWhite);
int leastValuableAttacker(const Position& pos, int s, int byWhite);
int inCheck(const Position& pos, int side);  // type of the cheapest attacker of side's king, 0 if none
Bitboard addXrayAttackers(const Position& pos, Bitboard attackers, int s, int step);
int staticExchange(const Position& pos, int from, int to, int side);
bool isPseudoLegal(const Position& pos, int ply, int side, ScoredMove move);
