/*
 * Turns typed move text into a move of the current position. parseAlgebraicMove generates the
 * captures and quiet moves, then either looks up a coordinate move among them or has describeMove
 * translate the notation into a WantedMove, against which fits compares each generated move.
 * isLegalFor plays and takes back the candidates that fit, and only a single legal match is
 * accepted. parseCoordinateMove also stands alone, checking no more than who occupies the two
 * squares.
 */
#include "notation/parse.h"

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "log/gamelog.h"

namespace {

inline bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
inline bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// The index halved is the piece number: 'N' at 4 gives 2. "BB" keeps the pairs aligned while
// leaving out 'b', which must stay a file letter.
const char movingPieceLetters[] = "  PpNnBBRrQqKk";
const char promotionLetters[] = "  PpNnBbRrQqKk";

const int FREE = -1;
const int NO_SUCH_PIECE = 99;  // a wanted value that no generated move has

// What the text asks for; a field left at FREE restricts nothing. Without a piece letter the move
// is a pawn's.
struct WantedMove {
  int piece = PAWN;
  int fromFile = FREE, fromRow = FREE, toFile = FREE, toRow = FREE;
  bool mustCapture = false;
  bool mustCheck = false;
  int promotion = FREE;  // FREE when the text names none
  bool impossible = false;
};

int letterIndex(const char* table, char c) {
  // strchr would find the table's terminator for '\0' and its padding for a space, so both are
  // turned away first.
  if (c == '\0' || c == ' ') return -1;
  const char* found = std::strchr(table, c);
  return found ? (int)(found - table) : -1;
}

// Compares only what the move word itself shows; mustCheck needs the move played and is left to
// isLegalFor.
bool fits(Move m, const WantedMove& w) {
  int from = moveFrom(m), to = moveTo(m);
  if (movePiece(m) != w.piece) return false;
  if (w.fromFile != FREE && fileOf(from) != w.fromFile) return false;
  if (w.fromRow != FREE && rowOf(from) != w.fromRow) return false;
  if (w.toFile != FREE && fileOf(to) != w.toFile) return false;
  if (w.toRow != FREE && rowOf(to) != w.toRow) return false;
  if (w.mustCapture && moveCaptured(m) == 0) return false;
  if (w.promotion != FREE && movePromotion(m) != w.promotion) return false;
  return true;
}

// Reads what the text asks for from the work copy, which it cuts as it goes.
void describeMove(char* copy, int side, WantedMove& w) {
  static const char* const shortCastles[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const longCastles[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  int homeRow = side ? 7 : 0;
  for (const char* form : shortCastles)
    if (std::strcmp(copy, form) == 0) {
      // Returning here skips the '+' handling below, so "O-O+" matches whether or not the castling
      // gives check.
      w.piece = KING;
      w.fromFile = 4, w.fromRow = homeRow, w.toFile = 6, w.toRow = homeRow;
      return;
    }
  for (const char* form : longCastles)
    if (std::strcmp(copy, form) == 0) {
      w.piece = KING;
      w.fromFile = 4, w.fromRow = homeRow, w.toFile = 2, w.toRow = homeRow;
      return;
    }

  // "bb5" is a bishop move; "b5" and "bxc6" stay pawn moves.
  if (copy[0] == 'b' && copy[1] == 'b') copy[0] = 'B';
  // Cut before the promotion and the target are read, since both are looked for at the end of the
  // text: "e8=Q+" becomes "e8=Q", then "e8".
  if (char* plus = std::strchr(copy, '+')) {
    *plus = '\0';
    w.mustCheck = true;
  }
  if (char* equals = std::strchr(copy, '=')) {
    int index = letterIndex(promotionLetters, equals[1]);
    w.promotion = index < 0 ? NO_SUCH_PIECE : index / 2;
    *equals = '\0';
  }
  // The target is taken from the end, so what stays in front is the piece and its origin: "Nbd7"
  // gives row 1 and file 3 and leaves "Nb", a knight from file 1.
  size_t length = std::strlen(copy);
  if (length > 0 && isRankDigit(copy[length - 1])) {
    w.toRow = 8 - (copy[length - 1] - '0');
    copy[--length] = '\0';
  }
  if (length > 0 && isFileLetter(copy[length - 1])) {
    w.toFile = copy[length - 1] - 'a';
    copy[--length] = '\0';
  }

  char* rest = copy;
  if (*rest == '\0') return;
  int pieceIndex = letterIndex(movingPieceLetters, rest[0]);
  if (pieceIndex >= 0) {
    w.piece = pieceIndex / 2;
    rest++;
    if (*rest == '\0') return;
  }
  length = std::strlen(rest);
  // rest holds at least one character here, so length - 1 is a valid index.
  if (rest[length - 1] == 'x') {
    w.mustCapture = true;
    rest[--length] = '\0';
    if (length == 0) return;
  }
  if (isFileLetter(rest[0])) {
    w.fromFile = rest[0] - 'a';
    if (length == 2) {
      if (isRankDigit(rest[1]))
        w.fromRow = 8 - (rest[1] - '0');
      else
        w.impossible = true;
    }
  } else if (isRankDigit(rest[0])) {
    w.fromRow = 8 - (rest[0] - '0');
  } else {
    w.impossible = true;
  }
}

// Plays the move on pos itself and always takes it back before returning. A move that leaves its
// own king in check is not legal.
bool isLegalFor(Position& pos, ScoredMove m, int ply, int side, bool mustCheck) {
  makeMove(pos, ply, m, side);
  bool legal = inCheck(pos, side) == 0;
  if (legal && mustCheck && inCheck(pos, 1 - side) == 0) legal = false;
  unmakeMove(pos, ply, m, side);
  return legal;
}

bool isCoordinateText(const char* text) {
  return isFileLetter(text[0]) && isRankDigit(text[1]) && isFileLetter(text[2]) &&
         isRankDigit(text[3]);
}

int promotionLetter(char c) {
  switch (c) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    default: return 0;
  }
}

}  // namespace

bool parseCoordinateMove(const Position& pos, const char* text, int /*ply*/, int side, ScoredMove& move) {
  // Too short to name two squares: refused before reading past its end.
  if (std::strlen(text) < 4) return false;
  // The mask reduces the sum to a square number: "e2" gives 101 + 95 - 400 = -204, and -204 & 63 =
  // 52.
  int from = (text[0] + 95 - 8 * text[1]) & 63;
  int to = (text[2] + 95 - 8 * text[3]) & 63;
  int promotion = promotionLetter(text[4]);
  int fromPiece = pos.squares[from], toPiece = pos.squares[to];
  // The origin must hold a man of the side to move and the target none of its own; whether the
  // piece can move that way is not tested.
  if (side ? (fromPiece <= 0 || toPiece > 0) : (fromPiece >= 0 || toPiece < 0)) return false;
  move.move = makeMoveWord(from, to, fromPiece < 0 ? -fromPiece : fromPiece,
                           toPiece < 0 ? -toPiece : toPiece, 0, 0, promotion);
  move.score = 0;
  return true;
}

bool parseAlgebraicMove(Position& pos, const char* text, int ply, int side, ScoredMove& move) {
  if (text[0] == '\0') return false;
  MoveList list;
  list.count = 0;
  list.current = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);

