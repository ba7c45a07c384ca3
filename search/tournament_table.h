#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"

// The tournament search's own table, apart from the classic one: buckets of
// four entries on one cache line, each with the search's age, replaced by
// depth and age so that deep entries of the current search stay.
//
// Several searches may read and write it at once, without locks: an entry is
// two words written and read one by one, the first holding the key's check
// and the move mixed with the second, so that a pair of words from two
// different writes reads as another position's entry and is passed over.
enum TableBound : uint8_t { TableNone = 0, TableUpper = 1, TableLower = 2, TableExact = 3 };

struct TableEntry {
  std::atomic<uint64_t> checkAndMove;  // (the key's upper half << 32 | move) ^ mixed data
  std::atomic<uint64_t> data;          // score, eval, depth, bound, age and the line's mark
};

const int TABLE_BUCKET_SIZE = 4;

struct TableBucket {
  TableEntry entries[TABLE_BUCKET_SIZE];
};

struct TournamentTable {
  TableBucket* buckets;
  uint64_t bucketMask;
  std::atomic<uint8_t> age;  // 0..63, stepped once per search
  std::atomic<bool> dirty;
};

struct TableHit {
  bool found;
  Move move;
  int score;  // already adjusted to the probing node's ply
  int eval;
  int depth;
  TableBound bound;
  bool onLine;  // the node was, when written, on a principal variation or had been
};

// Made anew for a width in megabytes: the largest power-of-two count of
// buckets within it, every page written. False when it cannot be allocated
// (the old table stays).
bool resizeTournamentTable(TournamentTable& table, int widthMegabytes);
void releaseTournamentTable(TournamentTable& table);
void clearTournamentTable(TournamentTable& table);
// A new search: older entries become the first to be replaced.
void ageTournamentTable(TournamentTable& table);
// Per mille of a sample of entries written by the current search.
int tournamentTableFull(const TournamentTable& table);
// Megabytes the table takes.
int tournamentTableMegabytes(const TournamentTable& table);

// Mate scores are stored relative to the node and read back relative to the
// root: plyFromRoot is the node's distance from the root.
TableHit probeTournamentTable(const TournamentTable& table, uint64_t key, int plyFromRoot);
void storeTournamentTable(TournamentTable& table, uint64_t key, int plyFromRoot, Move move, int score,
                          int eval, int depth, TableBound bound, bool onLine);

inline void prefetchTournamentTable(const TournamentTable& table, uint64_t key) {
  __builtin_prefetch(&table.buckets[key & table.bucketMask]);
}
