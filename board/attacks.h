#pragma once
#include "board/board.h"

extern const int pieceValue[16];  // 0, 100, 320, 330, 500, 900, 2000 by type, then zeros

Bitboard attackersOf(int s, int byWhite);
int leastValuableAttacker(int s, int byWhite);
int inCheck(int side);  // type of the cheapest attacker of side's king, 0 if none
Bitboard addXrayAttackers(Bitboard attackers, int s, int step);
int staticExchange(int from, int to, int side);
bool isPseudoLegal(int ply, int side, ScoredMove move);
