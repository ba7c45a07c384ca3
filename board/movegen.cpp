/*
 * Turns the bitboards of a Position into move words. Captures and quiet moves are generated
 * separately, piece type by piece type, and may leave the own king attacked; the filter then plays
 * each move, tests for check and takes it back. The two generators append at list.count, so a
 * caller using them directly must set it first, while generateLegalMoves clears the list and runs
 * all three steps. Castling is the exception, as its attacked squares are tested during
 * generation.
 */
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"

namespace {

// count is both the length and the next free slot; the list must still have room.
inline void append(MoveList& list, Move m) {
  ScoredMove& entry = list.moves[list.count++];
  entry.move = m;
  entry.score = 0;
}

inline int typeOn(const Position& pos, int s) {
  int p = pos.squares[s];
  return p < 0 ? -p : p;
}

// Each target must hold an enemy man, since the captured type is read from the board.
inline void appendCaptures(const Position& pos, MoveList& list, int from, Bitboard targets, int piece) {
  while (targets) {
    int to = bitScan(targets);
    targets &= ~squareBit[to];
    append(list, makeMoveWord(from, to, piece, typeOn(pos, to)));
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

// kind is a template argument, so the switch is on a constant. The result can include squares held
// by either side; callers mask it.
template <SliderKind kind>
inline Bitboard reachOf(const Position& pos, int s) {
  switch (kind) {
    case KNIGHT_STEPS: return knightAttacks[s];
    case ROOK_LINES: return rookAttacksOf(pos, s);
    case BISHOP_LINES: return bishopAttacksOf(pos, s);
    case QUEEN_LINES: return queenAttacksOf(pos, s);
    default: return kingAttacks[s];
  }
}

template <SliderKind kind>
inline void pieceCaptures(const Position& pos, MoveList& list, Bitboard men, Bitboard enemies, int piece) {
  while (men) {
    int s = bitScan(men);
    men &= ~squareBit[s];
    appendCaptures(pos, list, s, reachOf<kind>(pos, s) & enemies, piece);
  }
}

template <SliderKind kind>
inline void pieceQuiets(const Position& pos, MoveList& list, Bitboard men, int piece) {
  while (men) {
    int s = bitScan(men);
    men &= ~squareBit[s];
    // emptySquares must match the current occupancy, which is why making and unmaking a move both
    // end by refreshing it.
    appendQuiet(list, s, reachOf<kind>(pos, s) & pos.emptySquares, piece);
  }
}

// lastRow is the mover's promotion row: 0 for White, 7 for Black. Reaching it yields four moves,
// queen first.
inline void pawnCapture(const Position& pos, MoveList& list, int from, int to, int lastRow) {
  if (rowOf(to) == lastRow) {
    int captured = typeOn(pos, to);
    // An empty target can only be the en-passant square, because the caller offers no other empty
    // ones. The victim is then a pawn standing elsewhere, so its type is given outright instead of
    // read from the target.
    for (int promotion = QUEEN; promotion >= KNIGHT; promotion--)
      append(list, makeMoveWord(from, to, PAWN, captured, 0, 0, promotion));
  } else if (pos.squares[to] == 0) {
    append(list, makeMoveWord(from, to, PAWN, PAWN, 0, 1));
  } else {
    append(list, makeMoveWord(from, to, PAWN, typeOn(pos, to)));
  }
}

}  // namespace

void generateCaptures(const Position& pos, int ply, int side, MoveList& list) {
  if (side) {
    Bitboard enemies = pos.blackOccupied;
    pieceCaptures<KNIGHT_STEPS>(pos, list, pos.whiteKnights, enemies, KNIGHT);
    pieceCaptures<ROOK_LINES>(pos, list, pos.whiteRooks, enemies, ROOK);
    pieceCaptures<QUEEN_LINES>(pos, list, pos.whiteQueens, enemies, QUEEN);
    pieceCaptures<BISHOP_LINES>(pos, list, pos.whiteBishops, enemies, BISHOP);
    Bitboard reachable = enemies;
    // The opponent's slot for this ply was written by the move that led here. The -1 test keeps it
    // from being used as an index.
    if (pos.blackEpSquare[ply] != -1) reachable |= squareBit[pos.blackEpSquare[ply]];
    // A white pawn on 36 attacks 27 and 29, hence the shifts by 9 and 7. Masking out the edge file
    // first stops a pawn on file a or h from wrapping round to the far side of the board.
    Bitboard targets = (((pos.whitePawns & ~FILE_A) >> 9) | ((pos.whitePawns & ~FILE_H) >> 7)) &
                       reachable;
    while (targets) {
      int t = bitScan(targets);
      targets &= ~squareBit[t];
      // Works back from the target to the pawns that can reach it: for 29, the squares 36 and 38.
      // The file tests stop this from wrapping round the edge, and two pawns hitting one target
      // give two moves.
      if (fileOf(t) != 0 && pos.squares[t + 7] == 1) pawnCapture(pos, list, t + 7, t, 0);
      if (fileOf(t) != 7 && pos.squares[t + 9] == 1) pawnCapture(pos, list, t + 9, t, 0);
    }
    pieceCaptures<KING_STEPS>(pos, list, pos.whiteKing, enemies, KING);
    return;
  }
  Bitboard enemies = pos.whiteOccupied;
  pieceCaptures<KNIGHT_STEPS>(pos, list, pos.blackKnights, enemies, KNIGHT);
  pieceCaptures<QUEEN_LINES>(pos, list, pos.blackQueens, enemies, QUEEN);
  pieceCaptures<ROOK_LINES>(pos, list, pos.blackRooks, enemies, ROOK);
  pieceCaptures<BISHOP_LINES>(pos, list, pos.blackBishops, enemies, BISHOP);
  Bitboard reachable = enemies;
  if (pos.whiteEpSquare[ply] != -1) reachable |= squareBit[pos.whiteEpSquare[ply]];
  // Mirror of the white case: a black pawn on 27 attacks 34 and 36.
  Bitboard targets =
      (((pos.blackPawns & ~FILE_A) << 7) | ((pos.blackPawns & ~FILE_H) << 9)) & reachable;
  while (targets) {
    int t = bitScan(targets);
    targets &= ~squareBit[t];
    if (fileOf(t) != 7 && pos.squares[t - 7] == -1) pawnCapture(pos, list, t - 7, t, 7);
    if (fileOf(t) != 0 && pos.squares[t - 9] == -1) pawnCapture(pos, list, t - 9, t, 7);
  }
  pieceCaptures<KING_STEPS>(pos, list, pos.blackKing, enemies, KING);
}

void generateQuietMoves(const Position& pos, int /*ply*/, int side, MoveList& list) {
  const int8_t* sq = pos.squares;
  if (side) {
    // A clear flag bit means the right still stands, but the king and rook are checked on the
    // board too. The king's start, crossing and landing squares must all be free from attack.
    if (!(pos.castleFlags & 1) && sq[60] == 6 && sq[63] == 4 && sq[61] == 0 && sq[62] == 0 &&
        !leastValuableAttacker(pos, 60, 0) && !leastValuableAttacker(pos, 61, 0) &&
        !leastValuableAttacker(pos, 62, 0))
      append(list, makeMoveWord(60, 62, KING, 0, 1));
    // Square 57 must be empty for the rook to pass, but it may be attacked, since the king never
    // crosses it.
    if (!(pos.castleFlags & 2) && sq[57] == 0 && sq[58] == 0 && sq[59] == 0 && sq[60] == 6 &&
        sq[56] == 4 && !leastValuableAttacker(pos, 60, 0) && !leastValuableAttacker(pos, 59, 0) &&
        !leastValuableAttacker(pos, 58, 0))
      append(list, makeMoveWord(60, 58, KING, 0, 1));
    pieceQuiets<KNIGHT_STEPS>(pos, list, pos.whiteKnights, KNIGHT);
    pieceQuiets<BISHOP_LINES>(pos, list, pos.whiteBishops, BISHOP);
    pieceQuiets<ROOK_LINES>(pos, list, pos.whiteRooks, ROOK);
    pieceQuiets<QUEEN_LINES>(pos, list, pos.whiteQueens, QUEEN);
    Bitboard single = pos.emptySquares & (pos.whitePawns >> 8);
    // Built from the single steps that found an empty square, so a jump needs both squares free. A
    // pawn on 52 reaches 44, then 36, and the move's origin is recovered as 36 + 16.
    Bitboard twice = pos.emptySquares & ((single & pos.whitePawnStepRank) >> 8);
    while (twice) {
      int t = bitScan(twice);
      twice &= ~squareBit[t];
      append(list, makeMoveWord(t + 16, t, PAWN));
    }
    while (single) {
      int t = bitScan(single);
      single &= ~squareBit[t];
      // A step onto the last row becomes four promotions and no plain move.
      if (rowOf(t) == 0) {
        for (int promotion = QUEEN; promotion >= KNIGHT; promotion--)
          append(list, makeMoveWord(t + 8, t, PAWN, 0, 0, 0, promotion));
      } else {
        append(list, makeMoveWord(t + 8, t, PAWN));
      }
    }
    pieceQuiets<KING_STEPS>(pos, list, pos.whiteKing, KING);
    return;
  }
  if (!(pos.castleFlags & 4) && sq[4] == -6 && sq[7] == -4 && sq[5] == 0 && sq[6] == 0 &&
      !leastValuableAttacker(pos, 4, 1) && !leastValuableAttacker(pos, 5, 1) && !leastValuableAttacker(pos, 6, 1))
    append(list, makeMoveWord(4, 6, KING, 0, 1));
  if (!(pos.castleFlags & 8) && sq[4] == -6 && sq[0] == -4 && sq[1] == 0 && sq[2] == 0 &&
      sq[3] == 0 && !leastValuableAttacker(pos, 4, 1) && !leastValuableAttacker(pos, 3, 1) &&
      !leastValuableAttacker(pos, 2, 1))
    append(list, makeMoveWord(4, 2, KING, 0, 1));
  pieceQuiets<KNIGHT_STEPS>(pos, list, pos.blackKnights, KNIGHT);
  pieceQuiets<BISHOP_LINES>(pos, list, pos.blackBishops, BISHOP);
  pieceQuiets<ROOK_LINES>(pos, list, pos.blackRooks, ROOK);
  pieceQuiets<QUEEN_LINES>(pos, list, pos.blackQueens, QUEEN);
  Bitboard single = pos.emptySquares & (pos.blackPawns << 8);
  Bitboard twice = pos.emptySquares & ((single & pos.blackPawnStepRank) << 8);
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
  pieceQuiets<KING_STEPS>(pos, list, pos.blackKing, KING);
}

// Each move is played on pos itself and taken back before the next, so pos ends as it began apart
// from the history entries and the side's en-passant slot at ply + 1.
void removeIllegalMoves(Position& pos, MoveList& list, int ply, int side) {
  if (list.count == 0) return;
  int kept = 0;
  // list.current serves as the loop index and ends at the count from before the filtering; a
  // caller walking the list afterwards has to reset it.
  for (list.current = 0; list.current < list.count; list.current++) {
    ScoredMove m = list.moves[list.current];
    makeMove(pos, ply, m, side);
    int attacked = inCheck(pos, side);
    unmakeMove(pos, ply, m, side);
    // kept never runs ahead of current, so no unread move is overwritten. If the second of four
    // moves is illegal, the third moves into slot 1 and the fourth into slot 2.
    if (attacked == 0) list.moves[kept++] = m;
  }
  list.count = kept;
}

void generateLegalMoves(Position& pos, int ply, int side, MoveList& list) {
  list.count = 0;
  list.current = 0;
  generateCaptures(pos, ply, side, list);
  generateQuietMoves(pos, ply, side, list);
  removeIllegalMoves(pos, list, ply, side);
}
