#pragma once
#include <cstdint>

// The game trace: a text file "game.NNN" in the working directory, opened
// for appending, written and closed again for every entry.
struct GameLog {
  char fileName[256];
};

extern GameLog gameLog;
extern int64_t gameLogCounter;
// False: no entry is written anywhere (tools that must leave no file behind).
extern bool gameLogsEnabled;

void startNewGameLog(GameLog& log);
// One entry: the formatted text (at most 254 characters, cut beyond) and a newline.
void logLine(GameLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