  ScoredMove found{0, 0};
  int matches = 0;
  if (std::strlen(text) >= 4 && isCoordinateText(text)) {
    // Coordinate text must still name a legal move of this position.
    ScoredMove parsed;
    if (parseCoordinateMove(pos, text, ply, side, parsed)) {
      // The generated move replaces the parsed one, whose word was built with two fields set to
      // zero.
      const ScoredMove* named = findSameMove(list, parsed.move);
      if (named && isLegalFor(pos, *named, ply, side, false)) {
        found = *named;
        matches = 1;
      }
    }
  } else {
    char copy[129];
    std::strncpy(copy, text, 128);
    // strncpy adds no terminator when the text fills all 128 characters.
    copy[128] = '\0';
    if (char* hash = std::strchr(copy, '#')) *hash = '\0';
    WantedMove wanted;
    describeMove(copy, side, wanted);
    if (!wanted.impossible)
      for (int i = 0; i < list.count; i++)
        if (fits(list.moves[i].move, wanted) &&
            isLegalFor(pos, list.moves[i], ply, side, wanted.mustCheck)) {
          if (matches == 0) found = list.moves[i];
          // Counting goes on after the first match, so text that fits two legal moves is refused
          // as ambiguous.
          matches++;
        }
  }
  if (matches == 1) {
    move = found;
    return true;
  }
  if (matches == 0)
    logLine(gameLog, "Illegal move: %s\n", text);
  else
    logLine(gameLog, "Illegal move (ambiguous): %s\n", text);
  return false;
}
