#pragma once

// The whole program: start-up, the token loop, release. Returns the exit status.
int runEngine(int argc, char** argv);
// Reads and handles tokens until "quit" or the end of input.
void runTokenLoop();
bool readToken(char* token, int size);
void announceMove(const char* moveText);
void onInterruptSignal(int signalNumber);
// Every piece of engine state back to its start-up value: the settings,
// search counters and limits, the table's contents, the game, the book
// choice's randomness, the game log's numbering. The book and the table's
// size stay as they are.
void resetEngineState();
