#pragma once

// The whole program: start-up, the token loop, release. Returns the exit status.
int runEngine(int argc, char** argv);
// Reads and handles tokens until "quit" or the end of input.
void runTokenLoop();
bool readToken(char* token, int size);
void announceMove(const char* moveText);
void onInterruptSignal(int signalNumber);
