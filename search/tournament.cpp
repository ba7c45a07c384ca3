#include "search/tournament.h"

#include <cmath>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "search/fullkey.h"
#include "search/timeman.h"

namespace {

const int NO_EVAL = -TOURNAMENT_INFINITE;
// The deepest node: makeMove at a ply writes the next ply's en-passant slot.
const int DEEPEST_PLY = MAX_PLY - 2;
const int POLL_INTERVAL = 1024;
const int HISTORY_LIMIT = 16384;

// Ordering classes, highest first.
const int32_t ORDER_TABLE_MOVE = 1 << 30;
const int32_t ORDER_GOOD_CAPTURE = 1 << 28;
const int32_t ORDER_KILLER = (1 << 27) + 2;
const int32_t ORDER_COUNTER = 1 << 27;
const int32_t ORDER_BAD_CAPTURE = -(1 << 28);

typedef TournamentSearch Search;

inline int plyFromRoot(int ply) { return ply - 1; }

inline int evaluateFor(Search& s, int side) {
  int e = evaluate(s.pos, s.pawnCache);
  return side ? e : -e;
}

// The same slot on every build: the searches must not depend on the word size.
inline uint32_t correctionSlot(const Position& pos) {
  uint64_t h = pos.whitePawns * 0x9E3779B97F4A7C15ULL ^ pos.blackPawns * 0xC2B2AE3D27D4EB4FULL;
  return (uint32_t)(h >> (64 - TOURNAMENT_CORRECTION_BITS));
}

const int CORRECTION_GRAIN = 256;
const int CORRECTION_LIMIT = 100 * CORRECTION_GRAIN;

inline int correctionAt(const Search& s, int side, uint32_t slot) {
  return s.correction[side][slot] / CORRECTION_GRAIN;
}

// A search's result moves the structure's correction towards what it found,
// the more the deeper it was.
inline void learnCorrection(int32_t& c, int depth, int found, int rawEval) {
  int diff = found - rawEval;
  if (diff > 400) diff = 400;
  if (diff < -400) diff = -400;
  int weight = depth < 15 ? depth + 1 : 16;
  c = (c * (256 - weight) + diff * CORRECTION_GRAIN * weight) / 256;
  if (c > CORRECTION_LIMIT) c = CORRECTION_LIMIT;
  if (c < -CORRECTION_LIMIT) c = -CORRECTION_LIMIT;
}

inline bool isCapture(Move m) { return moveCaptured(m) != 0; }
inline bool isQueenPromotion(Move m) { return movePromotion(m) == QUEEN; }
inline bool isTactical(Move m) { return isCapture(m) || movePromotion(m) != 0; }

// Pieces besides pawns and king: null move is unsafe without them (zugzwang).
inline bool hasPieces(const Position& pos, int side) {
  return side ? pos.whiteTypeCount[5] > pos.whiteTypeCount[0] : pos.blackTypeCount[5] > pos.blackTypeCount[0];
}

// Side has a pawn one step from promoting.
inline bool mayPromote(const Position& pos, int side) {
  return (side ? pos.whitePawns & 0xFF00ULL : pos.blackPawns & 0x00FF000000000000ULL) != 0;
}

// The exchange on the move's square, for side making it.
inline int exchangeOf(const Position& pos, Move m, int side) {
  if (moveEnPassant(m)) return 0;
  int gain = staticExchange(pos, moveFrom(m), moveTo(m), side);
  if (movePromotion(m)) gain += pieceValue[movePromotion(m)] - pieceValue[PAWN];
  return gain;
}

// The castling right a rook on its corner stands for.
inline int cornerRight(int square) {
  return square == 63 ? 1 : square == 56 ? 2 : square == 7 ? 4 : square == 0 ? 8 : 0;
}

// The child's table key as makeMove and fullKey will leave it, known before
// the move is made: its bucket is fetched while the move is still looked at.
// Only the fetch uses it, so a rare odd case (a rook leaving the other
// side's corner) may be off.
inline uint64_t keyAfter(const Position& pos, Move m, int side) {
  int from = moveFrom(m), to = moveTo(m), piece = movePiece(m), captured = moveCaptured(m);
  int promotion = movePromotion(m);
  int colour = side ? 0 : 1;
  uint64_t key = pos.hashKey ^ pieceKey(piece, colour, from) ^ pieceKey(promotion ? promotion : piece, colour, to);
  int flags = pos.castleFlags;
  if (captured) {
    int at = moveEnPassant(m) ? (side ? to + 8 : to - 8) : to;
    key ^= pieceKey(captured, 1 - colour, at);
    if (captured == ROOK) flags |= cornerRight(to);
  }
  if (piece == KING) {
    flags |= side ? 3 : 12;
    if (from == (side ? 60 : 4) && (to == from + 2 || to == from - 2)) {
      int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? from + 1 : from - 1;
      key ^= pieceKey(ROOK, colour, rookFrom) ^ pieceKey(ROOK, colour, rookTo);
    }
  } else if (piece == ROOK) {
    flags |= cornerRight(from);
  } else if (piece == PAWN && (from - to == 16 || to - from == 16)) {
    key ^= fullKeyParts.enPassantFile[to & 7];
  }
  key ^= fullKeyParts.castling[flags & 15];
  if (!side) key ^= fullKeyParts.whiteToMove;
  return key;
}

// -------------------------------------------------------------- limits

void checkLimits(Search& s) {
  if (s.hooks.pollInput(s)) {
    s.stopped = true;
    return;
  }
  if (s.limits.timed && !s.limits.infinite && s.limits.clock() - s.limits.startTime >= s.limits.hard)
    s.stopped = true;
}

// Depth 1 is searched to its end only for a held rating; else the limit holds
// once the first root move is scored, so that a small limit is kept too.
bool nodeLimitApplies(const Search& s) {
  if (s.iterationDepth > 1) return true;
  return !s.limits.nodeLimitAfterFirstDepth && s.lineCount == 0 && s.pendingScore > -TOURNAMENT_INFINITE;
}

// At every node: the node limit to the node, the clock and input every so often.
inline bool mustStop(Search& s) {
  if (s.stopped) return true;
  s.nodes++;
  if (s.limits.nodeLimit > 0 && s.nodes >= s.limits.nodeLimit && nodeLimitApplies(s)) {
    s.stopped = true;
    return true;
  }
  if ((s.nodes & (POLL_INTERVAL - 1)) == 0) checkLimits(s);
  return s.stopped;
}

// -------------------------------------------------------------- draws

bool insufficientMaterial(const Position& pos) {
  if (pos.whiteTypeCount[0] || pos.blackTypeCount[0]) return false;
  // A bare king, or a single minor piece, on each side.
  return pos.whiteMaterial <= pieceValue[BISHOP] && pos.blackMaterial <= pieceValue[BISHOP];
}

inline bool isMateScore(int score) { return score >= TOURNAMENT_MATE_FOUND || score <= -TOURNAMENT_MATE_FOUND; }

// Whether side has a legal move at ply (the list at ply is used for it).
bool hasLegalMove(Search& s, int ply, int side) {
  generateLegalMoves(s.pos, ply, side, s.lists[ply]);
  return s.lists[ply].count > 0;
}

// The table's entry for the node at ply. A mate it keeps may have been found
// where the fifty-move clock stood lower: one that cannot be given before the
// clock passes 100 from here is no mate here, and its score is left unused
// (its move and static score are still good).
TableHit probeTable(const Search& s, uint64_t key, int ply) {
  TableHit hit = probeTournamentTable(*s.table, key, plyFromRoot(ply));
  if (hit.found && isMateScore(hit.score)) {
    int pliesToMate = TOURNAMENT_MATE - (hit.score > 0 ? hit.score : -hit.score) - plyFromRoot(ply);
    if (s.pos.halfmoveClock + pliesToMate > 100) hit.bound = TableNone;
  }
  return hit;
}

// The table's move for side at ply, when it is legal there; else null.
const ScoredMove* legalTableMove(Search& s, int ply, int side) {
  TableHit hit = probeTable(s, fullKey(s.pos, ply, side), ply);
  if (!hit.found || !hit.move) return nullptr;
  generateLegalMoves(s.pos, ply, side, s.lists[ply]);
  return findSameMove(s.lists[ply], hit.move);
}

// The fifty-move rule and too little material to mate by force draw,
// unless the side to move is mated: the mate comes first.
bool ruledDraw(Search& s, int ply, int side, bool checked) {
  if (s.pos.halfmoveClock < 100 && !insufficientMaterial(s.pos)) return false;
  return !checked || hasLegalMove(s, ply, side);
}

// The position at ply repeats: once inside the tree, or twice in the game before it.
bool isRepetition(const Search& s, int ply) {
  int window = s.pos.halfmoveClock < s.stack[ply].pliesFromNull ? s.pos.halfmoveClock : s.stack[ply].pliesFromNull;
  uint64_t key = s.stack[ply].key;
  int earlier = 0;
  for (int distance = 4; distance <= window; distance += 2) {
    int at = ply - distance;
    if (at >= 1) {
      if (s.stack[at].key == key) return true;
      continue;
    }
    int index = s.rootGamePly + at - 1;
    if (index < 0) break;
    if (s.gameKeys[index] == key && ++earlier == 2) return true;
  }
  return false;
}

// -------------------------------------------------------------- ordering

// By the move's squares as its word holds them: its low twelve bits.
inline int squaresOf(Move m) { return m & 4095; }

inline int32_t& historyOf(Search& s, int side, Move m) { return s.history[side][squaresOf(m)]; }

// The history (32 bits) and the reply and follow-up records (16 bits) learn alike.
template <typename Entry>
inline void nudgeHistory(Entry& entry, int bonus) {
  entry = (Entry)(entry + bonus - entry * (bonus < 0 ? -bonus : bonus) / HISTORY_LIMIT);
}

// The rows of the reply and follow-up records for the moves at ply (null
// when the move before was a null move or lies before the root).
struct ContinuationRows {
  int16_t (*reply)[64];
  int16_t (*followUp)[64];
};

inline ContinuationRows continuationRowsOf(Search& s, int ply, int side) {
  ContinuationRows rows = {nullptr, nullptr};
  Move previous = ply >= 2 ? s.stack[ply - 1].move : 0;
  if (previous) rows.reply = s.replyHistory[side][movePiece(previous) & 7][moveTo(previous)];
  Move own = ply >= 3 ? s.stack[ply - 2].move : 0;
  if (own) rows.followUp = s.followUpHistory[side][movePiece(own) & 7][moveTo(own)];
  return rows;
}

inline int quietScoreOf(Search& s, const ContinuationRows& rows, int side, Move m) {
  int score = historyOf(s, side, m);
  if (rows.reply) score += rows.reply[movePiece(m) & 7][moveTo(m)];
  if (rows.followUp) score += rows.followUp[movePiece(m) & 7][moveTo(m)];
  return score;
}

inline void nudgeQuiet(Search& s, const ContinuationRows& rows, int side, Move m, int bonus) {
  nudgeHistory(historyOf(s, side, m), bonus);
  if (rows.reply) nudgeHistory(rows.reply[movePiece(m) & 7][moveTo(m)], bonus);
  if (rows.followUp) nudgeHistory(rows.followUp[movePiece(m) & 7][moveTo(m)], bonus);
}

inline Move counterOf(const Search& s, int ply) {
  Move previous = s.stack[ply - 1].move;
  if (ply <= 1 || !previous) return 0;
  return s.counterMoves[movePiece(previous)][moveTo(previous)];
}

inline int victimOf(Move m) { return pieceValue[moveCaptured(m)] + (movePromotion(m) ? pieceValue[movePromotion(m)] : 0); }

// A capture of a man worth less than the mover: only its exchange tells a
// good one from a bad one.
inline bool exchangeDecides(Move m) { return victimOf(m) < pieceValue[movePiece(m)]; }

// Scores the moves of the list from first on.
void scoreMoves(Search& s, MoveList& list, int ply, int side, Move tableMove, int first = 0) {
  // Read once: the scores written below cannot change them, which the
  // compiler cannot tell.
  const Move counter = counterOf(s, ply);
  const Move killer = s.stack[ply].killers[0], secondKiller = s.stack[ply].killers[1];
  const ContinuationRows rows = continuationRowsOf(s, ply, side);
  ScoredMove* moves = list.moves;
  const int count = list.count;
  for (int i = first; i < count; i++) {
    Move m = moves[i].move;
    int32_t score;
    if (m == tableMove) {
      score = ORDER_TABLE_MOVE;
    } else if (isTactical(m)) {
      int victim = victimOf(m);
      int mover = movePiece(m);
      // A capture whose exchange decides is counted good until pickNext
      // would pick it; most nodes are cut before their exchanges are needed.
      if (movePromotion(m) && !isQueenPromotion(m))
        score = ORDER_BAD_CAPTURE - 1000 + victim;
      else
        score = ORDER_GOOD_CAPTURE + victim * 8 - mover;
    } else if (m == killer) {
      score = ORDER_KILLER;
    } else if (m == secondKiller) {
      score = ORDER_KILLER - 1;
    } else if (m == counter) {
      score = ORDER_COUNTER;
    } else {
      score = quietScoreOf(s, rows, side, m);
    }
    moves[i].score = score;
  }
}

// A good capture whose exchange decides: the pick found it sound, it need
// not be looked at again.
inline bool exchangeWasFound(ScoredMove m) {
  return m.score >= ORDER_GOOD_CAPTURE && m.score != ORDER_TABLE_MOVE && exchangeDecides(m.move);
}

// The first of the highest scores, swapped to index, with the best score at
// hand. Among the moves not yet picked, a good capture whose exchange decides
// has not had it looked at: when it would be picked, a losing exchange gives
// it the bad capture's score in place and the pick is made again. Its
// provisional score is never below that one, so the first of the highest is
// the move an eager scoring would pick, ties included.
// With a floor: nothing is swapped, and false returned, when the pick would
// score below it.
inline bool pickNextFrom(const Position& pos, int side, MoveList& list, int index, int32_t floor,
                         ScoredMove& picked) {
  ScoredMove* moves = list.moves;
  if (index >= list.count) return false;
  for (;;) {
    int best = index;
    int32_t bestScore = moves[index].score;
    for (int i = index + 1; i < list.count; i++)
      if (moves[i].score > bestScore) {
        bestScore = moves[i].score;
        best = i;
      }
    picked = moves[best];
    if (exchangeWasFound(picked) && exchangeOf(pos, picked.move, side) < 0) {
      moves[best].score = bestScore - ORDER_GOOD_CAPTURE + ORDER_BAD_CAPTURE;
      continue;
    }
    if (bestScore < floor) return false;
    moves[best] = moves[index];
    moves[index] = picked;
    return true;
  }
}

inline ScoredMove pickNext(const Position& pos, int side, MoveList& list, int index) {
  ScoredMove picked;
  pickNextFrom(pos, side, list, index, INT32_MIN, picked);
  return picked;
}

// Scaled so the history reaches, within a search, the values at which the
// reductions and the shallow pruning read it; gravity still holds it within
// HISTORY_LIMIT, far below the killers' and counter's scores.
inline int quietBonus(int depth) {
  int bonus = 16 * (depth * depth + 2 * depth);
  return bonus < 1600 ? bonus : 1600;
}

void rewardQuiet(Search& s, int ply, int side, Move best, int depth, const Move* tried, int triedCount) {
  int bonus = quietBonus(depth);
  ContinuationRows rows = continuationRowsOf(s, ply, side);
  nudgeQuiet(s, rows, side, best, bonus);
  for (int i = 0; i < triedCount; i++)
    if (tried[i] != best) nudgeQuiet(s, rows, side, tried[i], -bonus);
  TournamentPly& here = s.stack[ply];
  if (here.killers[0] != best) {
    here.killers[1] = here.killers[0];
    here.killers[0] = best;
  }
  Move previous = s.stack[ply - 1].move;
  if (ply > 1 && previous) s.counterMoves[movePiece(previous)][moveTo(previous)] = best;
}

// Where side's quiet moves may check the other king: by the mover's type,
// the squares it would attack the king from, and the squares a man leaves
// to uncover a line (or to move along one) to the king.
struct CheckSquares {
  Bitboard directFrom[8];
  Bitboard uncovering;
};

inline void findCheckSquares(const Position& pos, int side, CheckSquares& checks) {
  int king = side ? pos.blackKingSquare : pos.whiteKingSquare;
  Bitboard diagonal = diagonalLines[king], straight = straightLines[king];
  Bitboard diagonalReach = bishopAttacksOf(pos, king), straightReach = rookAttacksOf(pos, king);
  checks.directFrom[NO_PIECE] = 0;
  checks.directFrom[PAWN] = side ? blackPawnAttacks[king] : whitePawnAttacks[king];
  checks.directFrom[KNIGHT] = knightAttacks[king];
  checks.directFrom[BISHOP] = diagonalReach;
  checks.directFrom[ROOK] = straightReach;
  checks.directFrom[QUEEN] = diagonalReach | straightReach;
  checks.directFrom[KING] = 0;  // next to the other king: illegal, passed over anyway
  checks.directFrom[7] = 0;
  Bitboard diagonalSliders = side ? pos.whiteBishops | pos.whiteQueens : pos.blackBishops | pos.blackQueens;
  Bitboard straightSliders = side ? pos.whiteRooks | pos.whiteQueens : pos.blackRooks | pos.blackQueens;
  checks.uncovering = (diagonal & diagonalSliders ? diagonal : 0) | (straight & straightSliders ? straight : 0);
}

// False only when the quiet move m cannot check the other king.
inline bool mayGiveCheck(const CheckSquares& checks, Move m) {
  return moveCastle(m) || (checks.directFrom[movePiece(m) & 7] & squareBit[moveTo(m)]) ||
         (checks.uncovering & squareBit[moveFrom(m)]);
}

// The quiet moves after the captures already in the list, scored.
inline void addQuietMoves(Search& s, MoveList& list, int ply, int side, Move tableMove) {
  int first = list.count;
  generateQuietMoves(s.pos, ply, side, list);
  scoreMoves(s, list, ply, side, tableMove, first);
}

// -------------------------------------------------------------- lines

inline void adoptLine(Search& s, int ply, Move m) {
  s.pv[ply][ply] = m;
  for (int i = ply + 1; i < s.pvLength[ply + 1]; i++) s.pv[ply][i] = s.pv[ply + 1][i];
  s.pvLength[ply] = s.pvLength[ply + 1] > ply + 1 ? s.pvLength[ply + 1] : ply + 1;
}

// -------------------------------------------------------------- the searches

// The late-move reduction of the moveNumber-th move searched at depth.
inline int baseReduction(const Search& s, int depth, int moveNumber) {
  return s.reductions[depth < 64 ? depth : 63][moveNumber < 64 ? moveNumber : 63];
}

// Futility: a quiet move whose reduced depth leaves too little to reach
// alpha from the static score. The reduction is the one the move would get
// as the next one searched.
inline bool futile(const Search& s, int depth, int legal, int eval, int alpha) {
  int reduced = depth - 1 - baseReduction(s, depth, legal + 1);
  if (reduced < 0) reduced = 0;
  return reduced <= 6 && eval + 100 + 90 * reduced <= alpha;
}

// A quiet move that can hardly matter, once something is searched: past the
// late-move limit, futile and neither killer nor counter, or with a poor history.
inline bool quietHopeless(const Search& s, int depth, int legal, int eval, int alpha, int orderScore, bool lateMovesCut) {
  return lateMovesCut || (orderScore < ORDER_COUNTER && futile(s, depth, legal, eval, alpha)) ||
         (depth <= 4 && orderScore < -3000 * depth);
}

// A line that ends where the table's mate stood for the score is played on
// from the table, each move legal, and kept only if it ends in that mate:
// otherwise the line would stop short of the mate its score names.
void finishMateLine(Search& s, int ply, int side, int score) {
  int plies = TOURNAMENT_MATE - (score > 0 ? score : -score) - plyFromRoot(ply);
  if (plies < 1 || ply + plies >= DEEPEST_PLY) return;
  ScoredMove played[MAX_PLY];
  int length = 0, at = ply, mover = side;
  while (length < plies) {
    const ScoredMove* legal = legalTableMove(s, at, mover);
    if (!legal) break;
    played[length] = *legal;
    makeMove(s.pos, at, played[length++], mover);
    at++;
    mover = 1 - mover;
  }
  bool mated = length == plies && inCheck(s.pos, mover) && !hasLegalMove(s, at, mover);
  while (length > 0) {
    at--;
    mover = 1 - mover;
    unmakeMove(s.pos, at, played[--length], mover);
  }
  if (!mated) return;
  for (int i = 0; i < plies; i++) s.pv[ply][ply + i] = played[i].move;
  s.pvLength[ply] = ply + plies;
  if (ply + plies > s.seldepth) s.seldepth = ply + plies;
}

int quiescence(Search& s, int ply, int side, int alpha, int beta) {
  s.pvLength[ply] = ply;
  if (mustStop(s)) return 0;
  if (ply > s.seldepth) s.seldepth = ply;
  bool pvNode = beta - alpha > 1;
  bool checked = inCheck(s.pos, side) != 0;
  if (ply >= DEEPEST_PLY) return checked ? 0 : evaluateFor(s, side);
  if (ruledDraw(s, ply, side, checked)) return 0;

  uint64_t key = fullKey(s.pos, ply, side);
  s.stack[ply].key = key;
  TableHit hit = probeTable(s, key, ply);
  if (hit.found && !pvNode &&
      (hit.bound == TableExact || (hit.bound == TableLower && hit.score >= beta) ||
       (hit.bound == TableUpper && hit.score <= alpha)))
    return hit.score;

  int best = -TOURNAMENT_INFINITE;
  const int originalAlpha = alpha;
  int tableScore = NO_EVAL;  // when the table's score stands for the static score
  int rawEval = NO_EVAL;  // what the table keeps: the correction may have moved on when it is read
  int standPat = NO_EVAL;
  if (!checked) {
    rawEval = hit.found ? hit.eval : evaluateFor(s, side);
    standPat = rawEval + correctionAt(s, side, correctionSlot(s.pos));
    best = standPat;
    if (hit.found && (hit.bound == TableExact || (hit.bound == TableLower && hit.score > standPat) ||
                      (hit.bound == TableUpper && hit.score < standPat)))
      best = tableScore = hit.score;
    if (best >= beta) return best;
    if (best > alpha) alpha = best;
  }
  int startAlpha = alpha;

  MoveList& list = s.lists[ply];
  list.count = 0;
  generateCaptures(s.pos, ply, side, list);
  if (checked) {
    generateQuietMoves(s.pos, ply, side, list);
  } else {
    // Promotions to a queen are searched with the captures.
    int kept = list.count;
    if (mayPromote(s.pos, side)) {
      generateQuietMoves(s.pos, ply, side, list);
      for (int i = kept; i < list.count; i++)
        if (isQueenPromotion(list.moves[i].move)) list.moves[kept++] = list.moves[i];
      list.count = kept;
    }
  }
  scoreMoves(s, list, ply, side, hit.found ? hit.move : 0);
  // The children that may be searched, fetched at once: while the first is
  // searched the others arrive.
  if (!checked)
    for (int i = 0; i < list.count; i++)
      if (list.moves[i].score >= ORDER_GOOD_CAPTURE && moveCaptured(list.moves[i].move) != KING)
        prefetchTournamentTable(*s.table, keyAfter(s.pos, list.moves[i].move, side));

  Move bestMove = 0;
  int legal = 0;
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = pickNext(s.pos, side, list, i);
    if (!checked) {
      if (movePromotion(m.move) && !isQueenPromotion(m.move)) continue;
      // Exchanges that lose material are not searched, nor captures that
      // cannot reach alpha. The table's move comes first: after it, below
      // the good captures, nothing more is searched.
      if (m.score < ORDER_GOOD_CAPTURE) break;
      if (!movePromotion(m.move) && standPat + pieceValue[moveCaptured(m.move)] + 200 <= alpha) continue;
      if (!exchangeWasFound(m) && exchangeOf(s.pos, m.move, side) < 0) continue;
    }
    if (moveCaptured(m.move) == KING) return TOURNAMENT_MATE;  // the last move left a king en prise
    // The child probes the table at once: its bucket is fetched while the move is made and checked.
    prefetchTournamentTable(*s.table, keyAfter(s.pos, m.move, side));
    makeMove(s.pos, ply, m, side);
    if (inCheck(s.pos, side)) {
      unmakeMove(s.pos, ply, m, side);
      continue;
    }
    legal++;
    s.stack[ply].move = m.move;
    s.stack[ply + 1].pliesFromNull = s.stack[ply].pliesFromNull + 1;
    int score = -quiescence(s, ply + 1, 1 - side, -beta, -alpha);
    unmakeMove(s.pos, ply, m, side);
    if (s.stopped) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = m.move;
        adoptLine(s, ply, m.move);
        if (score >= beta) break;
        alpha = score;
      }
    }
  }
  if (checked && legal == 0) return -TOURNAMENT_MATE + plyFromRoot(ply);
  // A mate from the table, unbeaten, ends this line.
  if (pvNode && !bestMove && best > originalAlpha && best < beta && best == tableScore &&
      isMateScore(best))
    finishMateLine(s, ply, side, best);

  TableBound bound = best >= beta ? TableLower : best > startAlpha ? TableExact : TableUpper;
  storeTournamentTable(*s.table, key, plyFromRoot(ply), bestMove, best, rawEval == NO_EVAL ? 0 : rawEval, 0,
                       bound, hit.found && hit.onLine);
  return best;
}

