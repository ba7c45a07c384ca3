#include "board/makemove.h"

#include "board/attacks.h"
#include "board/zobrist.h"

namespace {

// Where one colour's fields sit in the Board, so that one body of code,
// instantiated per colour, serves both sides without testing the colour.
struct SideLayout {
  Bitboard Board::*pieces[7];
  Bitboard Board::*occupiedBy;
  uint8_t (Board::*typeCount)[6];
  int32_t Board::*pieceCount;
  int32_t Board::*material;
  int32_t Board::*kingSquare;
  int32_t (Board::*epSquare)[MAX_PLY];
};

constexpr SideLayout whiteLayout = {
    {nullptr, &Board::whitePawns, &Board::whiteKnights, &Board::whiteBishops, &Board::whiteRooks,
     &Board::whiteQueens, &Board::whiteKing},
    &Board::whiteOccupied, &Board::whiteTypeCount, &Board::whitePieceCount, &Board::whiteMaterial,
    &Board::whiteKingSquare, &Board::whiteEpSquare};

constexpr SideLayout blackLayout = {
    {nullptr, &Board::blackPawns, &Board::blackKnights, &Board::blackBishops, &Board::blackRooks,
     &Board::blackQueens, &Board::blackKing},
    &Board::blackOccupied, &Board::blackTypeCount, &Board::blackPieceCount, &Board::blackMaterial,
    &Board::blackKingSquare, &Board::blackEpSquare};

inline void setOccupancy(int s) {
  const SquareBits& b = squareBits[s];
  board.occupied |= b.normal;
  board.occupiedRot90 |= b.rot90;
  board.occupiedRotA1H8 |= b.rotA1H8;
  board.occupiedRotA8H1 |= b.rotA8H1;
}

inline void clearOccupancy(int s) {
  const SquareBits& b = squareBits[s];
  board.occupied &= ~b.normal;
  board.occupiedRot90 &= ~b.rot90;
  board.occupiedRotA1H8 &= ~b.rotA1H8;
  board.occupiedRotA8H1 &= ~b.rotA8H1;
}

inline void moveOccupancy(int from, int to) {
  const SquareBits& f = squareBits[from];
  const SquareBits& t = squareBits[to];
  board.occupied = (board.occupied & ~f.normal) | t.normal;
  board.occupiedRot90 = (board.occupiedRot90 & ~f.rot90) | t.rot90;
  board.occupiedRotA1H8 = (board.occupiedRotA1H8 & ~f.rotA1H8) | t.rotA1H8;
  board.occupiedRotA8H1 = (board.occupiedRotA8H1 & ~f.rotA8H1) | t.rotA8H1;
}

inline void moveBit(Bitboard& b, int from, int to) { b = (b & ~squareBit[from]) | squareBit[to]; }

// The rook's part of a castling move, by the king's squares.
template <bool white>
inline bool castlingRookSquares(int kingFrom, int kingTo, int& rookFrom, int& rookTo) {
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

template <bool white>
void makeMoveFor(int ply, const ScoredMove& sm) {
  constexpr const SideLayout& own = white ? whiteLayout : blackLayout;
  constexpr const SideLayout& other = white ? blackLayout : whiteLayout;
  const int colour = white ? 0 : 1;  // key colour of the mover
  const int sign = white ? 1 : -1;
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));

  int n = board.gamePly;
  board.halfmoveClockHistory[n] = board.halfmoveClock;
  board.halfmoveClock += 1;
  board.hashHistory[n] = board.hashKey;
  board.castleHistory[n] = board.castleFlags;
  board.moveHistory[n] = sm;

  moveOccupancy(from, to);
  moveBit(board.*own.occupiedBy, from, to);
  board.*other.occupiedBy &= ~squareBit[to];
  (board.*own.epSquare)[ply + 1] = -1;
  board.squares[from] = 0;

  switch (piece) {
    case PAWN: {
      board.halfmoveClock = 0;
      Bitboard& pawns = board.*own.pieces[PAWN];
      moveBit(pawns, from, to);
      board.squares[to] = (int8_t)sign;
      board.hashKey ^= pieceKey(PAWN, colour, from) ^ pieceKey(PAWN, colour, to);
      if (promotion >= KNIGHT && promotion <= QUEEN) {
        pawns &= ~squareBit[to];
        board.hashKey ^= pieceKey(PAWN, colour, to);
        (board.*own.typeCount)[0] -= 1;
        board.*own.pieceCount += 1;
        board.squares[to] = (int8_t)(sign * promotion);
        board.*own.pieces[promotion] |= squareBit[to];
        board.hashKey ^= pieceKey(promotion, colour, to);
        (board.*own.typeCount)[promotion - 1] += 1;
        board.*own.material += (pieceValue[promotion] - pieceValue[PAWN]);
      }
      if (white ? from - to == 16 : to - from == 16)
        (board.*own.epSquare)[ply + 1] = white ? to + 8 : to - 8;
      break;
    }
    case KNIGHT:
    case BISHOP:
    case QUEEN:
      moveBit(board.*own.pieces[piece], from, to);
      board.squares[to] = (int8_t)(sign * piece);
      board.hashKey ^= pieceKey(piece, colour, from) ^ pieceKey(piece, colour, to);
      break;
    case ROOK:
      moveBit(board.*own.pieces[ROOK], from, to);
      board.squares[to] = (int8_t)(sign * ROOK);
      board.hashKey ^= pieceKey(ROOK, colour, from) ^ pieceKey(ROOK, colour, to);
      // A rook leaving its corner loses that side's right.
      if (white) {
        if (from == 63) board.castleFlags |= 1;
        else if (from == 56) board.castleFlags |= 2;
      } else {
        if (from == 7) board.castleFlags |= 4;
        else if (from == 0) board.castleFlags |= 8;
      }
      break;
    case KING: {
      moveBit(board.*own.pieces[KING], from, to);
      board.squares[to] = (int8_t)(sign * KING);
      board.castleFlags |= white ? 3 : 12;
      board.*own.kingSquare = to;
      board.hashKey ^= pieceKey(KING, colour, from) ^ pieceKey(KING, colour, to);
      int rookFrom, rookTo;
      if (castlingRookSquares<white>(from, to, rookFrom, rookTo)) {
        moveOccupancy(rookFrom, rookTo);
        moveBit(board.*own.occupiedBy, rookFrom, rookTo);
        moveBit(board.*own.pieces[ROOK], rookFrom, rookTo);
        board.squares[rookFrom] = 0;
        board.squares[rookTo] = (int8_t)(sign * ROOK);
        board.hashKey ^= pieceKey(ROOK, colour, rookFrom) ^ pieceKey(ROOK, colour, rookTo);
      }
      break;
    }
    default:
      break;
  }

