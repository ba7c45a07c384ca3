#pragma once

// Sets up a position from a full FEN record (six fields): placement, side,
// castling rights (into castleFlags), the en-passant target, which is put
// where the root (ply 1) reads it, and the halfmove clock. With
// clocksOptional the two clock fields may be left out (then 0 and 1). On
// failure the board may be cleared and error names the fault.
bool setUpFen(const char* fen, int& side, const char*& error, bool clocksOptional = false);
