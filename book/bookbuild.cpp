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

bool allocateBookTable() {
  BookPosition* table = (BookPosition*)std::calloc(BUILD_TABLE_SIZE, sizeof(BookPosition));
  if (!table) return false;
  std::printf("Allocating memory...\n");
  std::free(bookTable);
  bookTable = table;
  bookSize = BUILD_TABLE_SIZE;
  bookMask = BUILD_TABLE_SIZE - 1;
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

bool saveHashKeys() {
  FILE* file = std::fopen(keyFileName, "wb");
  if (!file) return false;
  unsigned char bytes[KEY_FILE_BYTES];
  int offset = 0;
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++, offset += 8)
      writeLittleEndian(bytes + offset, zobrist[kind / 2][kind % 2][s], 8);
  bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
  return std::fclose(file) == 0 && written;
}

void addBookPosition(const Position& pos, int side) {
  uint64_t key = pos.hashKey;
  BookPosition& record = bookTable[key & (uint64_t)bookMask];
  if (record.key == 0) {
    record.key = key;
    record.side = (uint16_t)side;
    record.count = 1;
  } else if (record.key == key && record.side == side) {
    record.count += 1;
  }
}

bool SaveBook() {
  std::sort(bookTable, bookTable + bookSize,
            [](const BookPosition& a, const BookPosition& b) { return a.key < b.key; });
  FILE* file = std::fopen(bookFileName, "wb");
  if (!file) {
    std::fprintf(stderr, "Could not create book file.\n");
    return false;
  }
  uint64_t lastKey = 0;
  for (int32_t i = 0; i < bookSize; i++) {
    const BookPosition& record = bookTable[i];
    if (record.key < lastKey) {
      std::fprintf(stderr, "lastkey <= bookPos.key\n");
      std::abort();
    }
    lastKey = record.key;
    if (record.key == 0 || record.count <= 5) continue;
    unsigned char bytes[BOOK_RECORD_BYTES] = {0};
    writeLittleEndian(bytes, record.key, 8);
    writeLittleEndian(bytes + 8, record.side, 2);
    writeLittleEndian(bytes + 12, (uint32_t)record.count, 4);
    std::fwrite(bytes, 1, sizeof bytes, file);
  }
  std::fclose(file);
  return true;
}

void createBook(const char* sourceName) {
  // The source is opened first, so that a mistyped name costs nothing.
  FILE* file = std::fopen(sourceName, "rb");
  if (!file) {
    std::fprintf(stderr, "Cannot open book source: %s\n", sourceName);
    return;
  }
  if (!allocateBookTable()) {
    std::fclose(file);
    std::fprintf(stderr, "Cannot allocate the book table.\n");
    return;
  }
  saveHashKeys();

  // The games are played from the initial position on a board of their own;
  // the game in progress is not touched.
  static Position pos;
  resetBoard(pos);
  computeDerivedState(pos);

  SourceReader source{file, 1, false};
  int halfMoves = 0;
  int colour = 1;
  bool skip = false;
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
        addBookPosition(pos, colour);
        colour = 1 - colour;
        halfMoves += 1;
      }
    }
  }
  std::fclose(file);
  SaveBook();
}
