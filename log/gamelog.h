#pragma once
#include <cstdint>

// The game trace: a text file "game.NNN" in the working directory (or the
// folder given to setGameLogFolder), opened for appending, written and
// closed again for every entry.
const int GAME_LOG_PATH_SIZE = 4096;
struct GameLog {
  char fileName[GAME_LOG_PATH_SIZE];
};

extern GameLog gameLog;
extern int64_t gameLogCounter;
// False: no entry is written anywhere (tools that must leave no file behind).
extern bool gameLogsEnabled;

// The logs from now on go into `folder` ("" is the working directory), the
// current one included; false, and nothing changed, when a name would not fit.
bool setGameLogFolder(const char* folder);
// The folder set last ("" the working directory).
const char* gameLogFolder();
// No folder to write into: no entry is written, whatever gameLogsEnabled
// says, until setGameLogFolder names one.
void setNoGameLogFolder();

void startNewGameLog(GameLog& log);
// One entry: the formatted text (at most 254 characters, cut beyond) and a newline.
void logLine(GameLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
