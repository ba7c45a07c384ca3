/*
 * Keeps the single tournament search and its table, made on first use, and shares memory out
 * between that table and the classic one. sizeEngineTables gives the selected search the full
 * width and cuts the other to one megabyte. What needs the search made calls makeOnce first, while
 * newTournamentGame does nothing until then.
 */
#include "engine/tournament.h"

#include "engine/engine.h"
#include "search/tournament_threads.h"
#include "search/tt.h"

namespace {

TournamentSearch search;
TournamentTable table;
bool made = false;

void makeOnce(int megabytes) {
  if (made) return;
  initTournamentSearch(search);
  search.table = &table;
  // Falls back to one megabyte when the wanted size cannot be had.
  if (!resizeTournamentTable(table, megabytes)) resizeTournamentTable(table, 1);
  made = true;
}

// Both tables take the largest power of two of megabytes within the width.
int64_t bytesOfWidth(int megabytes) {
  // 100 megabytes give 64, since 128 would exceed them; a width below 1 still gives 1.
  int64_t bytes = (int64_t)1 << 20;
  while (bytes * 2 <= ((int64_t)megabytes << 20)) bytes *= 2;
  return bytes;
}

bool classicTableIs(int megabytes) {
  return engine.table.whiteEntries && (int64_t)engine.table.entryCount * 32 == bytesOfWidth(megabytes);
}

bool tournamentTableIs(int megabytes) {
  return table.buckets && (int64_t)(table.bucketMask + 1) * (int64_t)sizeof(TableBucket) == bytesOfWidth(megabytes);
}

}  // namespace

int classicTableMegabytes() {
  int megabytes = (int)((int64_t)engine.table.entryCount * 32 / 1048576);
  return megabytes < 1 ? 1 : megabytes;
}

TournamentSearch& engineTournamentSearch() {
  makeOnce(classicTableMegabytes());
  return search;
}

bool resizeEngineTournamentTable(int megabytes) {
  makeOnce(1);
  return resizeTournamentTable(table, megabytes);
}

bool sizeEngineTables(SearchChoice selected, int megabytes, bool remade) {
  if (selected == SearchTournament) {
    // The other table shrinks before the selected one grows. Unless remade is set, a table already
    // of the right size is left as it is, contents included.
    if (!classicTableIs(1)) resizeTranspositionTable(engine.table, 1);
    makeOnce(1);
    return (!remade && tournamentTableIs(megabytes)) || resizeTournamentTable(table, megabytes);
  }
  makeOnce(1);
  if (!tournamentTableIs(1)) resizeTournamentTable(table, 1);
  return (!remade && classicTableIs(megabytes)) || resizeTranspositionTable(engine.table, megabytes);
}

int selectedTableMegabytes(SearchChoice selected) {
  if (selected == SearchClassic) return classicTableMegabytes();
  makeOnce(1);
  return tournamentTableMegabytes(table);
}

void newTournamentGame() {
  // Not made yet: nothing to empty, and no table for a mode that never uses it.
  if (!made) return;
  // loadInstalledBookForUci comes here too after replacing the hash keys, as entries stored under
  // the old ones would no longer match.
  clearTournamentTable(table);
  clearTournamentHistory(search);
  clearTournamentHelpers();
}
