#include "log/gamelog.h"

#include <cstdarg>
#include <cstdio>

int64_t gameLogCounter = 0;
bool gameLogsEnabled = true;

void startNewGameLog(GameLog& log) {
  int64_t value = gameLogCounter++;
  std::snprintf(log.fileName, sizeof log.fileName, "game.%03lld", (long long)(value + 1));
}

namespace {
struct FirstLogName {
  FirstLogName() { startNewGameLog(gameLog); }
};
}  // namespace

GameLog gameLog;
static FirstLogName firstLogName;

void logLine(GameLog& log, const char* format, ...) {
  if (!gameLogsEnabled) return;
  FILE* file = std::fopen(log.fileName, "a");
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
