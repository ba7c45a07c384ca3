/*
 * Appends trace entries to a numbered text file, opening and closing it for each entry. A static
 * object names the first log during program start-up; startNewGameLog then moves on to the next
 * number, while setGameLogFolder renames the current log without advancing the counter.
 */
#include "log/gamelog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int64_t gameLogCounter = 0;
bool gameLogsEnabled = true;

namespace {

// Room for the folder, a slash and the longest name "game." and a number.
const int LOG_NAME_ROOM = 32;
char logFolder[GAME_LOG_PATH_SIZE - LOG_NAME_ROOM] = "";
bool haveLogFolder = true;

void nameGameLog(GameLog& log, int64_t number) {
  if (logFolder[0] == '\0')
    std::snprintf(log.fileName, sizeof log.fileName, "game.%03lld", (long long)number);
  else
    std::snprintf(log.fileName, sizeof log.fileName, "%s/game.%03lld", logFolder, (long long)number);
}

}  // namespace

void startNewGameLog(GameLog& log) {
  // The counter holds the number of the current log: the first call names game.001 and leaves it
  // at 1.
  int64_t value = gameLogCounter++;
  nameGameLog(log, value + 1);
}

bool setGameLogFolder(const char* folder) {
  if (std::strlen(folder) >= sizeof logFolder) return false;
  std::strcpy(logFolder, folder);
  haveLogFolder = true;
  nameGameLog(gameLog, gameLogCounter);
  return true;
}

const char* gameLogFolder() { return logFolder; }

void setNoGameLogFolder() { haveLogFolder = false; }

namespace {
struct FirstLogName {
  FirstLogName() { startNewGameLog(gameLog); }
};
}  // namespace

GameLog gameLog;
static FirstLogName firstLogName;

void logLine(GameLog& log, const char* format, ...) {
  if (!gameLogsEnabled || !haveLogFolder) return;
  FILE* file = std::fopen(log.fileName, "a");
  // An entry whose file cannot be opened is dropped silently.
  if (!file) return;
  char text[255];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, file);
  std::fputc('\n', file);
  std::fclose(file);
}
