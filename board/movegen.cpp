#include "board/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"

namespace {

inline void append(MoveList& list, Move m) {
  ScoredMove& entry = list.moves[list.count++];
  entry.move = m;
  entry.score = 0;
}

inline int typeOn(int s) {
  int p = board.squares[s];
  return p < 0 ? -p : p;
}

inline void appendCaptures(MoveList& list, int from, Bitboard targets, int piece) {
  while (targets) {
    int to = bitScan(targets);
    targets &= ~squareBit[to];
    append(list, makeMoveWord(from, to, piece, typeOn(to)));
  }
}

inline void appendQuiet(MoveList& list, int from, Bitboard targets, int piece) {
  while (targets) {
    int to = bitScan(targets);
    targets &= ~squareBit[to];
    append(list, makeMoveWord(from, to, piece));
  }
}

enum SliderKind { KNIGHT_STEPS, ROOK_LINES, BISHOP_LINES, QUEEN_LINES, KING_STEPS };

template <SliderKind kind>
inline Bitboard reachOf(int s) {
  switch (kind) {
    case KNIGHT_STEPS: return knightAttacks[s];
    case ROOK_LINES: return rookAttacksOf(s);
    case BISHOP_LINES: return bishopAttacksOf(s);
    case QUEEN_LINES: return queenAttacksOf(s);
    default: return kingAttacks[s];
  }
}

template <SliderKind kind>
inline void pieceCaptures(MoveList& list, Bitboard men, Bitboard enemies, int piece) {
  while (men) {
    int s = bitScan(men);
    men &= ~squareBit[s];
    appendCaptures(list, s, reachOf<kind>(s) & enemies, piece);
  }
}

template <SliderKind kind>
inline void pieceQuiets(MoveList& list, Bitboard men, int piece) {
  while (men) {
    int s = bitScan(men);
    men &= ~squareBit[s];
    appendQuiet(list, s, reachOf<kind>(s) & board.emptySquares, piece);
  }
}

inline void pawnCapture(MoveList& list, int from, int to, int lastRow) {
  if (rowOf(to) == lastRow) {
    int captured = typeOn(to);
    for (int promotion = QUEEN; promotion >= KNIGHT; promotion--)
      append(list, makeMoveWord(from, to, PAWN, captured, 0, 0, promotion));
  } else if (board.squares[to] == 0) {
    append(list, makeMoveWord(from, to, PAWN, PAWN, 0, 1));
  } else {
    append(list, makeMoveWord(from, to, PAWN, typeOn(to)));
  }
}

}  // namespace

void generateCaptures(int ply, int side, MoveList& list) {
  if (side) {
    Bitboard enemies = board.blackOccupied;
    pieceCaptures<KNIGHT_STEPS>(list, board.whiteKnights, enemies, KNIGHT);
    pieceCaptures<ROOK_LINES>(list, board.whiteRooks, enemies, ROOK);
    pieceCaptures<QUEEN_LINES>(list, board.whiteQueens, enemies, QUEEN);
    pieceCaptures<BISHOP_LINES>(list, board.whiteBishops, enemies, BISHOP);
    Bitboard reachable = enemies;
    if (board.blackEpSquare[ply] != -1) reachable |= squareBit[board.blackEpSquare[ply]];
    Bitboard targets = (((board.whitePawns & ~FILE_A) >> 9) | ((board.whitePawns & ~FILE_H) >> 7)) &
                       reachable;
    while (targets) {
      int t = bitScan(targets);
      targets &= ~squareBit[t];
      if (fileOf(t) != 0 && board.squares[t + 7] == 1) pawnCapture(list, t + 7, t, 0);
      if (fileOf(t) != 7 && board.squares[t + 9] == 1) pawnCapture(list, t + 9, t, 0);
    }
    pieceCaptures<KING_STEPS>(list, board.whiteKing, enemies, KING);
    return;
  }
  Bitboard enemies = board.whiteOccupied;
  pieceCaptures<KNIGHT_STEPS>(list, board.blackKnights, enemies, KNIGHT);
  pieceCaptures<QUEEN_LINES>(list, board.blackQueens, enemies, QUEEN);
  pieceCaptures<ROOK_LINES>(list, board.blackRooks, enemies, ROOK);
  pieceCaptures<BISHOP_LINES>(list, board.blackBishops, enemies, BISHOP);
  Bitboard reachable = enemies;
  if (board.whiteEpSquare[ply] != -1) reachable |= squareBit[board.whiteEpSquare[ply]];
  Bitboard targets =
      (((board.blackPawns & ~FILE_A) << 7) | ((board.blackPawns & ~FILE_H) << 9)) & reachable;
  while (targets) {
    int t = bitScan(targets);
    targets &= ~squareBit[t];
    if (fileOf(t) != 7 && board.squares[t - 7] == -1) pawnCapture(list, t - 7, t, 7);
    if (fileOf(t) != 0 && board.squares[t - 9] == -1) pawnCapture(list, t - 9, t, 7);
  }
  pieceCaptures<KING_STEPS>(list, board.blackKing, enemies, KING);
}

