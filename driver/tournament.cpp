/*
 * Keeps one tournament search and its table for the whole process, built by makeOnce on first use.
 * Each public function calls it first, so callers need no set-up of their own.
 */
#include "driver/tournament.h"

#include "search/tournament_threads.h"
#include "search/tt.h"

namespace {

TournamentSearch search;
TournamentTable table;
bool made = false;

int classicTableMegabytes() {
  // Widened to 64 bits before multiplying; 1048576 entries give 32 megabytes, and a result of 0 is
  // raised to 1.
  int megabytes = (int)((int64_t)transpositionTable.entryCount * 32 / 1048576);
  return megabytes < 1 ? 1 : megabytes;
}

void makeOnce() {
  if (made) return;
  initTournamentSearch(search);
  search.table = &table;
  // If the full size cannot be had, one megabyte is tried.
  if (!resizeTournamentTable(table, classicTableMegabytes())) resizeTournamentTable(table, 1);
  made = true;
}

}  // namespace

TournamentSearch& engineTournamentSearch() {
  makeOnce();
  return search;
}

bool resizeEngineTournamentTable(int megabytes) {
  makeOnce();
  return resizeTournamentTable(table, megabytes);
}

void newTournamentGame() {
  makeOnce();
  clearTournamentTable(table);
  clearTournamentHistory(search);
  clearTournamentHelpers();
}
