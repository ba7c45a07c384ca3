#include "notation/position.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"

namespace {
// A position file is read up to this size: a side letter further on is not
// found, and /dev/zero does not hang the engine.
const long MAX_POSITION_CHARACTERS = 1L << 20;
}

bool loadPosition(Position& pos, const char* fileName, int& side) {
  FILE* file = std::fopen(fileName, "rb");
  if (!file) return false;
  static char text[MAX_POSITION_CHARACTERS + 1];
  size_t length = std::fread(text, 1, sizeof text, file);
  std::fclose(file);
  return loadPositionText(pos, text, length, side);
}

bool loadPositionText(Position& pos, const char* text, size_t length, int& side) {
  int8_t squares[64];
  std::memset(squares, 0, sizeof squares);
  int p = 0;
  size_t i = 0;
  bool sawBlank = false;
  for (; i < length; i++) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      p += c - '0';
      if (p > 64) return false;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      static const char letters[] = "PNBRQK";
      const char* found = std::strchr(letters, c >= 'a' ? c - 'a' + 'A' : c);
      if (!found || p > 63) return false;
      int type = (int)(found - letters) + 1;
      squares[p++] = (int8_t)(c >= 'a' ? -type : type);
    } else if (c == '/') {
      p = (p + 7) / 8 * 8;
    } else if (c == ' ') {
      sawBlank = true;
      break;
    }
  }
  if (!sawBlank || i + 1 >= length) return false;
  char sideLetter = text[i + 1];
  if (sideLetter != 'w' && sideLetter != 'b') return false;
  int whiteKings = 0, blackKings = 0;
  for (int s = 0; s < 64; s++) {
    if (squares[s] == KING) whiteKings++;
    if (squares[s] == -KING) blackKings++;
  }
  // The search needs one king a side: anything else is not a chess position.
  if (whiteKings != 1 || blackKings != 1) return false;

  static Position loaded;
  setUpFromSquares(loaded, squares);
  int loadedSide = sideLetter == 'w' ? 1 : 0;
  // The side that has just moved cannot be in check: its king could be taken.
  if (inCheck(loaded, 1 - loadedSide)) return false;
  pos = loaded;
  side = loadedSide;
  return true;
}
