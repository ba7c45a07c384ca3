/*
 * Turns a six-field FEN record into a Position, or refuses it with an error text. setUpFen splits
 * the record into fields and hands each to a small reader; the placement comes first because the
 * castling and en-passant readers look at the squares it filled. The result is built in a separate
 * candidate and copied to the caller's position only after the last test.
 */
#include "notation/fen.h"

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"

namespace {

// Room for 127 characters and the terminator.
const int FIELD_SIZE = 128;
// The clocks of a record are held to what a game can reach.
const long LARGEST_CLOCK = 100000;

// A decimal number of digits only; false when the text is anything else.
bool readCount(const char* text, long& value) {
  if (!*text) return false;
  value = 0;
  for (const char* c = text; *c; c++) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    // Tested after each digit, so value stays at 1000009 or below and cannot overflow however long
    // the text is.
    if (value > LARGEST_CLOCK) return false;
  }
  return true;
}

// Fills squares from a8 towards h1, White's men positive and Black's negative. Runs of empty
// squares only advance the index, so the caller must pass a zeroed array.
bool readPlacement(const char* field, int8_t squares[64], const char*& error) {
  int square = 0;
  for (const char* c = field; *c; c++) {
    if (*c == '/') {
      if (square % 8 != 0 || square == 0) { error = "bad rank in FEN placement"; return false; }
      continue;
    }
    if (*c >= '1' && *c <= '8') {
      int before = square / 8;
      square += *c - '0';
      // A run may finish a rank but not cross into the next: at square 6, a 2 gives 8 and passes,
      // a 3 gives 9 and is refused.
      if (square > 64 || (square % 8 != 0 && square / 8 != before)) { error = "bad rank in FEN placement"; return false; }
      continue;
    }
    const char* letters = "PNBRQKpnbrqk";
    const char* found = std::strchr(letters, *c);
    if (!found || square >= 64) { error = "bad FEN placement"; return false; }
    int index = (int)(found - letters);
    // The letters stand in the order of the piece numbers: 'n' has index 7, so its type is 7 % 6 +
    // 1 = 2, stored as -2.
    int type = index % 6 + 1;
    squares[square++] = (int8_t)(index < 6 ? type : -type);
  }
  if (square != 64) { error = "FEN placement does not cover 64 squares"; return false; }
  return true;
}

// Index 1 of each counter is White and 0 is Black. It stops at the first fault found, so error
// names only that one.
bool placementIsPossible(const int8_t squares[64], const char*& error) {
  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
  for (int s = 0; s < 64; s++) {
    int piece = squares[s];
    if (!piece) continue;
    int white = piece > 0 ? 1 : 0;
    int type = piece > 0 ? piece : -piece;
    men[white]++;
    if (type == KING) kings[white]++;
    if (type == PAWN) {
      pawns[white]++;
      if (s < 8 || s >= 56) { error = "a pawn on the first or last rank"; return false; }
    }
  }
  if (kings[0] != 1 || kings[1] != 1) { error = "FEN needs one king of each colour"; return false; }
  if (men[0] > 16 || men[1] > 16 || pawns[0] > 8 || pawns[1] > 8) {
    error = "more than sixteen men or eight pawns of a colour";
    return false;
  }
  return true;
}

// The rights lost, as castleFlags counts them: 1 White O-O, 2 White O-O-O,
// 4 Black O-O, 8 Black O-O-O. Rights whose king or rook has left home are dropped.
bool readCastling(const char* field, const int8_t squares[64], int& lost, const char*& error) {
  // Every right starts as lost and each letter gives one back: "Kq" clears 1 and 8 and leaves 6.
  lost = 15;
  if (!std::strcmp(field, "-")) return true;
  for (const char* c = field; *c; c++) {
    switch (*c) {
      case 'K': lost &= ~1; break;
      case 'Q': lost &= ~2; break;
      case 'k': lost &= ~4; break;
      case 'q': lost &= ~8; break;
      default: error = "bad castling field"; return false;
    }
  }
  // 60, 63 and 56 are e1, h1 and a1; 4, 7 and 0 are e8, h8 and a8.
  if (squares[60] != KING || squares[63] != ROOK) lost |= 1;
  if (squares[60] != KING || squares[56] != ROOK) lost |= 2;
  if (squares[4] != -KING || squares[7] != -ROOK) lost |= 4;
  if (squares[4] != -KING || squares[0] != -ROOK) lost |= 8;
  return true;
}

