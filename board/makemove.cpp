/*
 * Plays a move on a Position and takes it back, keeping the bitboards, square array, counts,
 * material and hash key in step with each other. The public pair picks the instantiation for the
 * mover's colour, and one template body reaches both sides' fields through a SideLayout. Making
 * saves the clock, key and castling flags in the history at gamePly; unmaking steps gamePly back
 * and restores them from there, but reverses boards and counts step by step. So moves must be
 * taken back last one first, each with the move word and side it was made with.
 */
#include "board/makemove.h"

#include "board/attacks.h"
#include "board/zobrist.h"

namespace {

// Where one colour's fields sit in a Position, so that one body of code,
// instantiated per colour, serves both sides without testing the colour.
struct SideLayout {
  // Indexed by piece type; type 0 is no piece, so its slot is null and must not be followed.
  Bitboard Position::*pieces[7];
  Bitboard Position::*occupiedBy;
  // Indexed by type - 1, so 0 is pawns and 4 is queens. Slot 5 falls with each pawn or piece
  // captured and stays put on promotion.
  uint8_t (Position::*typeCount)[6];
  // Leaves pawns out: a promotion raises it, the loss of a pawn does not lower it.
  int32_t Position::*pieceCount;
  int32_t Position::*material;
  int32_t Position::*kingSquare;
  // Per ply, the square a pawn has just jumped over, or -1.
  int32_t (Position::*epSquare)[MAX_PLY];
};

constexpr SideLayout whiteLayout = {
    {nullptr, &Position::whitePawns, &Position::whiteKnights, &Position::whiteBishops, &Position::whiteRooks,
     &Position::whiteQueens, &Position::whiteKing},
    &Position::whiteOccupied, &Position::whiteTypeCount, &Position::whitePieceCount, &Position::whiteMaterial,
    &Position::whiteKingSquare, &Position::whiteEpSquare};

constexpr SideLayout blackLayout = {
    {nullptr, &Position::blackPawns, &Position::blackKnights, &Position::blackBishops, &Position::blackRooks,
     &Position::blackQueens, &Position::blackKing},
    &Position::blackOccupied, &Position::blackTypeCount, &Position::blackPieceCount, &Position::blackMaterial,
    &Position::blackKingSquare, &Position::blackEpSquare};

// A square has its own mask for each of the four occupancy boards, so all four must change
// together or they would describe different positions.
inline void setOccupancy(Position& __restrict pos, int s) {
  const SquareBits& b = squareBits[s];
  pos.occupied |= b.normal;
  pos.occupiedRot90 |= b.rot90;
  pos.occupiedRotA1H8 |= b.rotA1H8;
  pos.occupiedRotA8H1 |= b.rotA8H1;
}

inline void clearOccupancy(Position& __restrict pos, int s) {
  const SquareBits& b = squareBits[s];
  pos.occupied &= ~b.normal;
  pos.occupiedRot90 &= ~b.rot90;
  pos.occupiedRotA1H8 &= ~b.rotA1H8;
  pos.occupiedRotA8H1 &= ~b.rotA8H1;
}

// When the target is already occupied, as in a capture, the OR simply leaves it occupied.
inline void moveOccupancy(Position& __restrict pos, int from, int to) {
  const SquareBits& f = squareBits[from];
  const SquareBits& t = squareBits[to];
  pos.occupied = (pos.occupied & ~f.normal) | t.normal;
  pos.occupiedRot90 = (pos.occupiedRot90 & ~f.rot90) | t.rot90;
  pos.occupiedRotA1H8 = (pos.occupiedRotA1H8 & ~f.rotA1H8) | t.rotA1H8;
  pos.occupiedRotA8H1 = (pos.occupiedRotA8H1 & ~f.rotA8H1) | t.rotA8H1;
}

inline void moveBit(Bitboard& b, int from, int to) { b = (b & ~squareBit[from]) | squareBit[to]; }

// The rook's part of a castling move, by the king's squares.
template <bool white>
inline bool castlingRookSquares(int kingFrom, int kingTo, int& rookFrom, int& rookTo) {
  // White's king going from 60 to 62 brings the rook from 63 to 61. Other king moves are one step
  // long, so the squares alone reveal castling. On false the two outputs stay unset.
  if (white) {
    if (kingFrom != 60) return false;
    if (kingTo == 62) { rookFrom = 63; rookTo = 61; return true; }
    if (kingTo == 58) { rookFrom = 56; rookTo = 59; return true; }
    return false;
  }
  if (kingFrom != 4) return false;
  if (kingTo == 6) { rookFrom = 7; rookTo = 5; return true; }
  if (kingTo == 2) { rookFrom = 0; rookTo = 3; return true; }
  return false;
}

// ply + 1 must stay below MAX_PLY, because the en-passant slot of the next ply is written.
template <bool white>
void makeMoveFor(Position& __restrict pos, int ply, const ScoredMove& sm) {
  constexpr const SideLayout& own = white ? whiteLayout : blackLayout;
  constexpr const SideLayout& other = white ? blackLayout : whiteLayout;
  const int colour = white ? 0 : 1;  // key colour of the mover
  const int sign = white ? 1 : -1;
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));

  int n = pos.gamePly;
  // Saved before any of them changes: the move word does not tell the old clock or castling flags.
  pos.halfmoveClockHistory[n] = pos.halfmoveClock;
  pos.halfmoveClock += 1;
  pos.hashHistory[n] = pos.hashKey;
  pos.castleHistory[n] = pos.castleFlags;
  pos.moveHistory[n] = sm;

  moveOccupancy(pos, from, to);
  moveBit(pos.*own.occupiedBy, from, to);
  // Clears nothing on a quiet move. The victim's own type board is handled in the capture part
  // below.
  pos.*other.occupiedBy &= ~squareBit[to];
  (pos.*own.epSquare)[ply + 1] = -1;
  pos.squares[from] = 0;

  switch (piece) {
    case PAWN: {
      pos.halfmoveClock = 0;
      Bitboard& pawns = pos.*own.pieces[PAWN];
      moveBit(pawns, from, to);
      pos.squares[to] = (int8_t)sign;
      pos.hashKey ^= pieceKey(PAWN, colour, from) ^ pieceKey(PAWN, colour, to);
      if (promotion >= KNIGHT && promotion <= QUEEN) {
        // The pawn is first moved like any other and then exchanged: its key at the target went
        // into the hash above and comes out here, leaving only the new piece's key.
        pawns &= ~squareBit[to];
        pos.hashKey ^= pieceKey(PAWN, colour, to);
        (pos.*own.typeCount)[0] -= 1;
        pos.*own.pieceCount += 1;
        pos.squares[to] = (int8_t)(sign * promotion);
        pos.*own.pieces[promotion] |= squareBit[to];
        pos.hashKey ^= pieceKey(promotion, colour, to);
        (pos.*own.typeCount)[promotion - 1] += 1;
        pos.*own.material += (pieceValue[promotion] - pieceValue[PAWN]);
      }
      // A white jump from 52 to 36 records 44, the square passed over. The opponent reads this
      // slot when generating captures at ply + 1.
      if (white ? from - to == 16 : to - from == 16)
        (pos.*own.epSquare)[ply + 1] = white ? to + 8 : to - 8;
      break;
    }
    case KNIGHT:
    case BISHOP:
    case QUEEN:
      moveBit(pos.*own.pieces[piece], from, to);
      pos.squares[to] = (int8_t)(sign * piece);
      pos.hashKey ^= pieceKey(piece, colour, from) ^ pieceKey(piece, colour, to);
      break;
    case ROOK:
      moveBit(pos.*own.pieces[ROOK], from, to);
      pos.squares[to] = (int8_t)(sign * ROOK);
      pos.hashKey ^= pieceKey(ROOK, colour, from) ^ pieceKey(ROOK, colour, to);
      // A rook leaving its corner loses that side's right.
      if (white) {
        // A set bit means the right is gone: 1 and 2 for White's corners 63 and 56, 4 and 8 for
        // Black's corners 7 and 0.
        if (from == 63) pos.castleFlags |= 1;
        else if (from == 56) pos.castleFlags |= 2;
      } else {
        if (from == 7) pos.castleFlags |= 4;
        else if (from == 0) pos.castleFlags |= 8;
      }
      break;
    case KING: {
      moveBit(pos.*own.pieces[KING], from, to);
      pos.squares[to] = (int8_t)(sign * KING);
      pos.castleFlags |= white ? 3 : 12;
      pos.*own.kingSquare = to;
      pos.hashKey ^= pieceKey(KING, colour, from) ^ pieceKey(KING, colour, to);
      int rookFrom, rookTo;
      // The move word names only the king's squares, so the rook's boards, squares and keys have
      // to be updated separately here.
      if (castlingRookSquares<white>(from, to, rookFrom, rookTo)) {
        moveOccupancy(pos, rookFrom, rookTo);
        moveBit(pos.*own.occupiedBy, rookFrom, rookTo);
        moveBit(pos.*own.pieces[ROOK], rookFrom, rookTo);
        pos.squares[rookFrom] = 0;
        pos.squares[rookTo] = (int8_t)(sign * ROOK);
        pos.hashKey ^= pieceKey(ROOK, colour, rookFrom) ^ pieceKey(ROOK, colour, rookTo);
      }
      break;
    }
    default:
      break;
  }

  if (captured != 0) {
    pos.halfmoveClock = 0;
    const int otherColour = 1 - colour;
    if (captured == PAWN) {
      (pos.*other.typeCount)[0] -= 1;
      (pos.*other.typeCount)[5] -= 1;
      pos.*other.material -= 100;
      int q = to;
      if (moveEnPassant(m)) {
        // En passant the victim stands behind the target: White landing on 20 takes the pawn on
        // 28. Moving the capturer did not touch that square, so it is cleared in every board here.
        q = white ? to + 8 : to - 8;
        pos.squares[q] = 0;
        clearOccupancy(pos, q);
        pos.*other.occupiedBy &= ~squareBit[q];
      }
      pos.hashKey ^= pieceKey(PAWN, otherColour, q);
      pos.*other.pieces[PAWN] &= ~squareBit[q];
    } else if (captured >= KNIGHT && captured <= QUEEN) {
      (pos.*other.typeCount)[captured - 1] -= 1;
      (pos.*other.typeCount)[5] -= 1;
      pos.*other.pieceCount -= 1;
      pos.*other.material -= pieceValue[captured];
      pos.*other.pieces[captured] &= ~squareBit[to];
      pos.hashKey ^= pieceKey(captured, otherColour, to);
      // A rook taken on its corner takes that right with it.
      if (captured == ROOK) {
        // Without this, another rook brought to the corner later could castle with a king that
        // never moved.
        if (white) {
          if (to == 7) pos.castleFlags |= 4;
          else if (to == 0) pos.castleFlags |= 8;
        } else {
          if (to == 63) pos.castleFlags |= 1;
          else if (to == 56) pos.castleFlags |= 2;
        }
      }
    }
  }
  // Derived last, once castling and en passant have made their changes to occupied.
  pos.emptySquares = ~pos.occupied;
  pos.gamePly = n + 1;
}