int search(Search& s, int depth, int ply, int side, int alpha, int beta, bool cutNode) {
  bool pvNode = beta - alpha > 1;
  TournamentPly& here = s.stack[ply];
  here.inCheck = inCheck(s.pos, side) != 0;
  if (depth <= 0 && !here.inCheck) return quiescence(s, ply, side, alpha, beta);
  if (depth < 1) depth = 1;
  s.pvLength[ply] = ply;
  if (mustStop(s)) return 0;
  if (ply > s.seldepth) s.seldepth = ply;
  if (ply >= DEEPEST_PLY) return here.inCheck ? 0 : evaluateFor(s, side);

  here.key = fullKey(s.pos, ply, side);
  if (ruledDraw(s, ply, side, here.inCheck) || isRepetition(s, ply)) return 0;

  // No line can be shorter than a mate already found nearer the root.
  int mateBound = TOURNAMENT_MATE - plyFromRoot(ply);
  if (alpha < -mateBound) alpha = -mateBound;
  if (beta > mateBound - 1) beta = mateBound - 1;
  if (alpha >= beta) return alpha;

  TableHit hit = probeTable(s, here.key, ply);
  // Without its table move the node is another search: the entry's score and
  // move are not its own.
  const Move excluded = here.excluded;
  Move tableMove = hit.found && !excluded ? hit.move : 0;
  // Once on a principal variation, a node is searched with more care.
  const bool onLine = pvNode || (hit.found && hit.onLine);
  if (hit.found && !excluded && !pvNode && hit.depth >= depth &&
      (hit.bound == TableExact || (hit.bound == TableLower && hit.score >= beta) ||
       (hit.bound == TableUpper && hit.score <= alpha)))
    return hit.score;

  int eval = NO_EVAL;
  bool improving = false;
  // The pawns are the same again when the node ends and learns.
  uint32_t structureSlot = 0;
  if (!here.inCheck) {
    structureSlot = correctionSlot(s.pos);
    here.staticEval = hit.found ? hit.eval : evaluateFor(s, side);
    eval = here.staticEval + correctionAt(s, side, structureSlot);
    // The table's bound is a better guess than the static score.
    if (hit.found && ((hit.bound == TableLower && hit.score > eval) || (hit.bound == TableUpper && hit.score < eval) ||
                      hit.bound == TableExact))
      eval = hit.score;
    improving = ply > 2 && s.stack[ply - 2].staticEval != NO_EVAL && here.staticEval > s.stack[ply - 2].staticEval;
  } else {
    here.staticEval = NO_EVAL;
  }
  s.stack[ply + 1].killers[0] = s.stack[ply + 1].killers[1] = 0;

  if (!pvNode && !here.inCheck && !excluded) {
    // Reverse futility: far enough above beta that a quiet reply will not bring it back.
    if (depth <= 8 && eval - (90 - 30 * improving) * depth >= beta && eval < TOURNAMENT_MATE_FOUND) return eval;

    // Razoring: far below alpha, only captures could save it.
    if (depth <= 3 && eval + 250 * depth < alpha) {
      int score = quiescence(s, ply, side, alpha, alpha + 1);
      if (score <= alpha) return score;
    }

    // Null move, not in pawn endings, with a reduction that grows with depth.
    if (depth >= 3 && eval >= beta && s.stack[ply - 1].move != 0 && hasPieces(s.pos, side) &&
        beta > -TOURNAMENT_MATE_FOUND) {
      int reduction = 3 + depth / 3 + (eval - beta > 400 ? 2 : (eval - beta) / 200);
      int savedWhite = s.pos.whiteEpSquare[ply + 1], savedBlack = s.pos.blackEpSquare[ply + 1];
      s.pos.whiteEpSquare[ply + 1] = s.pos.blackEpSquare[ply + 1] = -1;
      here.move = 0;
      s.stack[ply + 1].pliesFromNull = 0;
      int score = -search(s, depth - reduction, ply + 1, 1 - side, -beta, -beta + 1, !cutNode);
      s.pos.whiteEpSquare[ply + 1] = savedWhite;
      s.pos.blackEpSquare[ply + 1] = savedBlack;
      if (s.stopped) return 0;
      if (score >= beta) return score >= TOURNAMENT_MATE_FOUND ? beta : score;
    }
  }

  // Singular extension: when every other move falls well short of the table
  // move's bound, the table move is searched a ply deeper. When another move
  // beats beta too, the node is cut; when the bound alone beats beta, the
  // table move is searched a ply shallower. Before the moves are generated:
  // the search without the table move uses this ply's list.
  int tableMoveExtension = 0;
  if (depth >= 6 && tableMove && ply < 2 * s.iterationDepth && hit.depth >= depth - 3 &&
      hit.bound != TableUpper && hit.score > -TOURNAMENT_MATE_FOUND && hit.score < TOURNAMENT_MATE_FOUND) {
    int singularBeta = hit.score - depth;
    here.excluded = tableMove;
    int score = search(s, (depth - 1) / 2, ply, side, singularBeta - 1, singularBeta, cutNode);
    here.excluded = 0;
    if (s.stopped) return 0;
    if (score < singularBeta)
      tableMoveExtension = 1;
    else if (singularBeta >= beta)
      return singularBeta;
    else if (hit.score >= beta)
      tableMoveExtension = -1;
    s.pvLength[ply] = ply;
    s.stack[ply + 1].killers[0] = s.stack[ply + 1].killers[1] = 0;
  }

  MoveList& list = s.lists[ply];
  list.count = 0;
  generateCaptures(s.pos, ply, side, list);
  // At depth 1 the captures' children are quiescence searches, which leave
  // the ordering alone: the quiet moves can wait until no good capture is
  // left (or a check is to be searched, whose child may reorder), and are
  // then scored as they would have been at first, in the same places. A
  // good capture that cuts spares them. A quiet table move comes first, and
  // so may a push to a queen, which is generated with the quiet moves.
  bool quietsPending = depth == 1 && !here.inCheck && !mayPromote(s.pos, side) && !(tableMove && !isTactical(tableMove));
  if (!quietsPending) generateQuietMoves(s.pos, ply, side, list);
  scoreMoves(s, list, ply, side, tableMove);

  int startAlpha = alpha;
  int best = -TOURNAMENT_INFINITE;
  Move bestMove = 0;
  int legal = 0;
  Move quietsTried[MOVE_LIST_SIZE];
  int quietCount = 0;
  int lateMoveLimit = (3 + depth * depth) / (improving ? 1 : 2);

  // Late-move pruning, once it holds, holds for the rest of the node: from
  // then on only checks among the quiet moves can be searched, and the loop
  // ends when no move is left that might be.
  bool quietsCut = false;
  int movesThatMightBeSearched = 0;
  bool checksFound = false;
  CheckSquares checks;
  for (int i = 0; i < list.count || quietsPending; i++) {
    bool losing = best > -TOURNAMENT_MATE_FOUND && legal > 0;
    bool shallowPruning = losing && !here.inCheck;
    if (shallowPruning && !checksFound) {
      findCheckSquares(s.pos, side, checks);
      checksFound = true;
    }
    if (!quietsCut && shallowPruning && depth <= 8 && quietCount >= lateMoveLimit) {
      quietsCut = true;
      for (int j = i; j < list.count; j++) {
        Move later = list.moves[j].move;
        movesThatMightBeSearched += isTactical(later) || mayGiveCheck(checks, later);
      }
    }
    if (quietsCut && movesThatMightBeSearched == 0) break;
    ScoredMove m;
    if (!quietsPending || !pickNextFrom(s.pos, side, list, i, ORDER_GOOD_CAPTURE, m)) {
      if (quietsPending) {
        addQuietMoves(s, list, ply, side, tableMove);
        quietsPending = false;
        if (i >= list.count) break;
      }
      m = pickNext(s.pos, side, list, i);
    }
    bool tactical = isTactical(m.move);
    // A quiet move that cannot give check is judged before it is made: if
    // hopeless it is passed over, legal or not, and otherwise it is not
    // judged again once made.
    bool quietJudged = false;
    if (!tactical && shallowPruning && !mayGiveCheck(checks, m.move)) {
      if (quietHopeless(s, depth, legal, eval, alpha, m.score, quietsCut)) continue;
      quietJudged = true;
    }
    if (quietsCut) movesThatMightBeSearched--;
    if (m.move == excluded) continue;

    if (moveCaptured(m.move) == KING) return TOURNAMENT_MATE;
    // Fetched before the move is made, checked and perhaps pruned, so that the child's first probe rarely waits.
    prefetchTournamentTable(*s.table, keyAfter(s.pos, m.move, side));
    int exchange = losing && tactical && depth <= 6 && m.score < ORDER_GOOD_CAPTURE ? exchangeOf(s.pos, m.move, side) : 0;
    makeMove(s.pos, ply, m, side);
    if (inCheck(s.pos, side)) {
      unmakeMove(s.pos, ply, m, side);
      continue;
    }
    bool givesCheck = inCheck(s.pos, 1 - side) != 0;
    if (quietsPending && givesCheck) {
      // Scored before a child that may reorder; placed after the captures, as ever.
      unmakeMove(s.pos, ply, m, side);
      addQuietMoves(s, list, ply, side, tableMove);
      quietsPending = false;
      makeMove(s.pos, ply, m, side);
    }
    // Shallow pruning of moves that can hardly matter, once something is
    // searched; never of a check, which may be a mate.
    if (shallowPruning && !givesCheck) {
      bool prune;
      if (!tactical)
        prune = !quietJudged && quietHopeless(s, depth, legal, eval, alpha, m.score, quietsCut);
      else
        prune = depth <= 6 && m.score < ORDER_GOOD_CAPTURE && exchange < -100 * depth;
      if (prune) {
        unmakeMove(s.pos, ply, m, side);
        continue;
      }
    }
    legal++;
    here.move = m.move;
    s.stack[ply + 1].pliesFromNull = here.pliesFromNull + 1;
    int newDepth = depth - 1 + (m.move == tableMove ? tableMoveExtension : 0);
    int score;
    if (legal == 1) {
      score = -search(s, newDepth, ply + 1, 1 - side, -beta, -alpha, false);
    } else {
      int reduction = 0;
      if (depth >= 3 && legal > 1 + pvNode && !tactical && !givesCheck) {
        reduction = baseReduction(s, depth, legal);
        if (onLine) reduction--;
        if (!improving) reduction++;
        if (cutNode) reduction++;
        if (m.score >= ORDER_COUNTER) reduction -= 2;
        else reduction -= m.score / 8192;
        if (here.inCheck) reduction--;
        if (reduction < 0) reduction = 0;
        if (reduction > newDepth - 1) reduction = newDepth - 1;
      }
      score = -search(s, newDepth - reduction, ply + 1, 1 - side, -alpha - 1, -alpha, true);
      if (reduction > 0 && score > alpha)
        score = -search(s, newDepth, ply + 1, 1 - side, -alpha - 1, -alpha, !cutNode);
      if (pvNode && score > alpha && score < beta)
        score = -search(s, newDepth, ply + 1, 1 - side, -beta, -alpha, false);
    }
    unmakeMove(s.pos, ply, m, side);
    if (s.stopped) return 0;
    if (!tactical && quietCount < MOVE_LIST_SIZE) quietsTried[quietCount++] = m.move;

    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = m.move;
        if (pvNode) adoptLine(s, ply, m.move);
        if (score >= beta) {
          if (!tactical) rewardQuiet(s, ply, side, m.move, depth, quietsTried, quietCount - 1);
          break;
        }
        alpha = score;
      }
    }
  }

  // Only the excluded move may be legal: neither mate nor stalemate.
  if (legal == 0 && excluded) return alpha;
  if (legal == 0) return here.inCheck ? -TOURNAMENT_MATE + plyFromRoot(ply) : 0;
  if (excluded) return best;

  TableBound bound = best >= beta ? TableLower : best > startAlpha ? TableExact : TableUpper;
  // A quiet best move of a line, not only one that cut, is rewarded.
  if (bound == TableExact && !isTactical(bestMove)) rewardQuiet(s, ply, side, bestMove, depth, quietsTried, quietCount);
  // Every move failed low: the other side's quiet move into the node was a good one.
  Move previous = s.stack[ply - 1].move;
  if (bound == TableUpper && ply > 2 && previous && !isTactical(previous))
    nudgeQuiet(s, continuationRowsOf(s, ply - 1, 1 - side), 1 - side, previous, quietBonus(depth));
  // Only a quiet result says what the static score missed, and only a bound
  // on the side that corrects it.
  if (!here.inCheck && !(bestMove && isTactical(bestMove)) && best > -TOURNAMENT_MATE_FOUND &&
      best < TOURNAMENT_MATE_FOUND) {
    // Read again: the node's children may have moved the entry.
    int corrected = here.staticEval + correctionAt(s, side, structureSlot);
    if (!(bound == TableLower && best <= corrected) && !(bound == TableUpper && best >= corrected))
      learnCorrection(s.correction[side][structureSlot], depth, best, here.staticEval);
  }
  storeTournamentTable(*s.table, here.key, plyFromRoot(ply), bestMove, best,
                       here.staticEval == NO_EVAL ? 0 : here.staticEval, depth, bound, onLine);
  return best;
}

