// libFuzzer target over the engine's token handling: each input is a session
// of tokens fed to the token loop in-process, with up to two small files in
// the working directory that "loadpos" and "createbook" can read.
//
// Input layout, split at the separator line "%%%\n":
//   tokens                     no files at all
//   pos %%% tokens             "pos" holds the first part
//   pos %%% src %%% tokens     and "src" the second
// Tokens that begin with the line "-x" are lines of xboard protocol 2, read
// by that front end as the start-up option -x chooses it.
//
// Built with ZERDO_FUZZ_UCI it is the UCI entry point (fuzz_uci): the
// tokens part is the session after the token "uci", read line by line.
//
// The target works in a temporary directory of its own (game logs and book
// files land there), so corpus and artifact paths given to it must be
// absolute; tools/fuzz/run.sh passes them so.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "log/gamelog.h"
#include "search/root.h"
#include "search/tt.h"
#include "startup/startup.h"
#include "xboard2/xboard2.h"

namespace {

const char SEPARATOR[] = "%%%\n";
#ifndef ZERDO_FUZZ_UCI
const char PROTOCOL2_MARK[] = "-x\n";
const size_t PROTOCOL2_MARK_LENGTH = sizeof PROTOCOL2_MARK - 1;
#endif
const size_t SEPARATOR_LENGTH = sizeof SEPARATOR - 1;

std::string workDir;
int32_t smallTableEntries = 0;

void removeDirectoryFiles() {
  DIR* dir = opendir(".");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    unlink(entry->d_name);
  }
  closedir(dir);
}

void removeWorkDir() {
  if (workDir.empty() || chdir(workDir.c_str()) != 0) return;
  removeDirectoryFiles();
  if (chdir("/") == 0) rmdir(workDir.c_str());
}

void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();  // the harness's own directory must work
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// Each "createbook" sorts a table of two million records, a tenth of a
// second or more under the sanitizers: an input of hundreds of them would
// only be slow, and is not run.
const int MAX_BOOK_BUILDS = 16;

int countWord(const uint8_t* begin, const uint8_t* end, const char* word) {
  size_t length = std::strlen(word);
  int count = 0;
  for (const uint8_t* p = begin; p + length <= end; p++)
    if (!std::memcmp(p, word, length)) count++;
  return count;
}

#ifdef ZERDO_FUZZ_UCI
// A UCI line that sets the table to more than 64 MB: allocating and clearing
// gigabytes per input would only be slow, and is not run.
bool asksForABigTable(const uint8_t* begin, const uint8_t* end) {
  const uint8_t* lineStart = begin;
  bool hash = false;
  for (const uint8_t* p = begin; p < end; p++) {
    if (*p == '\n') {
      hash = false;
      lineStart = p + 1;
      continue;
    }
    if (p + 4 <= end && (p[0] | 32) == 'h' && (p[1] | 32) == 'a' && (p[2] | 32) == 's' && (p[3] | 32) == 'h')
      hash = true;
    if (hash && *p >= '0' && *p <= '9' && (p == lineStart || p[-1] < '0' || p[-1] > '9')) {
      long value = 0;
      for (const uint8_t* q = p; q < end && *q >= '0' && *q <= '9' && value <= 64; q++) value = value * 10 + (*q - '0');
      if (value > 64) return true;
    }
  }
  return false;
}
#endif

const uint8_t* findSeparator(const uint8_t* begin, const uint8_t* end) {
  if ((size_t)(end - begin) < SEPARATOR_LENGTH) return nullptr;
  for (const uint8_t* p = begin; p + SEPARATOR_LENGTH <= end; p++)
    if (!std::memcmp(p, SEPARATOR, SEPARATOR_LENGTH)) return p;
  return nullptr;
}

void initialiseOnce() {
  const char* base = std::getenv("ZERDO_TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zerdo-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) {
    std::perror("zerdo fuzz: temporary directory");
    std::abort();
  }
  workDir = pattern;
  std::atexit(removeWorkDir);
  // The engine's output is not looked at; only how it ends.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  initBoard();
  if (!createTranspositionTable(engine.table, 1)) std::abort();
  smallTableEntries = engine.table.entryCount;
  // Protocol 2's searches end at a small depth and its table stays small, so
  // that no input waits for a clock. A small depth is not enough on a board
  // of queens, whose capture trees take minutes: every timed search also
  // stops after a second.
  protocol2Caps.depth = 3;
  protocol2Caps.tableMegabytes = 2;
  protocol2Caps.centiseconds = 100;
}

// No book, as after start-up in an empty directory. Also done after each
// input, so that libFuzzer's leak check sees every allocation released.
void releaseBook() {
  std::free(engine.book.records);
  engine.book.records = nullptr;
  engine.book.size = 0;
  engine.book.mask = 0;
  engine.book.loaded = false;
}

