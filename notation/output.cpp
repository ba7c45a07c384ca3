#include "notation/output.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "search/progress.h"

bool moveToText(ScoredMove move, char* text) {
  int from = moveFrom(move.move), to = moveTo(move.move);
  text[0] = (char)('a' + fileOf(from));
  text[1] = (char)('8' - rowOf(from));
  text[2] = (char)('a' + fileOf(to));
  text[3] = (char)('8' - rowOf(to));
  text[4] = '\0';
  return true;
}

void moveToAnnouncedText(ScoredMove move, char* text) {
  moveToText(move, text);
  switch (movePromotion(move.move)) {
    case ROOK: text[4] = 'r'; break;
    case BISHOP: text[4] = 'b'; break;
    case KNIGHT: text[4] = 'n'; break;
    default: return;
  }
  text[5] = '\0';
}

void moveToCoordinateText(ScoredMove move, char* text) {
  moveToAnnouncedText(move, text);
  if (movePromotion(move.move) == QUEEN) {
    text[4] = 'q';
    text[5] = '\0';
  }
}

void pvToText(char* text, int ply) {
  text[0] = '\0';
  int wanted = pvEnd[ply];
  char* end = text;
  for (int column = ply, written = 0; written < wanted && column < MAX_PLY; column++, written++) {
    const ScoredMove& entry = pvTable[ply][column];
    if (moveFrom(entry.move) == 0 && moveTo(entry.move) == 0) break;
    moveToText(entry, end);
    end[4] = ' ';
    end += 5;
    *end = '\0';
  }
}

void bookCandidatesToText(char* text) {
  std::strcpy(text, "Book - ");
  int count = pvEnd[0];
  if (count <= 0) return;
  if (count > MOVE_LIST_SIZE) count = MOVE_LIST_SIZE;
  char* end = text + std::strlen(text);
  for (int i = 0; i < count; i++) {
    char move[6];
    moveToText(bookCandidates[i], move);
    end += std::sprintf(end, "%s: %d%%%s", move, bookCandidates[i].score, i + 1 < count ? ", " : "");
  }
}

void logBoard(GameLog& log) {
  for (int row = 0; row < 8; row++) {
    char line[32];
    char* end = line;
    for (int file = 0; file < 8; file++) end += std::sprintf(end, "%2d ", board.squares[row * 8 + file]);
    logLine(log, "%s", line);
  }
}

void boardDumpText(char* text) {
  char* end = text;
  for (int s = 0; s < 64; s++) {
    end += std::sprintf(end, " %2d ", board.squares[s]);
    if (s % 8 == 7) *end++ = '\n';
  }
  *end = '\0';
}

void quitBoardDumpText(char* text) {
  char* end = text;
  for (int s = 0; s < 64; s++) {
    end += std::sprintf(end, "%+2d", board.squares[s]);
    if (s % 8 == 7) *end++ = '\n';
  }
  *end = '\0';
}