// -------------------------------------------------------------- the root

void sortRootMoves(Search& s) {
  // The best move first, the others by the effort they took.
  for (int i = 1; i < s.rootMoveCount; i++) {
    TournamentRootMove m = s.rootMoves[i];
    int j = i;
    while (j > 0 && (m.move == s.bestMove ||
                     (s.rootMoves[j - 1].move != s.bestMove && s.rootMoves[j - 1].nodes < m.nodes))) {
      s.rootMoves[j] = s.rootMoves[j - 1];
      j--;
    }
    s.rootMoves[j] = m;
  }
}

// One pass over the root moves from first on (those before it have their
// lines already); the root's line goes to pv[1].
int searchRoot(Search& s, int depth, int side, int first, int alpha, int beta) {
  const int ply = 1;
  TournamentPly& here = s.stack[ply];
  here.inCheck = inCheck(s.pos, side) != 0;
  here.key = fullKey(s.pos, ply, side);
  here.staticEval = here.inCheck ? NO_EVAL : evaluateFor(s, side);
  s.stack[ply + 1].killers[0] = s.stack[ply + 1].killers[1] = 0;
  s.pvLength[ply] = ply;
  int best = -TOURNAMENT_INFINITE;
  int startAlpha = alpha;
  Move bestMove = 0;
  s.pendingScore = -TOURNAMENT_INFINITE;
  for (int i = first; i < s.rootMoveCount; i++) {
    TournamentRootMove& root = s.rootMoves[i];
    ScoredMove m = {root.move, 0};
    s.hooks.rootMoveStarted(s, depth, i, s.rootMoveCount);
    int64_t nodesBefore = s.nodes;
    makeMove(s.pos, ply, m, side);
    here.move = m.move;
    s.stack[ply + 1].pliesFromNull = here.pliesFromNull + 1;
    bool givesCheck = inCheck(s.pos, 1 - side) != 0;
    int newDepth = depth - 1;
    int score;
    int tried = i - first;
    if (tried == 0) {
      score = -search(s, newDepth, ply + 1, 1 - side, -beta, -alpha, false);
    } else {
      int reduction = 0;
      if (depth >= 3 && tried >= 3 && !isTactical(m.move) && !givesCheck) {
        reduction = baseReduction(s, depth, tried) - 1;
        if (reduction < 0) reduction = 0;
        if (reduction > newDepth - 1) reduction = newDepth - 1;
      }
      score = -search(s, newDepth - reduction, ply + 1, 1 - side, -alpha - 1, -alpha, true);
      if (reduction > 0 && score > alpha)
        score = -search(s, newDepth, ply + 1, 1 - side, -alpha - 1, -alpha, false);
      if (score > alpha && score < beta) score = -search(s, newDepth, ply + 1, 1 - side, -beta, -alpha, false);
    }
    unmakeMove(s.pos, ply, m, side);
    root.nodes = s.nodes - nodesBefore;
    if (s.stopped) break;
    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = m.move;
        adoptLine(s, ply, m.move);
        root.score = score;
        s.pendingScore = score;
        if (score >= beta) break;
        alpha = score;
      }
    }
  }
  // A later line's best move is not the root's.
  if (!s.stopped && bestMove && first == 0) {
    TableBound bound = best >= beta ? TableLower : best > startAlpha ? TableExact : TableUpper;
    storeTournamentTable(*s.table, here.key, 0, bestMove, best, here.staticEval == NO_EVAL ? 0 : here.staticEval,
                         depth, bound, true);
  }
  return best;
}

