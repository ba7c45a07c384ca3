#include "search/legalline.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

// Whether the side to move after the line's last move (the moves made on
// pos) is checkmated: one ply further than the line.
void markMate(Position& pos, int mover, LegalVariation& line, MoveList& list) {
  if (line.length == 0) return;
  generateLegalMoves(pos, line.length + 1, mover, list);
  line.endsInMate = list.count == 0 && inCheck(pos, mover);
}

}  // namespace

namespace {

// Makes on pos the moves of row from column 1 to end (at most the deepest
// ply the arrays allow) as long as each is legal, into line; returns the
// side to move after them. keys (when given) gets the key of the position
// after move i at i + 1. Moves at ply p write the en-passant slots of ply
// p + 1, and the mate test after the last move generates one ply further:
// the deepest test stays in the arrays.
int makeLegalRow(Position& pos, int side, const ScoredMove* row, int end, LegalVariation& line, MoveList& list,
                 uint64_t* keys) {
  line.length = 0;
  line.endsInMate = false;
  int wanted = end;
  if (wanted > MAX_SEARCH_PLY - 1) wanted = MAX_SEARCH_PLY - 1;
  int mover = side;
  while (line.length < wanted) {
    int ply = line.length + 1;
    generateLegalMoves(pos, ply, mover, list);
    const ScoredMove* found = findSameMove(list, row[ply].move);
    if (!found) break;
    makeMove(pos, ply, *found, mover);
    line.moves[line.length++] = *found;
    mover = 1 - mover;
    if (keys) keys[line.length] = pos.hashKey;
  }
  return mover;
}

}  // namespace

void legalBestLine(Position& pos, int side, const ScoredMove* row, int end, LegalVariation& line) {
  MoveList list;
  int mover = makeLegalRow(pos, side, row, end, line, list, nullptr);
  markMate(pos, mover, line, list);
  for (int i = line.length - 1; i >= 0; i--) {
    mover = 1 - mover;
    unmakeMove(pos, i + 1, line.moves[i], mover);
  }
}

namespace {

// The key leaves out the side to move: mixed in here.
inline uint64_t shownKeyOf(uint64_t hashKey, int mover) { return mover ? hashKey : hashKey ^ 0x9E3779B97F4A7C15ULL; }

inline uint64_t shownKey(const Position& pos, int mover) { return shownKeyOf(pos.hashKey, mover); }

inline int shownSlot(uint64_t key) { return (int)(key & (ShownLines::SIZE - 1)); }

Move continuationOf(const TranspositionTable& table, const Position& pos, int mover, const ShownLines& shown) {
  Move fromTable = exactTableMove(table, pos, mover);
  if (fromTable) return fromTable;
  uint64_t key = shownKey(pos, mover);
  int slot = shownSlot(key);
  return shown.keys[slot] == key ? shown.moves[slot] : 0;
}

}  // namespace

void forgetShownLines(ShownLines& shown) {
  for (int i = 0; i < ShownLines::SIZE; i++) {
    shown.keys[i] = 0;
    shown.moves[i] = 0;
  }
}

void lineToShow(Position& pos, int side, const ScoredMove* row, int foundEnd, int rowEnd, int depth,
                const TranspositionTable& table, ShownLines& shown, LegalVariation& line) {
  bool onRow = true;
  int wanted = depth < MAX_SEARCH_PLY - 1 ? depth : MAX_SEARCH_PLY - 1;
  MoveList list;
  uint64_t seen[MAX_PLY + 1];
  seen[0] = pos.hashKey;
  int mover = makeLegalRow(pos, side, row, foundEnd, line, list, seen);
  // With the side to move mixed in: after an even number of moves it is side's.
  for (int i = 0; i <= line.length; i++) seen[i] = shownKeyOf(seen[i], i % 2 == 0 ? side : 1 - side);
  while (line.length < wanted) {  // a mated side has no move to follow
    int ply = line.length + 1;
    Move next = continuationOf(table, pos, mover, shown);
    // Last, the row's older entries, as long as the line still follows them.
    if (!next && onRow && ply <= rowEnd) next = row[ply].move;
    if (!next) break;
    generateLegalMoves(pos, ply, mover, list);
    const ScoredMove* found = findSameMove(list, next);
    if (!found) break;
    makeMove(pos, ply, *found, mover);
    uint64_t key = shownKey(pos, 1 - mover);
    bool repeated = false;
    for (int i = 0; i <= line.length && !repeated; i++) repeated = seen[i] == key;
    if (repeated) {
      unmakeMove(pos, ply, *found, mover);
      break;
    }
    onRow = onRow && ply <= rowEnd && row[ply].move == found->move;
    line.moves[line.length++] = *found;
    mover = 1 - mover;
    seen[line.length] = key;
  }
  markMate(pos, mover, line, list);
  for (int i = line.length - 1; i >= 0; i--) {
    mover = 1 - mover;
    unmakeMove(pos, i + 1, line.moves[i], mover);
    int slot = shownSlot(seen[i]);
    shown.keys[slot] = seen[i];
    shown.moves[slot] = line.moves[i].move;
  }
}
