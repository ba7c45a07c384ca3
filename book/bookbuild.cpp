#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "notation/parse.h"

namespace {

const char moveStartChars[] = "PNBRQKpnrqkabcdefghOo";
// makeMove at ply p writes the en-passant slot p + 1, so a game can be
// followed for this many half-moves; the rest of a longer game is passed over.
const int MAX_BOOK_GAME_PLIES = MAX_PLY - 1;

void writeLittleEndian(unsigned char* bytes, uint64_t value, int width) {
  for (int i = 0; i < width; i++) bytes[i] = (unsigned char)(value >> (8 * i));
}

// The book in use before a build, given back when the build reads no game.
struct KeptBook {
  BookPosition* table;
  int32_t size;
  int32_t mask;
};

bool allocateBookTable(OpeningBook& book, KeptBook& kept) {
  BookPosition* table = (BookPosition*)std::calloc(BUILD_TABLE_SIZE, sizeof(BookPosition));
  if (!table) return false;
  std::printf("Allocating memory...\n");
  kept = KeptBook{book.records, book.size, book.mask};
  book.records = table;
  book.size = BUILD_TABLE_SIZE;
  book.mask = BUILD_TABLE_SIZE - 1;
  return true;
}

void restoreBook(OpeningBook& book, const KeptBook& kept) {
  std::free(book.records);
  book.records = kept.table;
  book.size = kept.size;
  book.mask = kept.mask;
}

// The new file is written beside the old one and takes its name only once it
// is complete, so that a build cut short leaves the old file whole.
bool replaceFile(const char* name, const unsigned char* bytes, size_t size) {
  char temporary[BOOK_PATH_SIZE + 8];
  std::snprintf(temporary, sizeof temporary, "%s.new", name);
  FILE* file = std::fopen(temporary, "wb");
  if (!file) return false;
  bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary, name) != 0) {
    std::remove(temporary);
    return false;
  }
  return true;
}

struct SourceReader {
  FILE* file;
  int line;
  bool ended;
};

// A text of games holds no NUL byte. One marks binary data, such as the
// endless zeros of /dev/zero, and ends the source there.
int readSourceChar(SourceReader& source) {
  if (source.ended) return EOF;
  int c = std::fgetc(source.file);
  if (c == EOF || c == '\0') {
    source.ended = true;
    return EOF;
  }
  return c;
}

void skipComment(SourceReader& source) {
  int c;
  while ((c = readSourceChar(source)) != EOF) {
    if (c == '\n') source.line++;
    if (c == '}') return;
  }
}

void readMoveToken(SourceReader& source, char* token) {
  int length = 0;
  while (length < 9) {
    int c = readSourceChar(source);
    if (c == EOF) break;
    if (c == ' ' || c == '\n') {
      if (c == '\n') source.line++;
      break;
    }
    token[length++] = (char)c;
  }
  token[length] = '\0';
}

void takeBackGame(Position& pos, int colourToMove) {
  int side = 1 - colourToMove;
  while (pos.gamePly > 0) {
    unmakeMove(pos, 0, pos.moveHistory[pos.gamePly - 1], side);
    side = 1 - side;
  }
}

}  // namespace

bool saveHashKeys(const OpeningBook& book) {
  unsigned char bytes[KEY_FILE_BYTES];
  int offset = 0;
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++, offset += 8)
      writeLittleEndian(bytes + offset, zobrist[kind / 2][kind % 2][s], 8);
  return replaceFile(book.keyFileName, bytes, sizeof bytes);
}

void addBookPosition(OpeningBook& book, const Position& pos, int side) {
  uint64_t key = pos.hashKey;
  BookPosition& record = book.records[key & (uint64_t)book.mask];
  if (record.key == 0) {
    record.key = key;
    record.side = (uint16_t)side;
    record.count = 1;
  } else if (record.key == key && record.side == side) {
    record.count += 1;
  }
}

bool SaveBook(OpeningBook& book) {
  std::sort(book.records, book.records + book.size,
            [](const BookPosition& a, const BookPosition& b) { return a.key < b.key; });
  int32_t kept = 0;
  for (int32_t i = 0; i < book.size; i++)
    if (book.records[i].key != 0 && book.records[i].count > 5) kept++;
  unsigned char* bytes = (unsigned char*)std::calloc(kept > 0 ? kept : 1, BOOK_RECORD_BYTES);
  if (!bytes) {
    std::fprintf(stderr, "Could not create book file.\n");
    return false;
  }
  uint64_t lastKey = 0;
  size_t size = 0;
  for (int32_t i = 0; i < book.size; i++) {
    const BookPosition& record = book.records[i];
    if (record.key < lastKey) {
      std::fprintf(stderr, "lastkey <= bookPos.key\n");
      std::abort();
    }
    lastKey = record.key;
    if (record.key == 0 || record.count <= 5) continue;
    writeLittleEndian(bytes + size, record.key, 8);
    writeLittleEndian(bytes + size + 8, record.side, 2);
    writeLittleEndian(bytes + size + 12, (uint32_t)record.count, 4);
    size += BOOK_RECORD_BYTES;
  }
  bool written = replaceFile(book.fileName, bytes, size);
  std::free(bytes);
  if (!written) std::fprintf(stderr, "Could not create book file.\n");
  return written;
}

void createBook(OpeningBook& book, const char* sourceName) {
  // The source is opened first, so that a mistyped name costs nothing.
  FILE* file = std::fopen(sourceName, "rb");
  if (!file) {
    std::fprintf(stderr, "Cannot open book source: %s\n", sourceName);
    return;
  }
  KeptBook kept;
  if (!allocateBookTable(book, kept)) {
    std::fclose(file);
    std::fprintf(stderr, "Cannot allocate the book table.\n");
    return;
  }

  // The games are played from the initial position on a board of their own;
  // the game in progress is not touched.
  static Position pos;
  resetBoard(pos);
  computeDerivedState(pos);

  SourceReader source{file, 1, false};
  int halfMoves = 0;
  int colour = 1;
  bool skip = false;
  int32_t movesRead = 0;
  int c;
  while ((c = readSourceChar(source)) != EOF) {
    if (c == '[') {
      takeBackGame(pos, colour);
      std::printf(".");
      halfMoves = 0;
      colour = 1;
      skip = false;
    } else if (skip) {
      if (c == '\n') source.line++;
    } else if (c == '{') {
      skipComment(source);
    } else if (c == '\n') {
      source.line++;
    } else if (c == ' ' || !std::strchr(moveStartChars, c)) {
      // move numbers, dots, results and any other text vanish one character at a time
    } else {
      std::ungetc(c, file);
      char token[10];
      readMoveToken(source, token);
      if (halfMoves >= MAX_BOOK_GAME_PLIES) {
        skip = true;
        continue;
      }
      ScoredMove move;
      if (!parseAlgebraicMove(pos, token, halfMoves, colour, move)) {
        std::fprintf(stderr, "Line: %d, Illegal move: %s\n", source.line, token);
        skip = true;
      } else {
        makeMove(pos, halfMoves, move, colour);
        addBookPosition(book, pos, colour);
        movesRead++;
        colour = 1 - colour;
        halfMoves += 1;
      }
    }
  }
  std::fclose(file);
  // Without a single move read there is nothing to build from: the book in
  // use and its files stay as they were.
  if (movesRead == 0) {
    restoreBook(book, kept);
    std::fprintf(stderr, "No game read from %s: the book is left as it was.\n", sourceName);
    return;
  }
  std::free(kept.table);
  saveHashKeys(book);
  SaveBook(book);
}
