#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/types.h"
#include "eval/pawns.h"
#include "search/tournament_table.h"

// The tournament search: principal-variation search with the pruning and
// ordering that games reward. All of its state is one TournamentSearch,
// handed to its functions, so that several can run side by side; it
// allocates nothing and searches its own copy of the game's position.

const int TOURNAMENT_MATE = 32000;
const int TOURNAMENT_INFINITE = 32001;
// Scores from this on are mates, counted in plies from the root.
const int TOURNAMENT_MATE_FOUND = TOURNAMENT_MATE - 2 * MAX_PLY;
// The most best lines a search is asked for at once.
const int MAX_MULTI_PV = 256;
const int TOURNAMENT_CORRECTION_BITS = 14;
const int TOURNAMENT_CORRECTION_SIZE = 1 << TOURNAMENT_CORRECTION_BITS;

struct TournamentSearch;

struct TournamentLimits {
  int64_t (*clock)();   // milliseconds
  int64_t startTime;    // by that clock
  bool timed;           // soft and hard apply
  int64_t soft, hard;   // milliseconds from startTime
  bool fixedTime;       // a time per move, which is lost if not used: searched to hard
  bool infinite;        // only the front end ends it (analysis, pondering, a bare go)
  int depthLimit;       // 0: none
  int64_t nodeLimit;    // 0: none
  int mateMoves;        // 0: none; else stop on a mate in at most this many moves
  int rootMoveCount;    // 0: every legal move; else only these
  Move rootMoves[MOVE_LIST_SIZE];
  // Best lines wanted: 0 or 1 one line, as always; more: that many root
  // moves (at most the legal ones) searched each iteration, each with its
  // own line, shown only for finished iterations through the lines hook.
  int multiPv;
  int firstDepth;       // 0 or 1: from depth 1; a helper may start deeper
  // The node limit waits for depth 1 to end (a held rating's calibrated
  // searches); otherwise it holds once a root move has a score.
  bool nodeLimitAfterFirstDepth;
};

struct TournamentHooks {
  // A best line: a finished iteration (bound TableExact; the root searches
  // a full window); search.bestLine holds the line.
  void (*bestLine)(const TournamentSearch& search, int depth, int score, TableBound bound);
  // Every 1024 nodes; true stops the search. It may change search.limits
  // (a ponder hit).
  bool (*pollInput)(TournamentSearch& search);
  void (*rootMoveStarted)(const TournamentSearch& search, int depth, int moveIndex, int moveCount);
  // With several lines wanted: a finished iteration, best first in
  // search.lines[0..lineCount).
  void (*lines)(const TournamentSearch& search, int depth);
};

struct TournamentPly {
  uint64_t key;
  Move move;          // made from this node (0 for a null move)
  Move killers[2];
  int staticEval;
  int pliesFromNull;  // how far back repetitions are looked for
  bool inCheck;
  Move excluded;      // searched without this move: is the table move singular?
};

struct TournamentRootMove {
  Move move;
  int score;
  int64_t nodes;  // spent below it in the last iteration
};

struct TournamentLine {
  int score;
  int length;
  Move moves[MAX_PLY];
};

struct TournamentSearch {
  Position pos;  // its own copy of the game's position
  PawnCache pawnCache;
  TournamentTable* table;
  TournamentLimits limits;
  TournamentHooks hooks;
  int helperIndex;  // among the helpers of a search of several threads

  // Per search.
  bool stopped;
  int rootGamePly;
  int iterationDepth;
  int seldepth;
  int64_t nodes;
  int rootMoveCount;
  TournamentRootMove rootMoves[MOVE_LIST_SIZE];
  int pendingScore;  // of the root move that last beat alpha in this pass
  bool rootFailedHigh;  // this depth's window failed high: its move's bound is kept

  // Results: the last finished (or partly finished but trusted) line.
  Move bestMove;
  Move ponderMove;
  int bestScore;
  int completedDepth;
  TableBound bestBound;  // TableLower: the line is a fail high's, of the iteration a stop cut short
  int bestLength;
  Move bestLine[MAX_PLY];
  // With several lines wanted: one for each of the first lineCount root moves.
  int lineCount;
  TournamentLine lines[MAX_MULTI_PV];

  // Ordering, kept between the searches of a game.
  int32_t history[2][4096];  // by side and the move's squares, its word's low bits
  Move counterMoves[16][64];
  // A quiet move's record after the move one ply before it (the opponent's)
  // and two plies before (its own side's): [side][man][to] of the earlier
  // move, then [man][to] of this one.
  int16_t replyHistory[2][8][64][8][64];
  int16_t followUpHistory[2][8][64][8][64];
  // How far the searches found the static score off, by side to move and
  // pawn structure, in 256ths of a centipawn.
  int32_t correction[2][TOURNAMENT_CORRECTION_SIZE];

  // Working state by ply (root at ply 1).
  TournamentPly stack[MAX_PLY + 1];
  MoveList lists[MAX_PLY + 1];
  Move pv[MAX_PLY + 1][MAX_PLY + 1];
  int pvLength[MAX_PLY + 1];
  uint64_t gameKeys[HISTORY_SIZE];
  uint8_t reductions[64][64];
};

// Once, before the first search: tables, and the ordering emptied.
void initTournamentSearch(TournamentSearch& search);
// A new game: the ordering starts empty.
void clearTournamentHistory(TournamentSearch& search);
// Searches side's move in a copy of the game's position within
// search.limits; the result is in bestMove (0 when there is no legal move),
// ponderMove, bestScore, completedDepth and bestLine.
void runTournamentSearch(TournamentSearch& search, const Position& game, int side);
// The same without stepping the table's age: a helper of a search whose table
// was aged for it.
void searchTournamentTree(TournamentSearch& search, const Position& game, int side);

// "mate N" for a mate score (negative when mated), 0 for other scores.
int tournamentMateMoves(int score);
