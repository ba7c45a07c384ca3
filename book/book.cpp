/*
 * Reads an opening book and picks a move from it at random by weight. Each move in the list is
 * played, the resulting hash key is looked up in the book, and the move is taken back. Book keys
 * match only when the zobrist table holds the keys the book was made with, so loadHashKeys can
 * replace that table from a companion file. A position hashed before such a replacement carries an
 * outdated key.
 */
#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "log/gamelog.h"
#include "notation/output.h"

namespace {

// Starts from the last byte, so the result does not depend on the machine's byte order: 34 12 in
// hex gives 0x1234. Width is at most 8.
uint64_t readLittleEndian(const unsigned char* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; i--) value = (value << 8) | bytes[i];
  return value;
}

// NAME, or FOLDER/NAME; false when it does not fit.
bool folderPath(char* path, const char* folder, const char* name) {
  int length = folder[0] == '\0' ? std::snprintf(path, BOOK_PATH_SIZE, "%s", name)
                                 : std::snprintf(path, BOOK_PATH_SIZE, "%s/%s", folder, name);
  // snprintf returns the length it needed, so a value of BOOK_PATH_SIZE or more means the path was
  // cut short.
  return length >= 0 && length < BOOK_PATH_SIZE;
}

}  // namespace

bool setBookFolder(OpeningBook& book, const char* folder) {
  // Both paths are built in local buffers first, so a folder that does not fit leaves the book's
  // names unchanged.
  char records[BOOK_PATH_SIZE], keys[BOOK_PATH_SIZE];
  if (!folderPath(records, folder, "book.bin") || !folderPath(keys, folder, "bookc.bin")) return false;
  std::memcpy(book.fileName, records, sizeof records);
  std::memcpy(book.keyFileName, keys, sizeof keys);
  return true;
}

namespace {

// The key file's 768 keys in its order: square by square, twelve kinds of man each.
const int KEY_FILE_KEYS = 64 * 12;

// A short file leaves keys partly filled; use them only on KeysLoaded.
KeyFileResult readKeyFile(const char* path, uint64_t keys[KEY_FILE_KEYS]) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return NoKeyFile;
  for (int i = 0; i < KEY_FILE_KEYS; i++) {
    unsigned char bytes[8];
    if (std::fread(bytes, 1, 8, file) != 8) {
      std::fclose(file);
      return KeyFileTooShort;
    }
    keys[i] = readLittleEndian(bytes, 8);
  }
  std::fclose(file);
  return KeysLoaded;
}

// Entry 13 is square 1, kind 1: the black pawn's key on square 1. Even kinds are White's.
uint64_t& zobristOfKeyFileEntry(int i) {
  int square = i / 12, kind = i % 12;
  return zobrist[kind / 2][kind % 2][square];
}

}  // namespace

KeyFileResult loadHashKeys(const OpeningBook& book) {
  // Read into a separate buffer so that a failed read cannot leave the live table half replaced.
  static uint64_t keys[KEY_FILE_KEYS];
  KeyFileResult result = readKeyFile(book.keyFileName, keys);
  if (result != KeysLoaded) return result;
  for (int i = 0; i < KEY_FILE_KEYS; i++) zobristOfKeyFileEntry(i) = keys[i];
  return KeysLoaded;
}

// keysInUse is set only when the result is true. The book itself is merely opened here, and its
// contents are not examined.
bool bookFilesComplete(const char* folder, bool& keysInUse) {
  char book[BOOK_PATH_SIZE], keys[BOOK_PATH_SIZE];
  if (!folderPath(book, folder, "book.bin") || !folderPath(keys, folder, "bookc.bin")) return false;
  FILE* bookFile = std::fopen(book, "rb");
  if (!bookFile) return false;
  std::fclose(bookFile);
  static uint64_t found[KEY_FILE_KEYS];
  if (readKeyFile(keys, found) != KeysLoaded) return false;
  keysInUse = true;
  for (int i = 0; i < KEY_FILE_KEYS; i++)
    if (zobristOfKeyFileEntry(i) != found[i]) keysInUse = false;
  return true;
}