// The line of pv[1] becomes the result; bound is TableLower for a fail high's.
void keepLine(Search& s, int score, int depth, TableBound bound) {
  s.bestLength = s.pvLength[1] - 1;
  for (int i = 0; i < s.bestLength; i++) s.bestLine[i] = s.pv[1][i + 1];
  s.bestMove = s.bestLine[0];
  s.ponderMove = s.bestLength >= 2 ? s.bestLine[1] : 0;
  s.bestScore = score;
  s.completedDepth = depth;
  s.bestBound = bound;
}

// Every depth over the full window, as each of several lines is searched.
int searchFullWindow(Search& s, int depth, int side, int first) {
  return searchRoot(s, depth, side, first, -TOURNAMENT_INFINITE, TOURNAMENT_INFINITE);
}

// One line: from depth 5 a window round the last depth's score, widened on
// the side that failed until the score falls inside. A failed window's
// bound is shown; a fail high's line is kept, its move is at least that good.
int searchAspirated(Search& s, int depth, int side, int previousScore) {
  s.rootFailedHigh = false;
  if (depth < 5) return searchFullWindow(s, depth, side, 0);
  int delta = 12;
  int alpha = previousScore - delta > -TOURNAMENT_INFINITE ? previousScore - delta : -TOURNAMENT_INFINITE;
  int beta = previousScore + delta < TOURNAMENT_INFINITE ? previousScore + delta : TOURNAMENT_INFINITE;
  for (;;) {
    int score = searchRoot(s, depth, side, 0, alpha, beta);
    if (s.stopped) return score;
    if (score <= alpha) {
      s.hooks.bestLine(s, depth, score, TableUpper);
      beta = (alpha + beta) / 2;
      alpha = score - delta > -TOURNAMENT_INFINITE ? score - delta : -TOURNAMENT_INFINITE;
    } else if (score >= beta) {
      keepLine(s, score, s.completedDepth, TableLower);
      s.rootFailedHigh = true;
      s.hooks.bestLine(s, depth, score, TableLower);
      beta = score + delta < TOURNAMENT_INFINITE ? score + delta : TOURNAMENT_INFINITE;
    } else {
      return score;
    }
    delta += delta / 2;
    if (delta > 1000) {
      alpha = -TOURNAMENT_INFINITE;
      beta = TOURNAMENT_INFINITE;
    }
  }
}