// The engine as it is right after start-up in an empty directory.
void resetEngine() {
  resetEngineState();
  releaseBook();
}

// Outside edit mode the derived state must be what the men imply: anything
// else is a corrupted board, reported as a crash.
void checkBoardConsistent() {
  if (engine.game.editMode) return;
  const Position& played = engine.game.position;
  static Position rebuilt;
  rebuilt = played;
  setUpFromSquares(rebuilt, rebuilt.squares);
  bool same = played.occupied == rebuilt.occupied && played.occupiedRot90 == rebuilt.occupiedRot90 &&
              played.occupiedRotA1H8 == rebuilt.occupiedRotA1H8 &&
              played.occupiedRotA8H1 == rebuilt.occupiedRotA8H1 &&
              played.whiteOccupied == rebuilt.whiteOccupied &&
              played.blackOccupied == rebuilt.blackOccupied && played.emptySquares == rebuilt.emptySquares &&
              played.whitePawns == rebuilt.whitePawns && played.blackPawns == rebuilt.blackPawns &&
              played.whiteKnights == rebuilt.whiteKnights && played.blackKnights == rebuilt.blackKnights &&
              played.whiteBishops == rebuilt.whiteBishops && played.blackBishops == rebuilt.blackBishops &&
              played.whiteRooks == rebuilt.whiteRooks && played.blackRooks == rebuilt.blackRooks &&
              played.whiteQueens == rebuilt.whiteQueens && played.blackQueens == rebuilt.blackQueens &&
              played.whiteKing == rebuilt.whiteKing && played.blackKing == rebuilt.blackKing &&
              played.whitePieceCount == rebuilt.whitePieceCount &&
              played.blackPieceCount == rebuilt.blackPieceCount &&
              !std::memcmp(played.whiteTypeCount, rebuilt.whiteTypeCount, sizeof rebuilt.whiteTypeCount) &&
              !std::memcmp(played.blackTypeCount, rebuilt.blackTypeCount, sizeof rebuilt.blackTypeCount) &&
              played.whiteMaterial == rebuilt.whiteMaterial && played.blackMaterial == rebuilt.blackMaterial &&
              played.hashKey == rebuilt.hashKey;
  // A king's square is tracked only where there is exactly one.
  if (__builtin_popcountll(rebuilt.whiteKing) == 1 && played.whiteKingSquare != rebuilt.whiteKingSquare)
    same = false;
  if (__builtin_popcountll(rebuilt.blackKing) == 1 && played.blackKingSquare != rebuilt.blackKingSquare)
    same = false;
  if (!same) {
    std::fprintf(stderr, "zerdo fuzz: the board's derived state no longer matches its men\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = false;
  if (!initialised) {
    initialiseOnce();
    initialised = true;
  }
  removeDirectoryFiles();
  resetEngine();

  const uint8_t* end = data + size;
  const uint8_t* tokens = data;
  if (const uint8_t* first = findSeparator(data, end)) {
    writeFile("pos", data, first - data);
    tokens = first + SEPARATOR_LENGTH;
    if (const uint8_t* second = findSeparator(tokens, end)) {
      writeFile("src", tokens, second - tokens);
      tokens = second + SEPARATOR_LENGTH;
    }
  }
  if (countWord(tokens, end, "createbook") > MAX_BOOK_BUILDS) return -1;  // kept out of the corpus
#ifdef ZERDO_FUZZ_UCI
  if (asksForABigTable(tokens, end)) return -1;
  bool protocol2 = false;
#else
  bool protocol2 = (size_t)(end - tokens) >= PROTOCOL2_MARK_LENGTH &&
                   !std::memcmp(tokens, PROTOCOL2_MARK, PROTOCOL2_MARK_LENGTH);
  if (protocol2) tokens += PROTOCOL2_MARK_LENGTH;
#endif
  gameLogsEnabled = true;  // "option Game logs=0" may have turned them off
#ifdef ZERDO_FUZZ_UCI
  static std::string session;
  session.assign("uci\n");
  session.append((const char*)tokens, end - tokens);
  inputUseText(session.data(), (int)session.size());
#else
  inputUseText((const char*)tokens, (int)(end - tokens));
#endif
  if (protocol2) runProtocol2Loop();
  else runTokenLoop();
  inputUseText("", 0);
  // "memory" may have replaced the table of the first input, "setoption
  // name Hash" resized it.
  if (protocol2 && !createTranspositionTable(engine.table, 1)) std::abort();
  if (engine.table.entryCount != smallTableEntries && !resizeTranspositionTable(engine.table, 1)) std::abort();
  checkBoardConsistent();
  releaseBook();
  return 0;
}