void generateQuietMoves(int /*ply*/, int side, MoveList& list) {
  const int8_t* sq = board.squares;
  if (side) {
    if (!(board.castleFlags & 1) && sq[60] == 6 && sq[63] == 4 && sq[61] == 0 && sq[62] == 0 &&
        !leastValuableAttacker(60, 0) && !leastValuableAttacker(61, 0) &&
        !leastValuableAttacker(62, 0))
      append(list, makeMoveWord(60, 62, KING, 0, 1));
    if (!(board.castleFlags & 2) && sq[57] == 0 && sq[58] == 0 && sq[59] == 0 && sq[60] == 6 &&
        sq[56] == 4 && !leastValuableAttacker(60, 0) && !leastValuableAttacker(59, 0) &&
        !leastValuableAttacker(58, 0))
      append(list, makeMoveWord(60, 58, KING, 0, 1));
    pieceQuiets<KNIGHT_STEPS>(list, board.whiteKnights, KNIGHT);
    pieceQuiets<BISHOP_LINES>(list, board.whiteBishops, BISHOP);
    pieceQuiets<ROOK_LINES>(list, board.whiteRooks, ROOK);
    pieceQuiets<QUEEN_LINES>(list, board.whiteQueens, QUEEN);
    Bitboard single = board.emptySquares & (board.whitePawns >> 8);
    Bitboard twice = board.emptySquares & ((single & board.whitePawnStepRank) >> 8);
    while (twice) {
      int t = bitScan(twice);
      twice &= ~squareBit[t];
      append(list, makeMoveWord(t + 16, t, PAWN));
    }
    while (single) {
      int t = bitScan(single);
      single &= ~squareBit[t];
      if (rowOf(t) == 0) {
        for (int promotion = QUEEN; promotion >= KNIGHT; promotion--)
          append(list, makeMoveWord(t + 8, t, PAWN, 0, 0, 0, promotion));
      } else {
        append(list, makeMoveWord(t + 8, t, PAWN));
      }
    }
    pieceQuiets<KING_STEPS>(list, board.whiteKing, KING);
    return;
  }
  if (!(board.castleFlags & 4) && sq[4] == -6 && sq[7] == -4 && sq[5] == 0 && sq[6] == 0 &&
      !leastValuableAttacker(4, 1) && !leastValuableAttacker(5, 1) && !leastValuableAttacker(6, 1))
    append(list, makeMoveWord(4, 6, KING, 0, 1));
  if (!(board.castleFlags & 8) && sq[4] == -6 && sq[0] == -4 && sq[1] == 0 && sq[2] == 0 &&
      sq[3] == 0 && !leastValuableAttacker(4, 1) && !leastValuableAttacker(3, 1) &&
      !leastValuableAttacker(2, 1))
    append(list, makeMoveWord(4, 2, KING, 0, 1));
  pieceQuiets<KNIGHT_STEPS>(list, board.blackKnights, KNIGHT);
  pieceQuiets<BISHOP_LINES>(list, board.blackBishops, BISHOP);
  pieceQuiets<ROOK_LINES>(list, board.blackRooks, ROOK);
  pieceQuiets<QUEEN_LINES>(list, board.blackQueens, QUEEN);
  Bitboard single = board.emptySquares & (board.blackPawns << 8);
  Bitboard twice = board.emptySquares & ((single & board.blackPawnStepRank) << 8);
  while (twice) {
    int t = bitScan(twice);
    twice &= ~squareBit[t];
    append(list, makeMoveWord(t - 16, t, PAWN));
  }
  while (single) {
    int t = bitScan(single);
    single &= ~squareBit[t];
    if (rowOf(t) == 7) {
      for (int promotion = QUEEN; promotion >= KNIGHT; promotion--)
        append(list, makeMoveWord(t - 8, t, PAWN, 0, 0, 0, promotion));
    } else {
      append(list, makeMoveWord(t - 8, t, PAWN));
    }
  }
  pieceQuiets<KING_STEPS>(list, board.blackKing, KING);
}

void removeIllegalMoves(MoveList& list, int ply, int side) {
  if (list.count == 0) return;
  int kept = 0;
  for (list.current = 0; list.current < list.count; list.current++) {
    ScoredMove m = list.moves[list.current];
    makeMove(ply, m, side);
    int attacked = inCheck(side);
    unmakeMove(ply, m, side);
    if (attacked == 0) list.moves[kept++] = m;
  }
  list.count = kept;
}
