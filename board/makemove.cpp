#include "board/makemove.h"

#include "board/zobrist.h"

namespace {

const int promotionGain[6] = {0, 0, 220, 230, 400, 800};
const int captureMaterial[6] = {0, 100, 320, 330, 500, 900};

// The per-type bitboards and counters of one colour, so that one body of
// code serves both sides without testing the colour at every step.
struct SideFields {
  Bitboard* pieces[7];
  Bitboard* occupiedBy;
  uint8_t* typeCount;
  int32_t* pieceCount;
  int32_t* material;
  int32_t* kingSquare;
};

SideFields whiteFields() {
  return {{nullptr, &board.whitePawns, &board.whiteKnights, &board.whiteBishops, &board.whiteRooks,
           &board.whiteQueens, &board.whiteKing},
          &board.whiteOccupied, board.whiteTypeCount, &board.whitePieceCount,
          &board.whiteMaterial, &board.whiteKingSquare};
}

SideFields blackFields() {
  return {{nullptr, &board.blackPawns, &board.blackKnights, &board.blackBishops, &board.blackRooks,
           &board.blackQueens, &board.blackKing},
          &board.blackOccupied, board.blackTypeCount, &board.blackPieceCount,
          &board.blackMaterial, &board.blackKingSquare};
}

inline void setOccupancy(int s) {
  board.occupied |= squareBit[s];
  board.occupiedRot90 |= rot90Bit[s];
  board.occupiedRotA1H8 |= rotA1H8Bit[s];
  board.occupiedRotA8H1 |= rotA8H1Bit[s];
}

inline void clearOccupancy(int s) {
  board.occupied &= ~squareBit[s];
  board.occupiedRot90 &= ~rot90Bit[s];
  board.occupiedRotA1H8 &= ~rotA1H8Bit[s];
  board.occupiedRotA8H1 &= ~rotA8H1Bit[s];
}

// The rook's part of a castling move, squares by the king's destination.
inline bool castlingRookSquares(int kingFrom, int kingTo, int& rookFrom, int& rookTo) {
  if (kingFrom == 60 && kingTo == 62) { rookFrom = 63; rookTo = 61; return true; }
  if (kingFrom == 60 && kingTo == 58) { rookFrom = 56; rookTo = 59; return true; }
  if (kingFrom == 4 && kingTo == 6) { rookFrom = 7; rookTo = 5; return true; }
  if (kingFrom == 4 && kingTo == 2) { rookFrom = 0; rookTo = 3; return true; }
  return false;
}

inline void moveRook(const SideFields& own, int colour, int rookFrom, int rookTo, int sign) {
  clearOccupancy(rookFrom);
  setOccupancy(rookTo);
  *own.occupiedBy = (*own.occupiedBy & ~squareBit[rookFrom]) | squareBit[rookTo];
  *own.pieces[ROOK] = (*own.pieces[ROOK] & ~squareBit[rookFrom]) | squareBit[rookTo];
  board.squares[rookFrom] = 0;
  board.squares[rookTo] = (int8_t)(sign * ROOK);
  board.hashKey ^= pieceKey(ROOK, colour, rookFrom) ^ pieceKey(ROOK, colour, rookTo);
}

}  // namespace

