#pragma once

// Sets up a position from a full FEN record (six fields): placement, side,
// castling rights (into castleFlags) and the en-passant target, which is put
// where the root (ply 1) reads it. On failure the board may be cleared and
// error names the fault.
bool setUpFen(const char* fen, int& side, const char*& error);
