#pragma once

// One input token: an edit sub-command, a command, "undo", a move of the
// user, or the cue for the engine's turn. True when the engine took its turn
// (replyText then holds its move), false when replyText holds a line to print.
bool handleToken(const char* token, char* replyText);
