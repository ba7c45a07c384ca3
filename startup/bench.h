#pragma once

// The engine's own search to a fixed depth on a fixed set of positions. Its
// node counts, scores and variations are the search's fingerprint; every
// build must print the same. Reads no file and writes no game log. With
// engineTotalLine, a last line "NODES nodes NPS nps". Returns the exit status.
int runBench(int depth, bool engineTotalLine);
// The same positions with the tournament search, each from an empty table
// and ordering: its own fingerprint, with the same last line when asked.
int runTournamentBench(int depth, bool engineTotalLine);
// A depth from 1 to the deepest ply the search reaches.
bool readBenchDepth(const char* text, int& depth);

const int DEFAULT_BENCH_DEPTH = 8;
const int DEFAULT_TOURNAMENT_BENCH_DEPTH = 12;