template <bool white>
void unmakeMoveFor(Position& __restrict pos, const ScoredMove& sm) {
  constexpr const SideLayout& own = white ? whiteLayout : blackLayout;
  constexpr const SideLayout& other = white ? blackLayout : whiteLayout;
  const int sign = white ? 1 : -1;
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));

  // The decrement comes first because the move's history entry lies at the value gamePly had
  // before it was made.
  int n = --pos.gamePly;
  pos.halfmoveClock = pos.halfmoveClockHistory[n];
  // The key is restored whole, so nothing below needs to XOR it.
  pos.hashKey = pos.hashHistory[n];

  // Lifts the mover off the target first. A captured man goes back onto that square further down;
  // the other way round he would be wiped out again.
  moveOccupancy(pos, to, from);
  moveBit(pos.*own.occupiedBy, to, from);
  pos.squares[to] = 0;

  if (piece >= PAWN && piece <= KING) {
    // After a promotion the pawn board has no bit at the target: clearing it does nothing, and the
    // pawn reappears on its starting square.
    moveBit(pos.*own.pieces[piece], to, from);
    pos.squares[from] = (int8_t)(sign * piece);
    if (piece == PAWN && promotion >= KNIGHT && promotion <= QUEEN) {
      pos.*own.pieceCount -= 1;
      (pos.*own.typeCount)[0] += 1;
      (pos.*own.typeCount)[promotion - 1] -= 1;
      pos.*own.material -= (pieceValue[promotion] - pieceValue[PAWN]);
      pos.*own.pieces[promotion] &= ~squareBit[to];
    } else if (piece == KING) {
      pos.*own.kingSquare = from;
      int rookFrom, rookTo;
      if (moveCastle(m) && castlingRookSquares<white>(from, to, rookFrom, rookTo)) {
        moveOccupancy(pos, rookTo, rookFrom);
        moveBit(pos.*own.occupiedBy, rookTo, rookFrom);
        moveBit(pos.*own.pieces[ROOK], rookTo, rookFrom);
        pos.squares[rookTo] = 0;
        pos.squares[rookFrom] = (int8_t)(sign * ROOK);
      }
    }
  }

  if (captured == KING) {
    // Only an illegal position lets a king be taken; put it back so that the
    // pair make/unmake still leaves the board as it was.
    setOccupancy(pos, to);
    pos.*other.occupiedBy |= squareBit[to];
    pos.squares[to] = (int8_t)(-sign * KING);
  } else if (captured >= PAWN && captured <= QUEEN) {
    int q = to;
    // Must find the same square as makeMoveFor did, or the pawn would return to the empty target.
    if (captured == PAWN && moveEnPassant(m)) q = white ? to + 8 : to - 8;
    (pos.*other.typeCount)[captured - 1] += 1;
    (pos.*other.typeCount)[5] += 1;
    if (captured != PAWN) pos.*other.pieceCount += 1;
    pos.*other.material += pieceValue[captured];
    setOccupancy(pos, q);
    pos.*other.occupiedBy |= squareBit[q];
    pos.*other.pieces[captured] |= squareBit[q];
    pos.squares[q] = (int8_t)(-sign * captured);
  }
  pos.emptySquares = ~pos.occupied;
  pos.castleFlags = (int8_t)pos.castleHistory[n];
}

}  // namespace

// Taking m by value means the template's reference never points into pos, as its __restrict
// promises, even when the caller passes an entry of pos.moveHistory.
void makeMove(Position& pos, int ply, ScoredMove m, int side) {
  if (side)
    makeMoveFor<true>(pos, ply, m);
  else
    makeMoveFor<false>(pos, ply, m);
}

// ply goes unused: the en-passant slot keeps its value until the side's next move at that ply
// overwrites it.
void unmakeMove(Position& pos, int /*ply*/, ScoredMove m, int side) {
  if (side)
    unmakeMoveFor<true>(pos, m);
  else
    unmakeMoveFor<false>(pos, m);
}
