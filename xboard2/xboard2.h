#pragma once

// xboard protocol version 2, chosen by the start-up option "-x": a line
// reader, a command table, the engine's turn and analysis on the wall clock,
// with thinking lines of the protocol's own form. Everything the option
// changes is decided here and in xboard2/xboard2_search; the game itself (the
// board, the side to move, the game moves) is the engine's one game.

// Reads and handles lines until "quit" or the end of input.
void runProtocol2Loop();
// Every setting of the front end back to its start-up value (for in-process drivers).
void resetProtocol2State();

// Bounds for in-process drivers such as the fuzzer, which must not wait for
// a search's clock or allocate a table of gigabytes: 0 means none.
struct Protocol2Caps {
  int depth;           // every search, analysis included, stops after this depth
  int tableMegabytes;  // "memory" never asks for more
  int centiseconds;    // no search, analysis aside, thinks longer than this
};
extern Protocol2Caps protocol2Caps;