bool loadBook(OpeningBook& book) {
  FILE* file = std::fopen(book.fileName, "rb");
  if (!file) {
    std::fprintf(stderr, "Could not open book file.\n");
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size < 0) size = 0;
  // Rounds down, so an incomplete record at the end is ignored.
  int32_t records = (int32_t)(size / BOOK_RECORD_BYTES);
  // At least one entry is requested, because calloc of zero may return null and look like a
  // failure.
  BookPosition* table = (BookPosition*)std::calloc(records > 0 ? records : 1, sizeof(BookPosition));
  if (!table) {
    std::fclose(file);
    std::fprintf(stderr, "Could not open book file.\n");
    return false;
  }
  int32_t read = 0;
  unsigned char bytes[BOOK_RECORD_BYTES];
  while (read < records && std::fread(bytes, 1, BOOK_RECORD_BYTES, file) == BOOK_RECORD_BYTES) {
    table[read].key = readLittleEndian(bytes, 8);
    table[read].side = (uint16_t)readLittleEndian(bytes + 8, 2);
    // Bytes 10 and 11 of the record are skipped.
    table[read].count = (int32_t)(uint32_t)readLittleEndian(bytes + 12, 4);
    read++;
  }
  std::fclose(file);
  // The old table is released only now, so a failed load keeps the previous book.
  std::free(book.records);
  book.records = table;
  book.size = read;
  book.loaded = true;
  return true;
}

// A binary search with both ends included: records must be sorted by ascending key, which loadBook
// does not check. An empty range gives null.
const BookPosition* findBookPosition(const OpeningBook& book, uint64_t key, int32_t low, int32_t high) {
  while (low <= high) {
    int32_t mid = low + (high - low) / 2;
    if (book.records[mid].key == key) return &book.records[mid];
    if (book.records[mid].key < key)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}

int32_t bookWeight(const OpeningBook& book, uint64_t key, int side) {
  if (!book.records || book.size <= 0) return 0;
  const BookPosition* record = findBookPosition(book, key, 0, book.size - 1);
  // The hash covers only the placement of the men, so the side must match as well. It is the side
  // that has just moved.
  if (!record || record->count == 0 || record->side != side) return 0;
  return record->count;
}

bool chooseBookMove(OpeningBook& book, Position& pos, int side, MoveList& list, BookChoice& choice) {
  if (!book.loaded || pos.bookMissCount > 2 || list.count == 0) return false;
  int n = list.count;
  // Weights in 64 bits: a corrupt book's counts must not overflow the sum.
  int64_t weights[MOVE_LIST_SIZE];
  int64_t sum = 0;
  for (int i = 0; i < n; i++) {
    makeMove(pos, 1, list.moves[i], side);
    int32_t w = bookWeight(book, pos.hashKey, side);
    unmakeMove(pos, 1, list.moves[i], side);
    weights[i] = w > 0 ? w : 0;
    list.moves[i].score = (int32_t)weights[i];
    sum += weights[i];
  }
  // Also keeps the division below from dividing by zero.
  if (sum <= 0) return false;
  for (int i = 0; i < n; i++) {
    // Weights 6, 3 and 1 become 60, 30 and 10. Shares are rounded down, so 1 in 300 becomes 0 and
    // drops out of the candidates. The caller's list keeps these percentages as scores.
    list.moves[i].score = (int32_t)(weights[i] * 100 / sum);
    choice.candidates[i] = list.moves[i];
  }
  sortMovesByScore(choice.candidates, n);
  int k = 0;
  for (int i = 0; i < n; i++)
    if (choice.candidates[i].score > 0) k = i + 1;
  choice.candidateCount = k;
  if (k == 0) {
    pos.bookMissCount += 1;
    return false;
  }
  book.randPercent = (int32_t)((int64_t)100 * std::rand() / 2147483648LL);
  logLine(gameLog, "randPercent = %d\n", book.randPercent);
  int cumulative = 0;
  for (int i = 0; i < k; i++) {
    cumulative += choice.candidates[i].score;
    // With 60, 30 and 10, a draw up to 60 takes the first move, 61 to 90 the second and anything
    // higher the third.
    if (book.randPercent <= cumulative) {
      logLine(gameLog, "Choosen: %d\n", i);
      choice.move = choice.candidates[i];
      logLine(gameLog, "In book...");
      return true;
    }
  }
  // Reached when rounding leaves the total below the draw: seven equal moves add up to 98, so 99
  // finds none.
  pos.bookMissCount += 1;
  return false;
}

// text must have room for the whole line. With no candidates it holds just the prefix.
void bookCandidatesToText(const BookChoice& choice, char* text) {
  std::strcpy(text, "Book - ");
  int count = choice.candidateCount;
  if (count <= 0) return;
  if (count > MOVE_LIST_SIZE) count = MOVE_LIST_SIZE;
  char* end = text + std::strlen(text);
  for (int i = 0; i < count; i++) {
    char move[6];
    moveToText(choice.candidates[i], move);
    end += std::sprintf(end, "%s: %d%%%s", move, choice.candidates[i].score, i + 1 < count ? ", " : "");
  }
}