// After the search of line slot: its best move (the head of pv[1]) moves up
// to the slot, the line is kept there, and the lines so far are put in the
// order of their scores (ties keep their order).
void takeLine(Search& s, int slot, int score) {
  Move best = s.pv[1][1];
  int at = slot;
  while (at < s.rootMoveCount && s.rootMoves[at].move != best) at++;
  if (at == s.rootMoveCount) return;
  TournamentRootMove moved = s.rootMoves[at];
  for (; at > slot; at--) s.rootMoves[at] = s.rootMoves[at - 1];
  s.rootMoves[slot] = moved;
  TournamentLine& line = s.lines[slot];
  line.score = score;
  line.length = s.pvLength[1] - 1;
  for (int i = 0; i < line.length; i++) line.moves[i] = s.pv[1][i + 1];
  for (int i = slot; i > 0 && s.lines[i].score > s.lines[i - 1].score; i--) {
    TournamentRootMove move = s.rootMoves[i];
    s.rootMoves[i] = s.rootMoves[i - 1];
    s.rootMoves[i - 1] = move;
    TournamentLine kept = s.lines[i];
    s.lines[i] = s.lines[i - 1];
    s.lines[i - 1] = kept;
  }
}

// One iteration for several lines: each slot searches the root moves that
// no earlier slot took. False when the search stopped within it.
bool searchLines(Search& s, int depth, int side) {
  for (int slot = 0; slot < s.lineCount; slot++) {
    int score = searchFullWindow(s, depth, side, slot);
    if (s.stopped) return false;
    takeLine(s, slot, score);
  }
  return true;
}