void makeMove(int ply, ScoredMove sm, int side) {
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));
  int colour = side ? 0 : 1;  // key colour of the mover
  int sign = side ? 1 : -1;
  SideFields own = side ? whiteFields() : blackFields();
  SideFields other = side ? blackFields() : whiteFields();

  int n = board.gamePly;
  board.halfmoveClockHistory[n] = board.halfmoveClock;
  board.halfmoveClock += 1;
  board.hashHistory[n] = board.hashKey;
  board.castleHistory[n] = board.castleFlags;
  board.moveHistory[n] = sm;

  clearOccupancy(from);
  setOccupancy(to);
  *own.occupiedBy = (*own.occupiedBy & ~squareBit[from]) | squareBit[to];
  *other.occupiedBy &= ~squareBit[to];
  if (side)
    board.whiteEpSquare[ply + 1] = -1;
  else
    board.blackEpSquare[ply + 1] = -1;
  board.squares[from] = 0;

  switch (piece) {
    case PAWN:
      board.halfmoveClock = 0;
      *own.pieces[PAWN] = (*own.pieces[PAWN] & ~squareBit[from]) | squareBit[to];
      board.squares[to] = (int8_t)sign;
      board.hashKey ^= pieceKey(PAWN, colour, from) ^ pieceKey(PAWN, colour, to);
      if (promotion >= KNIGHT && promotion <= QUEEN) {
        *own.pieces[PAWN] &= ~squareBit[to];
        board.hashKey ^= pieceKey(PAWN, colour, to);
        own.typeCount[0] -= 1;
        *own.pieceCount += 1;
        board.squares[to] = (int8_t)(sign * promotion);
        *own.pieces[promotion] |= squareBit[to];
        board.hashKey ^= pieceKey(promotion, colour, to);
        own.typeCount[promotion - 1] += 1;
        *own.material += promotionGain[promotion];
      }
      break;
    case KNIGHT:
    case BISHOP:
    case ROOK:
    case QUEEN:
      *own.pieces[piece] = (*own.pieces[piece] & ~squareBit[from]) | squareBit[to];
      board.squares[to] = (int8_t)(sign * piece);
      board.hashKey ^= pieceKey(piece, colour, from) ^ pieceKey(piece, colour, to);
      if (piece == ROOK) {
        if (side) {
          if (from == 63) board.castleFlags |= 1;
          else if (from == 56) board.castleFlags |= 2;
        } else {
          if (from == 7) board.castleFlags |= 4;
          else if (from == 0) board.castleFlags |= 8;
        }
      }
      break;
    case KING: {
      *own.pieces[KING] = (*own.pieces[KING] & ~squareBit[from]) | squareBit[to];
      board.squares[to] = (int8_t)(sign * KING);
      board.castleFlags |= side ? 3 : 12;
      *own.kingSquare = to;
      board.hashKey ^= pieceKey(KING, colour, from) ^ pieceKey(KING, colour, to);
      int rookFrom, rookTo;
      if (castlingRookSquares(from, to, rookFrom, rookTo) && (side ? from == 60 : from == 4))
        moveRook(own, colour, rookFrom, rookTo, sign);
      break;
    }
    default:
      break;
  }

  if (captured != 0) {
    board.halfmoveClock = 0;
    int otherColour = 1 - colour;
    if (captured == PAWN) {
      other.typeCount[0] -= 1;
      other.typeCount[5] -= 1;
      *other.material -= 100;
      if (moveEnPassant(m)) {
        int q = side ? to + 8 : to - 8;
        board.squares[q] = 0;
        clearOccupancy(q);
        *other.occupiedBy &= ~squareBit[q];
        board.hashKey ^= pieceKey(PAWN, otherColour, q);
        *other.pieces[PAWN] &= ~squareBit[q];
      } else {
        board.hashKey ^= pieceKey(PAWN, otherColour, to);
        *other.pieces[PAWN] &= ~squareBit[to];
      }
    } else if (captured >= KNIGHT && captured <= QUEEN) {
      other.typeCount[captured - 1] -= 1;
      other.typeCount[5] -= 1;
      *other.pieceCount -= 1;
      *other.material -= captureMaterial[captured];
      *other.pieces[captured] &= ~squareBit[to];
      board.hashKey ^= pieceKey(captured, otherColour, to);
      if (captured == ROOK) {
        if (side) {
          if (to == 7) board.castleFlags |= 4;
          else if (to == 0) board.castleFlags |= 8;
        } else {
          if (to == 63) board.castleFlags |= 1;
          else if (to == 56) board.castleFlags |= 2;
        }
      }
    }
  }

  if (piece == PAWN) {
    if (side && from - to == 16) board.whiteEpSquare[ply + 1] = to + 8;
    if (!side && to - from == 16) board.blackEpSquare[ply + 1] = to - 8;
  }
  board.emptySquares = ~board.occupied;
  board.gamePly += 1;
}

void unmakeMove(int /*ply*/, ScoredMove sm, int side) {
  Move m = sm.move;
  int from = moveFrom(m), to = moveTo(m);
  int piece = signed4(movePiece(m));
  int captured = signed4(moveCaptured(m));
  int promotion = signed4(movePromotion(m));
  int sign = side ? 1 : -1;
  SideFields own = side ? whiteFields() : blackFields();
  SideFields other = side ? blackFields() : whiteFields();

  board.gamePly -= 1;
  int n = board.gamePly;
  board.halfmoveClock = board.halfmoveClockHistory[n];
  board.hashKey = board.hashHistory[n];

  setOccupancy(from);
  clearOccupancy(to);
  *own.occupiedBy = (*own.occupiedBy | squareBit[from]) & ~squareBit[to];
  board.squares[to] = 0;

  if (piece >= PAWN && piece <= KING) {
    *own.pieces[piece] = (*own.pieces[piece] | squareBit[from]) & ~squareBit[to];
    board.squares[from] = (int8_t)(sign * piece);
  }
  if (piece == PAWN && promotion >= KNIGHT && promotion <= QUEEN) {
    *own.pieceCount -= 1;
    own.typeCount[0] += 1;
    own.typeCount[promotion - 1] -= 1;
    *own.material -= promotionGain[promotion];
    *own.pieces[promotion] &= ~squareBit[to];
  }
  if (piece == KING) {
    *own.kingSquare = from;
    int rookFrom, rookTo;
    if (moveCastle(m) && castlingRookSquares(from, to, rookFrom, rookTo)) {
      clearOccupancy(rookTo);
      setOccupancy(rookFrom);
      *own.occupiedBy = (*own.occupiedBy & ~squareBit[rookTo]) | squareBit[rookFrom];
      *own.pieces[ROOK] = (*own.pieces[ROOK] & ~squareBit[rookTo]) | squareBit[rookFrom];
      board.squares[rookTo] = 0;
      board.squares[rookFrom] = (int8_t)(sign * ROOK);
    }
  }

  if (captured == KING) {
    // Only an illegal position lets a king be taken; put it back so that the
    // pair make/unmake still leaves the board as it was.
    setOccupancy(to);
    *other.occupiedBy |= squareBit[to];
    board.squares[to] = (int8_t)(-sign * KING);
  } else if (captured >= PAWN && captured <= QUEEN) {
    int q = to;
    if (captured == PAWN && moveEnPassant(m)) q = side ? to + 8 : to - 8;
    other.typeCount[captured - 1] += 1;
    other.typeCount[5] += 1;
    if (captured != PAWN) *other.pieceCount += 1;
    *other.material += captureMaterial[captured];
    setOccupancy(q);
    *other.occupiedBy |= squareBit[q];
    *other.pieces[captured] |= squareBit[q];
    board.squares[q] = (int8_t)(-sign * captured);
  }
  board.emptySquares = ~board.occupied;
  board.castleFlags = (int8_t)board.castleHistory[n];
}
