#pragma once
#include <cstdint>

#include "board/board.h"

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

// The opening book in use, which its owner hands to every book function.
struct OpeningBook {
  // The paths of "book.bin" and "bookc.bin": the bare names (the working
  // directory) until setBookFolder names their folder.
  char fileName[BOOK_PATH_SIZE] = "book.bin";
  char keyFileName[BOOK_PATH_SIZE] = "bookc.bin";
  // Sorted by key once loaded; while a book is built, a table of
  // BUILD_TABLE_SIZE records indexed by key & mask.
  BookPosition* records = nullptr;
  int32_t size = 0;
  int32_t mask = 0;
  bool loaded = false;
  int32_t randPercent = 0;  // the last draw of chooseBookMove
};

// Both files in `folder` ("" is the working directory); false, and nothing
// changed, when a path would not fit.
bool setBookFolder(OpeningBook& book, const char* folder);

// What a book probe found: the move chosen (its score is its share in
// percent) and the candidates with a share, in published order. Room for
// every legal move of a position.
struct BookChoice {
  ScoredMove move;
  int32_t candidateCount;
  ScoredMove candidates[MOVE_LIST_SIZE];
};

enum KeyFileResult { KeysLoaded, NoKeyFile, KeyFileTooShort };
// The keys of "bookc.bin"; on a short file some keys may already be replaced.
KeyFileResult loadHashKeys(const OpeningBook& book);
bool loadBook(OpeningBook& book);
// Whether both book files of `folder` can be read and the key file holds all
// its keys; those keys equal the ones in use when `keysInUse` comes back true.
bool bookFilesComplete(const char* folder, bool& keysInUse);
const BookPosition* findBookPosition(const OpeningBook& book, uint64_t key, int32_t low, int32_t high);
int32_t bookWeight(const OpeningBook& book, uint64_t key, int side);
// A move of list (the legal moves of side in pos, in generated order) drawn
// by the book's weights, or false. The candidates are filled in whenever
// some move has a share; a probe that finds none counts a miss in the
// position, and after three misses the book is not asked again.
bool chooseBookMove(OpeningBook& book, Position& pos, int side, MoveList& list, BookChoice& choice);
// Room for a candidate list of every legal move ("a7a8: 100%, " at most 12 each).
const int BOOK_TEXT_SIZE = MOVE_LIST_SIZE * 12 + 16;
// "Book - " and the candidates with their shares: "e2e4: 60%, d2d4: 40%".
void bookCandidatesToText(const BookChoice& choice, char* text);

void createBook(OpeningBook& book, const char* sourceName);
bool saveHashKeys(const OpeningBook& book);
bool SaveBook(OpeningBook& book);
void addBookPosition(OpeningBook& book, const Position& pos, int side);
