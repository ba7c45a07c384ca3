#pragma once
#include "board/board.h"

// Sets up a position from a full FEN record (six fields): placement, side,
// castling rights (into castleFlags), the en-passant target, which is put
// where the root (ply 1) reads it, the half-move clock (into halfmoveClock)
// and the full-move number (into *fullMoveNumber when given). The game
// history starts empty. A right whose king or rook is not at home is dropped.
// A record that is malformed or describes an impossible position (a king
// missing or doubled, more than sixteen men or eight pawns of a colour, a pawn
// on the first or last rank, an en-passant target without the pawn that has
// just stepped past it, the side not to move in check) is refused: false,
// error names the fault, and pos is left as it was.
bool setUpFen(Position& pos, const char* fen, int& side, const char*& error, int* fullMoveNumber = nullptr);
