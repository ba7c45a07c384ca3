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
// A new game: an empty table and ordering.
void newTournamentGame();
