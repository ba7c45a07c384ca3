#pragma once
#include "board/board.h"

// One input token: an edit sub-command, a command, "undo", a move of the
// user, or the cue for the engine's turn. True when the engine took its turn
// (replyText then holds its move), false when replyText holds a line to print.
bool handleToken(const char* token, char* replyText);
// A move of the game in pos, made at ply 1, whose en-passant target becomes the root's.
void playGameMove(Position& pos, ScoredMove move, int side);
bool undoGameMove();
