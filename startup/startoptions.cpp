/*
 * Gathers the start-up options first and only then changes shared state: the book folder in
 * engine.book, and the log folder or gameLogsEnabled. A missing, overlong or unusable value ends
 * the process with status 2 and a message on stderr. runEngine calls applyStartOptions before it
 * loads the book, and reuses takesFolderValue to step over folder names in its own scan for "-h".
 */
#include "startup/startoptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "engine/engine.h"
#include "log/gamelog.h"

const char USAGE_TEXT[] =
    "Usage: zerdo [-x] [-b DIR] [-l DIR | -n] [-h N]\n"
    "       zerdo bench [classic] [DEPTH]\n"
    "       zerdo --help\n"
    "\n"
    "Zerdo, a chess engine: it reads commands and moves on standard input and\n"
    "answers on standard output, in the console, the xboard protocol, or UCI\n"
    "after the command \"uci\".\n"
    "\n"
    "  -b DIR         read the book files book.bin and bookc.bin from DIR\n"
    "                 (\"createbook\" writes them there too)\n"
    "  -l DIR         write the game logs game.NNN into DIR\n"
    "  -n             write no game logs\n"
    "  -x             speak xboard protocol version 2\n"
    "  -h N           a transposition table of N megabytes (1 to 2047, default 32)\n"
    "  --help         print this text and exit\n"
    "  bench [DEPTH]  search the bench positions to DEPTH (default 12) with the\n"
    "                 tournament search, which UCI plays by default; the last\n"
    "                 line is the total, \"NODES nodes NPS nps\"\n"
    "  bench classic [DEPTH]\n"
    "                 the same with the classic search (default depth 8)\n"
    "\n"
    "Without -b and -l the book is read from, and the logs are written to, the\n"
    "working directory. See zerdo(6).\n";

namespace {

// The two strings are printed back to back: a message followed by a folder ends in its own space,
// otherwise folder is "".
[[noreturn]] void refuseStartOption(const char* message, const char* folder) {
  std::fprintf(stderr, "zerdo: %s%s\nThe options: zerdo --help\n", message, folder);
  std::exit(2);
}

// The log folder must take files now: a log lost in silence helps nobody.
void checkLogFolder(const char* folder) {
  struct stat st;
  if (stat(folder, &st) != 0) {
    std::fprintf(stderr, "zerdo: -l %s: %s\n", folder, std::strerror(errno));
    std::exit(2);
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "zerdo: -l %s: not a folder\n", folder);
    std::exit(2);
  }
  // Creating a file in a folder takes both write and search permission; read permission is not
  // needed.
  if (access(folder, W_OK | X_OK) != 0) {
    std::fprintf(stderr, "zerdo: -l %s: %s\n", folder, std::strerror(errno));
    std::exit(2);
  }
}

}  // namespace

bool takesFolderValue(const char* argument) {
  return std::strcmp(argument, "-b") == 0 || std::strcmp(argument, "-l") == 0;
}

StartOptions applyStartOptions(int argc, char** argv) {
  // A pass of its own, so "--help" wins wherever it stands: even "-b --help" prints the usage and
  // exits 0.
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(USAGE_TEXT, stdout);
      std::exit(0);
    }
  }
  const char* bookFolder = nullptr;
  const char* logFolder = nullptr;
  bool noLogs = false, protocol2 = false;
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    if (std::strcmp(option, "-n") == 0) noLogs = true;
    if (std::strcmp(option, "-x") == 0) protocol2 = true;
    // From here the next argument is consumed unread: in "-b -x" the folder is "-x" and protocol2
    // stays false.
    if (!takesFolderValue(option)) continue;
    if (i + 1 >= argc) refuseStartOption(option[1] == 'b' ? "-b needs a folder" : "-l needs a folder", "");
    (option[1] == 'b' ? bookFolder : logFolder) = argv[++i];  // the last one counts
  }
  if (bookFolder && !setBookFolder(engine.book, bookFolder)) refuseStartOption("folder name too long: ", bookFolder);
  // "-n" beats "-l" in either order: the folder is then neither set nor checked, though
  // logFolderGiven still reports it.
  if (noLogs) {
    gameLogsEnabled = false;
  } else if (logFolder) {
    if (!setGameLogFolder(logFolder)) refuseStartOption("folder name too long: ", logFolder);
    checkLogFolder(logFolder);
  }
  return StartOptions{protocol2, bookFolder != nullptr, logFolder != nullptr};
}
