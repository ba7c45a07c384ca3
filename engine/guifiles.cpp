/*
 * Chooses where the book is read and the game logs are written when an interface runs the engine.
 * Until enableGuiFilePlacement has been called the other functions change nothing, so a caller
 * that skips it keeps the working directory. The book has two ways in: one picks the folder before
 * the load, the other loads late and may have to swap hash keys under a live position. The log
 * folder is remembered when it moves, so that restoreGameLogFolder can put it back.
 */
#include "engine/guifiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "engine/engine.h"
#include "engine/tournament.h"
#include "log/gamelog.h"
#include "search/tt.h"

namespace {

bool placementEnabled = false;
bool bookFolderNamed = false;
bool logFolderNamed = false;

// True while logFolderBefore holds a folder still to be restored.
bool logsMoved = false;
char logFolderBefore[GAME_LOG_PATH_SIZE];

// mkdir -p: every missing folder of the path, each with `mode`.
bool makeFolders(const char* path, mode_t mode) {
  char prefix[GAME_LOG_PATH_SIZE];
  size_t length = std::strlen(path);
  if (length >= sizeof prefix) {
    // The caller prints strerror(errno), so a failure found here without a system call sets it by
    // hand.
    errno = ENAMETOOLONG;
    return false;
  }
  // Starting at 1 keeps a leading slash from giving an empty prefix, and i == length takes the
  // last folder: "/a/b" makes "/a", then "/a/b".
  for (size_t i = 1; i <= length; i++) {
    if (i < length && path[i] != '/') continue;
    std::memcpy(prefix, path, i);
    prefix[i] = '\0';
    if (mkdir(prefix, mode) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what a plain file of that name gives, so the finished path is checked to be a
  // folder.
  struct stat st;
  if (stat(path, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// $XDG_STATE_HOME/zerdo, or $HOME/.local/state/zerdo (a relative
// XDG_STATE_HOME is ignored, as the base directory rules say); false, with
// the reason in `notice`, when there is neither or the name is too long.
bool stateFolder(char* folder, int size, char* notice, int noticeSize) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  int length;
  if (state && state[0] == '/') {
    length = std::snprintf(folder, size, "%s/zerdo", state);
  } else if (home && home[0] != '\0') {
    length = std::snprintf(folder, size, "%s/.local/state/zerdo", home);
  } else {
    std::snprintf(notice, noticeSize, "no game logs: neither XDG_STATE_HOME nor HOME names a folder for them");
    return false;
  }
  // snprintf returns the length it wanted to write, so size or more means the name was cut.
  if (length < 0 || length >= size) {
    std::snprintf(notice, noticeSize, "no game logs: the name of their folder is too long");
    return false;
  }
  return true;
}

}  // namespace

void enableGuiFilePlacement(bool bookFolderGiven, bool logFolderGiven) {
  placementEnabled = true;
  bookFolderNamed = bookFolderGiven;
  logFolderNamed = logFolderGiven;
}

bool guiFilePlacementEnabled() { return placementEnabled; }

void chooseProtocol2BookFolder() {
  if (!placementEnabled) return;
  FILE* named = std::fopen(engine.book.fileName, "rb");
  if (named) {
    std::fclose(named);
    return;
  }
  bool keysInUse;
  if (bookFilesComplete(INSTALLED_BOOK_FOLDER, keysInUse)) setBookFolder(engine.book, INSTALLED_BOOK_FOLDER);
}

void loadInstalledBookForUci() {
  if (!placementEnabled || engine.book.loaded) return;
  bool keysInUse;
  if (!bookFilesComplete(INSTALLED_BOOK_FOLDER, keysInUse)) return;
  Position& pos = engine.game.position;
  if (!keysInUse && pos.gamePly > 0) return;
  if (!setBookFolder(engine.book, INSTALLED_BOOK_FOLDER)) return;
  if (!keysInUse) {
    if (loadHashKeys(engine.book) != KeysLoaded) return;  // complete a moment ago
    // The order matters: the position's derived state is computed anew once the new keys are in,
    // and both tables are emptied because their entries were stored under the old ones.
    clearDerivedState(pos);
    computeDerivedState(pos);
    engine.table.dirty = true;
    clearTranspositionTable(engine.table);
    newTournamentGame();
  }
  loadBook(engine.book);
}

void placeGuiGameLogs(char* notice, int size) {
  notice[0] = '\0';
  if (!placementEnabled || logFolderNamed) return;
  char folder[GAME_LOG_PATH_SIZE];
  std::snprintf(logFolderBefore, sizeof logFolderBefore, "%s", gameLogFolder());
  logsMoved = true;
  if (!stateFolder(folder, sizeof folder, notice, size)) {
    setNoGameLogFolder();
  } else if (!setGameLogFolder(folder)) {
    std::snprintf(notice, size, "no game logs: the name of their folder is too long");
    setNoGameLogFolder();
  } else if (!makeFolders(folder, 0700)) {
    std::snprintf(notice, size, "no game logs: cannot make %s: %s", folder, std::strerror(errno));
    setNoGameLogFolder();
  }
  // With -n the logs were off anyway: nothing to tell.
  if (!gameLogsEnabled) notice[0] = '\0';
  if (notice[0] != '\0') gameLogsEnabled = false;
}

void restoreGameLogFolder() {
  if (!logsMoved) return;
  setGameLogFolder(logFolderBefore);
  logsMoved = false;
}
