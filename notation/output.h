#pragma once
#include "board/board.h"
#include "log/gamelog.h"

// Room for the longest variation a pvTable row holds (five characters a move).
const int PV_TEXT_SIZE = MAX_PLY * 5 + 8;

bool moveToText(ScoredMove move, char* text);
// The move as announced to the interface: with the letter of an underpromotion.
void moveToAnnouncedText(ScoredMove move, char* text);
// Coordinate text with the letter of every promotion, queen included, as
// UCI and xboard protocol 2 write moves.
void moveToCoordinateText(ScoredMove move, char* text);
// The variation of a search's table row (indexed by column) from column
// ply, `wanted` moves at most.
void pvToText(char* text, const ScoredMove* row, int ply, int wanted);
void logBoard(const Position& pos, GameLog& log);
void boardDumpText(const Position& pos, char* text);      // the "board" command, 8 lines of 40 characters
void quitBoardDumpText(const Position& pos, char* text);  // the "quit" log entry, 8 lines of 16 characters
