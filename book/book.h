#pragma once
#include <cstdint>

#include "board/types.h"

// One record of "book.bin": a position reached by a book move, the colour
// that played into it and how often it occurred in the source games.
struct BookPosition {
  uint64_t key;
  uint16_t side;
  int32_t count;
};

const int BOOK_RECORD_BYTES = 16;
const int KEY_FILE_BYTES = 64 * 12 * 8;
const int32_t BUILD_TABLE_SIZE = 1 << 21;
const int BOOK_PATH_SIZE = 4096;

// The paths of "book.bin" and "bookc.bin": the bare names (the working
// directory) until setBookFolder names their folder.
extern char bookFileName[BOOK_PATH_SIZE];
extern char keyFileName[BOOK_PATH_SIZE];
// Both files in `folder` ("" is the working directory); false, and nothing
// changed, when a path would not fit.
bool setBookFolder(const char* folder);

extern BookPosition* bookTable;
extern int32_t bookSize;
extern int32_t bookMask;
extern bool bookLoaded;
extern int32_t randPercent;

// The candidates of the last successful book probe, in published order;
// their number is pvEnd[0]. Room for every legal move of a position.
extern ScoredMove bookCandidates[MOVE_LIST_SIZE];

enum KeyFileResult { KeysLoaded, NoKeyFile, KeyFileTooShort };
// The keys of "bookc.bin"; on a short file some keys may already be replaced.
KeyFileResult loadHashKeys();
bool loadBook();
const BookPosition* findBookPosition(uint64_t key, int32_t low, int32_t high);
int32_t bookWeight(uint64_t key, int side);
bool chooseBookMove(int side, MoveList& list);

void createBook(const char* sourceName);
bool saveHashKeys();
bool SaveBook();
void addBookPosition(int side);
