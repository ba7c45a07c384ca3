#include "notation/fen.h"

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"

namespace {

// A clock field: one to six decimal digits.
bool readClockField(const char* text, int& value) {
  int length = (int)std::strlen(text);
  if (length < 1 || length > 6) return false;
  value = 0;
  for (const char* c = text; *c; c++) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  return true;
}

}  // namespace

// Sets up a position from a full FEN; false with a message when it is not one.
bool setUpFen(const char* fen, int& side, const char*& error, bool clocksOptional) {
  char fields[6][128];
  int count = 0;
  const char* p = fen;
  while (*p && count < 6) {
    while (*p == ' ') p++;
    if (!*p) break;
    int length = 0;
    while (*p && *p != ' ') {
      if (length >= 127) { error = "FEN field too long"; return false; }
      fields[count][length++] = *p++;
    }
    fields[count][length] = '\0';
    count++;
  }
  while (*p == ' ') p++;
  if (clocksOptional && (count < 4 || *p)) {
    error = "FEN must have six fields (the two clocks may be left out)";
    return false;
  }
  if (!clocksOptional && (count != 6 || *p)) { error = "FEN must have six fields"; return false; }
  // The clocks: the half-moves since the last capture or pawn move, and the
  // move number, which the engine does not keep (it counts its own history).
  int halfmoveClock = 0;
  if (count >= 5 && !readClockField(fields[4], halfmoveClock)) { error = "bad halfmove clock in FEN"; return false; }
  int moveNumber = 1;
  if (count >= 6 && !readClockField(fields[5], moveNumber)) { error = "bad move number in FEN"; return false; }

  int8_t squares[64] = {0};
  int square = 0, whiteKings = 0, blackKings = 0;
  for (const char* c = fields[0]; *c; c++) {
    if (*c == '/') {
      if (square % 8 != 0 || square == 0) { error = "bad rank in FEN placement"; return false; }
      continue;
    }
    if (*c >= '1' && *c <= '8') {
      int before = square / 8;
      square += *c - '0';
      if (square > 64 || (square % 8 != 0 && square / 8 != before)) { error = "bad rank in FEN placement"; return false; }
      continue;
    }
    const char* letters = "PNBRQKpnbrqk";
    const char* found = std::strchr(letters, *c);
    if (!found || square >= 64) { error = "bad FEN placement"; return false; }
    int index = (int)(found - letters);
    int type = index % 6 + 1;
    squares[square++] = (int8_t)(index < 6 ? type : -type);
    if (index == 5) whiteKings++;
    if (index == 11) blackKings++;
  }
  if (square != 64) { error = "FEN placement does not cover 64 squares"; return false; }
  if (whiteKings != 1 || blackKings != 1) { error = "FEN needs one king of each colour"; return false; }
  for (int file = 0; file < 8; file++)
    if (squares[file] == PAWN || squares[file] == -PAWN || squares[56 + file] == PAWN || squares[56 + file] == -PAWN) {
      error = "pawn on the first or last rank";
      return false;
    }
  if (std::strcmp(fields[1], "w") && std::strcmp(fields[1], "b")) { error = "bad side to move"; return false; }
  side = fields[1][0] == 'w' ? 1 : 0;

  int lost = 15;
  if (std::strcmp(fields[2], "-")) {
    for (const char* c = fields[2]; *c; c++) {
      switch (*c) {
        case 'K': lost &= ~1; break;
        case 'Q': lost &= ~2; break;
        case 'k': lost &= ~4; break;
        case 'q': lost &= ~8; break;
        default: error = "bad castling field"; return false;
      }
    }
  }
  int epSquare = -1;
  if (std::strcmp(fields[3], "-")) {
    const char* e = fields[3];
    if (std::strlen(e) != 2 || e[0] < 'a' || e[0] > 'h' || (e[1] != '3' && e[1] != '6')) {
      error = "bad en-passant field";
      return false;
    }
    epSquare = squareOf(e[0] - 'a', e[1] - '0');
    // Only behind a pawn that has just made a double step: the generator
    // would otherwise take a man that is not there.
    int file = e[0] - 'a';
    bool fits = side ? e[1] == '6' && squares[squareOf(file, 5)] == -PAWN && squares[squareOf(file, 6)] == 0 &&
                           squares[squareOf(file, 7)] == 0
                     : e[1] == '3' && squares[squareOf(file, 4)] == PAWN && squares[squareOf(file, 3)] == 0 &&
                           squares[squareOf(file, 2)] == 0;
    if (!fits) {
      error = "en-passant target without a pawn that has just made a double step";
      return false;
    }
  }

  setUpFromSquares(squares);
  board.castleFlags = (int8_t)lost;
  board.halfmoveClock = halfmoveClock;
  if (epSquare >= 0) {
    // The target is read at the root: White's comes from a black double step.
    if (side) board.blackEpSquare[1] = epSquare;
    else board.whiteEpSquare[1] = epSquare;
  }
  if (inCheck(1 - side)) { error = "the side not to move is in check"; return false; }
  return true;
}