// The root moves after the lines, by the effort they took (ties keep their order).
void sortMovesAfterLines(Search& s) {
  for (int i = s.lineCount + 1; i < s.rootMoveCount; i++) {
    TournamentRootMove m = s.rootMoves[i];
    int j = i;
    while (j > s.lineCount && s.rootMoves[j - 1].nodes < m.nodes) {
      s.rootMoves[j] = s.rootMoves[j - 1];
      j--;
    }
    s.rootMoves[j] = m;
  }
}

// The first of several lines as the search's result.
void keepFirstLine(Search& s, int depth) {
  const TournamentLine& line = s.lines[0];
  s.bestLength = line.length;
  for (int i = 0; i < line.length; i++) s.bestLine[i] = line.moves[i];
  s.bestMove = line.moves[0];
  s.ponderMove = line.length >= 2 ? line.moves[1] : 0;
  s.bestScore = line.score;
  s.completedDepth = depth;
}

void collectRootMoves(Search& s, int side) {
  MoveList& list = s.lists[1];
  list.count = 0;
  generateCaptures(s.pos, 1, side, list);
  generateQuietMoves(s.pos, 1, side, list);
  s.rootMoveCount = 0;
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    if (moveCaptured(m.move) == KING) continue;
    makeMove(s.pos, 1, m, side);
    bool legal = !inCheck(s.pos, side);
    unmakeMove(s.pos, 1, m, side);
    if (!legal) continue;
    bool named = s.limits.rootMoveCount == 0;
    for (int j = 0; j < s.limits.rootMoveCount && !named; j++) named = s.limits.rootMoves[j] == m.move;
    if (named) s.rootMoves[s.rootMoveCount++] = TournamentRootMove{m.move, -TOURNAMENT_INFINITE, 0};
  }
}

