#pragma once

// All reading of standard input goes through this one buffered layer, so
// that a poll during a search sees input that was already read ahead.

const int INPUT_EOF = -1;

int inputReadChar();                 // next byte, INPUT_EOF at the end of input
void inputUnreadChar(int c);         // one character of push-back
// Next whitespace-delimited token, cut to size - 1 characters (the rest of an
// over-long token is dropped); false at the end of input.
bool inputReadToken(char* token, int size);
// A decimal integer as the stream's %d conversion reads it; when the next
// token is not a number, false and the token stays in the stream.
bool inputReadInt(int& value);
bool inputReadReal(double& value);
// The rest of the current line, cut to size - 1 characters; the newline is consumed.
void inputReadRestOfLine(char* text, int size);
// The next line without its newline (a "\r" before it dropped), cut to
// size - 1 characters: cut tells whether more was dropped. False at the end
// of input when no character was read.
bool inputReadLine(char* text, int size, bool& cut);
// Input is waiting: bytes held in the layer, or descriptor 0 readable (or failing).
bool inputPending();
// Replaces standard input by a text, for tools and tests that drive the engine in-process.
void inputUseText(const char* text, int length);

// From now on (UCI and protocol 2) SIGINT and SIGTERM end the input, which
// the front ends read as "quit": inputNoteEndSignal, from the handler, makes
// a blocked read return and every later read see the end.
void inputEndOnSignal();
void inputNoteEndSignal();  // async-signal-safe; does nothing before inputEndOnSignal
bool inputEndedBySignal();
