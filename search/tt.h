#pragma once
#include <cstdint>

#include "board/board.h"

struct SearchWorker;

// Results of a search node, one array per side to move, since the key does
// not hold the side. Emptied after every input token.
struct HashEntry {
  uint64_t data;  // depth 0-11, move 12-43, score 44-59, bound 61-62
  uint64_t key;
};

enum BoundType { BoundExact = 1, BoundUpper = 2, BoundLower = 3 };
enum ProbeResult { ProbeMiss = 0, ProbeExact = 1, ProbeUpperCut = 2, ProbeLowerCut = 3, ProbeNoCut = 4 };

// The classic search's table; its owner hands it to the functions below and
// to each search through its worker.
struct TranspositionTable {
  HashEntry* whiteEntries;
  HashEntry* blackEntries;
  int32_t entryCount;
  int32_t indexMask;
  bool dirty;  // something was stored since the last clear
};

const int MAX_TABLE_WIDTH = 2047;

// Sizes and allocates the table for a width in megabytes (1..2047) and prints
// its three size lines; false (nothing printed) when the width is out of range
// or the arrays cannot be allocated.
bool createTranspositionTable(TranspositionTable& table, int widthMegabytes);
// The same without the size lines, for front ends that report it their own way.
// Every page of a new table is written at once, so that no search pays for it.
bool resizeTranspositionTable(TranspositionTable& table, int widthMegabytes);
// The three size lines of the table, each after prefix.
void printTranspositionTableSize(const TranspositionTable& table, const char* prefix);
void releaseTranspositionTable(TranspositionTable& table);
void clearTranspositionTable(TranspositionTable& table);
// The move of the exact result stored for pos with side to move, or 0.
Move exactTableMove(const TranspositionTable& table, const Position& pos, int side);
// A probe and the stores work on the table of the worker's search.
ProbeResult probe(SearchWorker& w, int ply, int depth, int side, int& alpha, int& beta);
bool storeLowerBound(SearchWorker& w, int ply, int depth, int side, int score);
bool storeResult(SearchWorker& w, int ply, int depth, int side, int score, int startAlpha);