// The target square of the pawn that has just stepped two squares, -1 for "-".
bool readEnPassant(const char* field, const int8_t squares[64], int side, int& target,
                   const char*& error) {
  target = -1;
  if (!std::strcmp(field, "-")) return true;
  if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h' || (field[1] != '3' && field[1] != '6')) {
    error = "bad en-passant field";
    return false;
  }
  // For "e6" with White to move, target is 20, the black pawn must stand on e5 (28) and its origin
  // e7 (12) must be empty.
  target = squareOf(field[0] - 'a', field[1] - '0');
  // White to move: a black pawn has stepped from rank 7 over rank 6 to rank 5.
  int ahead = side ? target + 8 : target - 8, origin = side ? target - 8 : target + 8;
  bool rankFits = side ? field[1] == '6' : field[1] == '3';
  if (!rankFits || squares[target] != 0 || squares[origin] != 0 ||
      squares[ahead] != (side ? -PAWN : PAWN)) {
    error = "en-passant target without the pawn that has just stepped past it";
    return false;
  }
  return true;
}

}  // namespace

bool setUpFen(Position& pos, const char* fen, int& side, const char*& error, int* fullMoveNumber) {
  char fields[6][FIELD_SIZE];
  int count = 0;
  const char* p = fen;
  while (*p && count < 6) {
    while (*p == ' ') p++;
    if (!*p) break;
    int length = 0;
    while (*p && *p != ' ') {
      if (length >= FIELD_SIZE - 1) { error = "FEN field too long"; return false; }
      fields[count][length++] = *p++;
    }
    fields[count][length] = '\0';
    count++;
  }
  while (*p == ' ') p++;
  // Text remaining after the sixth field is refused just as a missing field is.
  if (count != 6 || *p) { error = "FEN must have six fields"; return false; }

  int8_t squares[64] = {0};
  if (!readPlacement(fields[0], squares, error)) return false;
  if (!placementIsPossible(squares, error)) return false;
  if (std::strcmp(fields[1], "w") && std::strcmp(fields[1], "b")) { error = "bad side to move"; return false; }
  int newSide = fields[1][0] == 'w' ? 1 : 0;
  int lost, epSquare;
  if (!readCastling(fields[2], squares, lost, error)) return false;
  if (!readEnPassant(fields[3], squares, newSide, epSquare, error)) return false;
  long halfmoves, fullMoves;
  if (!readCount(fields[4], halfmoves)) { error = "bad half-move clock"; return false; }
  if (!readCount(fields[5], fullMoves) || fullMoves < 1) { error = "bad full-move number"; return false; }

  // Set up apart, so that a refused position leaves pos as it was.
  static Position candidate;
  setUpFromSquares(candidate, squares);
  // newSide moves next, so the other side's king must not be left attacked.
  if (inCheck(candidate, 1 - newSide)) {
    error = "the side not to move is in check";
    return false;
  }
  candidate.castleFlags = (int8_t)lost;
  candidate.halfmoveClock = (int32_t)halfmoves;
  if (epSquare >= 0) {
    // The target is read at the root: White's comes from a black double step.
    if (newSide) candidate.blackEpSquare[1] = epSquare;
    else candidate.whiteEpSquare[1] = epSquare;
  }
  // pos, side and the move number are written only from here on, so a refusal changes none of
  // them.
  pos = candidate;
  side = newSide;
  if (fullMoveNumber) *fullMoveNumber = (int)fullMoves;
  return true;
}
