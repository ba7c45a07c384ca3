#pragma once
#include <cstdint>

int32_t pvSearch(int depth, int ply, int side, int alpha, int beta, bool allowNull);
int32_t quiescence(int ply, int side, int alpha, int beta);
bool isDraw();
