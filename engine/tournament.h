#pragma once
#include "search/tournament.h"

// The engine's tournament search, shared by the UCI and protocol-2 front
// ends: one search object and its table.

enum SearchChoice { SearchTournament, SearchClassic };

// The search and its table, the table made at the classic table's size
// on first use.
TournamentSearch& engineTournamentSearch();
// The table anew in about this many megabytes; false (the old one kept) when
// it cannot be had.
bool resizeEngineTournamentTable(int megabytes);
// The two searches' tables for the one selected: its own at about megabytes,
// the other's at the least (1 MB), that one first so that both never hold
// the full size at once. A table of its size already is kept as it is,
// unless remade (a new Hash or memory). False when the selected one's cannot
// be had (it stays as it was).
bool sizeEngineTables(SearchChoice selected, int megabytes, bool remade);
// The megabytes the selected search's table takes, and those of the classic
// table now.
int selectedTableMegabytes(SearchChoice selected);
int classicTableMegabytes();
// A new game: an empty table and ordering.
void newTournamentGame();
