/*
 * Writes moves, variations and boards as text into buffers the caller provides, or into the game
 * log. The move writers build on one another: moveToText gives the four coordinate characters, and
 * the other two add promotion letters after them.
 */
#include "notation/output.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"

// Needs five bytes. Row 0 is the eighth rank, so square 52 (file 4, row 6) becomes "e2".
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

void pvToText(char* text, const ScoredMove* row, int ply, int wanted) {
  text[0] = '\0';
  char* end = text;
  for (int column = ply, written = 0; written < wanted && column < MAX_PLY; column++, written++) {
    const ScoredMove& entry = row[column];
    // A move from square 0 to square 0 marks the end of the stored variation.
    if (moveFrom(entry.move) == 0 && moveTo(entry.move) == 0) break;
    moveToText(entry, end);
    // The space replaces moveToText's terminator, so the finished text ends with a space.
    end[4] = ' ';
    end += 5;
    *end = '\0';
  }
}

void logBoard(const Position& pos, GameLog& log) {
  for (int row = 0; row < 8; row++) {
    char line[32];
    char* end = line;
    for (int file = 0; file < 8; file++) end += std::sprintf(end, "%2d ", pos.squares[row * 8 + file]);
    logLine(log, "%s", line);
  }
}

void boardDumpText(const Position& pos, char* text) {
  char* end = text;
  for (int s = 0; s < 64; s++) {
    end += std::sprintf(end, " %2d ", pos.squares[s]);
    if (s % 8 == 7) *end++ = '\n';
  }
  *end = '\0';
}

void quitBoardDumpText(const Position& pos, char* text) {
  char* end = text;
  for (int s = 0; s < 64; s++) {
    // Two characters a square, an empty one printing as "+0".
    end += std::sprintf(end, "%+2d", pos.squares[s]);
    if (s % 8 == 7) *end++ = '\n';
  }
  *end = '\0';
}