// Mate scores found: the iteration deep enough that no shorter mate was missed.
bool mateIsSettled(const Search& s, int score, int depth) {
  if (score < TOURNAMENT_MATE_FOUND && score > -TOURNAMENT_MATE_FOUND) return false;
  int plies = TOURNAMENT_MATE - (score > 0 ? score : -score);
  return depth >= 2 * plies + 2 || (s.limits.mateMoves > 0 && score > 0 && tournamentMateMoves(score) <= s.limits.mateMoves);
}

// A line cut short at the root (a fail high kept, a stop) names no reply to
// expect: the table's move after the best one stands in, when it is legal.
Move replyFromTable(Search& s, int side) {
  ScoredMove best = {s.bestMove, 0};
  makeMove(s.pos, 1, best, side);
  const ScoredMove* legal = legalTableMove(s, 2, 1 - side);
  Move reply = legal ? legal->move : 0;
  unmakeMove(s.pos, 1, best, side);
  return reply;
}

}  // namespace

int tournamentMateMoves(int score) {
  if (score >= TOURNAMENT_MATE_FOUND) return (TOURNAMENT_MATE - score + 1) / 2;
  if (score <= -TOURNAMENT_MATE_FOUND) return -(TOURNAMENT_MATE + score) / 2;
  return 0;
}