  if (captured != 0) {
    board.halfmoveClock = 0;
    const int otherColour = 1 - colour;
    if (captured == PAWN) {
      (board.*other.typeCount)[0] -= 1;
      (board.*other.typeCount)[5] -= 1;
      board.*other.material -= 100;
      int q = to;
      if (moveEnPassant(m)) {
        q = white ? to + 8 : to - 8;
        board.squares[q] = 0;
        clearOccupancy(q);
        board.*other.occupiedBy &= ~squareBit[q];
      }
      board.hashKey ^= pieceKey(PAWN, otherColour, q);
      board.*other.pieces[PAWN] &= ~squareBit[q];
    } else if (captured >= KNIGHT && captured <= QUEEN) {
      (board.*other.typeCount)[captured - 1] -= 1;
      (board.*other.typeCount)[5] -= 1;
      board.*other.pieceCount -= 1;
      board.*other.material -= pieceValue[captured];
      board.*other.pieces[captured] &= ~squareBit[to];
      board.hashKey ^= pieceKey(captured, otherColour, to);
      // A rook taken on its corner takes that right with it.
      if (captured == ROOK) {
        if (white) {
          if (to == 7) board.castleFlags |= 4;
          else if (to == 0) board.castleFlags |= 8;
        } else {
          if (to == 63) board.castleFlags |= 1;
          else if (to == 56) board.castleFlags |= 2;
        }
      }
    }
  }
  board.emptySquares = ~board.occupied;
  board.gamePly = n + 1;
}

template <bool white>
void unmakeMoveFor(const ScoredMove& sm) {
  constexpr const SideLayout& own = white ? whiteLayout : blackLayout;
  constexpr const SideLayout& other = white ? blackLayout : whiteLayout;
  const int sign = white ? 1 : -1;
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));

  int n = --board.gamePly;
  board.halfmoveClock = board.halfmoveClockHistory[n];
  board.hashKey = board.hashHistory[n];

  moveOccupancy(to, from);
  moveBit(board.*own.occupiedBy, to, from);
  board.squares[to] = 0;

  if (piece >= PAWN && piece <= KING) {
    moveBit(board.*own.pieces[piece], to, from);
    board.squares[from] = (int8_t)(sign * piece);
    if (piece == PAWN && promotion >= KNIGHT && promotion <= QUEEN) {
      board.*own.pieceCount -= 1;
      (board.*own.typeCount)[0] += 1;
      (board.*own.typeCount)[promotion - 1] -= 1;
      board.*own.material -= (pieceValue[promotion] - pieceValue[PAWN]);
      board.*own.pieces[promotion] &= ~squareBit[to];
    } else if (piece == KING) {
      board.*own.kingSquare = from;
      int rookFrom, rookTo;
      if (moveCastle(m) && castlingRookSquares<white>(from, to, rookFrom, rookTo)) {
        moveOccupancy(rookTo, rookFrom);
        moveBit(board.*own.occupiedBy, rookTo, rookFrom);
        moveBit(board.*own.pieces[ROOK], rookTo, rookFrom);
        board.squares[rookTo] = 0;
        board.squares[rookFrom] = (int8_t)(sign * ROOK);
      }
    }
  }

  if (captured == KING) {
    // Only an illegal position lets a king be taken; put it back so that the
    // pair make/unmake still leaves the board as it was.
    setOccupancy(to);
    board.*other.occupiedBy |= squareBit[to];
    board.squares[to] = (int8_t)(-sign * KING);
  } else if (captured >= PAWN && captured <= QUEEN) {
    int q = to;
    if (captured == PAWN && moveEnPassant(m)) q = white ? to + 8 : to - 8;
    (board.*other.typeCount)[captured - 1] += 1;
    (board.*other.typeCount)[5] += 1;
    if (captured != PAWN) board.*other.pieceCount += 1;
    board.*other.material += pieceValue[captured];
    setOccupancy(q);
    board.*other.occupiedBy |= squareBit[q];
    board.*other.pieces[captured] |= squareBit[q];
    board.squares[q] = (int8_t)(-sign * captured);
  }
  board.emptySquares = ~board.occupied;
  board.castleFlags = (int8_t)board.castleHistory[n];
}

}  // namespace

void makeMove(int ply, ScoredMove m, int side) {
  if (side)
    makeMoveFor<true>(ply, m);
  else
    makeMoveFor<false>(ply, m);
}

void unmakeMove(int /*ply*/, ScoredMove m, int side) {
  if (side)
    unmakeMoveFor<true>(m);
  else
    unmakeMoveFor<false>(m);
}
