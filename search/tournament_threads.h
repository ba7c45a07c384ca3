#pragma once
#include <cstdint>

#include "search/tournament.h"

// Several tournament searches of one position at once (Lazy SMP): the main
// search, run by the caller's thread, keeps the time, reads the input and
// reports; helper threads search the same root with searches of their own
// and share its table. Helpers are started and ended only when their count
// changes, and wait between searches.

const int MAX_TOURNAMENT_THREADS = 256;

// Threads in all, the caller's included (held within 1..MAX_TOURNAMENT_THREADS).
// During a search the change waits for its end. False (the count as it was)
// when a helper's search cannot be allocated or its thread not started.
bool setTournamentThreads(int threads);
int tournamentThreads();
// The main search of game's position with every helper beside it; it returns
// when all have stopped. With one thread it is runTournamentSearch.
void runTournamentThreads(TournamentSearch& main, const Position& game, int side);
// The main search alone, the helpers left waiting (their nodes no longer count).
void runTournamentAlone(TournamentSearch& main, const Position& game, int side);
// The nodes of the search in progress or the last one: the main search's and
// every helper's (as far as they have told).
int64_t tournamentNodes(const TournamentSearch& main);
// A new game: the helpers' ordering starts empty too.
void clearTournamentHelpers();
// Every helper ended (before the process ends or the session leaves its mode).
void endTournamentThreads();
