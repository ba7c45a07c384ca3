#pragma once

// The UCI front end. After the token "uci" the rest of standard input is read
// line by line as UCI commands, until "quit" or the end of input; the board,
// search, evaluation, book and game log are the engine's own.
void runUciSession();