void initTournamentSearch(Search& s) {
  std::memset(&s, 0, sizeof s);
  for (int d = 1; d < 64; d++)
    for (int m = 1; m < 64; m++) s.reductions[d][m] = (uint8_t)(0.75 + std::log((double)d) * std::log((double)m) / 2.25);
}

void clearTournamentHistory(Search& s) {
  std::memset(s.history, 0, sizeof s.history);
  std::memset(s.counterMoves, 0, sizeof s.counterMoves);
  std::memset(s.correction, 0, sizeof s.correction);
  std::memset(s.replyHistory, 0, sizeof s.replyHistory);
  std::memset(s.followUpHistory, 0, sizeof s.followUpHistory);
}

void runTournamentSearch(Search& s, const Position& game, int side) {
  ageTournamentTable(*s.table);
  searchTournamentTree(s, game, side);
}

void searchTournamentTree(Search& s, const Position& game, int side) {
  s.pos = game;
  s.stopped = false;
  s.nodes = 0;
  s.seldepth = 0;
  s.iterationDepth = 0;
  s.rootGamePly = s.pos.gamePly;
  s.bestMove = s.ponderMove = 0;
  s.bestScore = 0;
  s.bestLength = 0;
  s.completedDepth = 0;
  s.bestBound = TableExact;
  for (int i = 0; i <= MAX_PLY; i++) {
    s.stack[i] = TournamentPly{0, 0, {0, 0}, NO_EVAL, 0, false, 0};
  }
  s.stack[1].pliesFromNull = s.pos.halfmoveClock;
  // The game's positions since the last irreversible move, for repetitions.
  int oldest = s.pos.gamePly - s.pos.halfmoveClock;
  if (oldest < 0) oldest = 0;
  for (int i = oldest; i < s.pos.gamePly; i++) s.gameKeys[i] = fullKeyOfHistory(s.pos, i, (s.pos.gamePly - i) % 2 ? 1 - side : side);
  for (int squares = 0; squares < 4096; squares++) {
    s.history[0][squares] /= 2;
    s.history[1][squares] /= 2;
  }

  collectRootMoves(s, side);
  s.lineCount = 0;
  if (s.rootMoveCount == 0) return;
  s.bestMove = s.rootMoves[0].move;
  if (s.limits.multiPv > 1) {
    s.lineCount = s.limits.multiPv < s.rootMoveCount ? s.limits.multiPv : s.rootMoveCount;
    for (int i = 0; i < s.lineCount; i++) s.lines[i] = TournamentLine{0, 0, {}};
  }

  int maxDepth = MAX_PLY - 4;
  if (s.limits.depthLimit > 0 && s.limits.depthLimit < maxDepth) maxDepth = s.limits.depthLimit;
  int previousScore = 0;
  int stableIterations = 0;
  for (int depth = s.limits.firstDepth > 1 ? s.limits.firstDepth : 1; depth <= maxDepth; depth++) {
    s.iterationDepth = depth;
    s.seldepth = 0;
    // Shallow iterations can all end within one poll's nodes: the input is looked at before each.
    if (depth > 1) {
      checkLimits(s);
      if (s.stopped) break;
    }
    Move previousBest;
    int score;
    if (s.lineCount > 0) {
      // Several lines: only finished iterations count, all lines of the same depth.
      if (!searchLines(s, depth, side)) break;
      previousBest = s.bestMove;
      score = s.lines[0].score;
      keepFirstLine(s, depth);
      s.hooks.lines(s, depth);
      sortMovesAfterLines(s);
    } else {
      score = searchAspirated(s, depth, side, previousScore);
      if (s.stopped) {
        // A root move that beat alpha at this depth before the stop is trusted,
        // unless a fail high of this depth kept a better bound for another move.
        if (s.pvLength[1] > 1 && s.pendingScore > -TOURNAMENT_INFINITE &&
            (!s.rootFailedHigh || s.pv[1][1] == s.bestMove || s.pendingScore > s.bestScore))
          keepLine(s, s.pendingScore, s.completedDepth, TableExact);
        break;
      }
      previousBest = s.bestMove;
      keepLine(s, score, depth, TableExact);
      s.hooks.bestLine(s, depth, score, TableExact);
      sortRootMoves(s);
    }
    stableIterations = depth > 1 && s.bestMove == previousBest ? stableIterations + 1 : 0;
    int drop = previousScore - score;
    previousScore = score;

    if (s.limits.infinite) continue;
    if (mateIsSettled(s, score, depth)) break;
    if (s.rootMoveCount == 1 && depth >= 4 && s.limits.timed) break;
    if (s.limits.timed && !s.limits.fixedTime) {
      int64_t elapsed = s.limits.clock() - s.limits.startTime;
      int64_t target = s.limits.soft * tournamentTimeScale(stableIterations, drop) / 1000;
      if (target > s.limits.hard) target = s.limits.hard;
      // The next iteration would hardly end before the target.
      if (elapsed >= target * 6 / 10) break;
    }
  }
  if (s.bestMove && !s.ponderMove) s.ponderMove = replyFromTable(s, side);
}
