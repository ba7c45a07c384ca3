#pragma once
#include "board/types.h"
#include "log/gamelog.h"

// Room for the longest variation a pvTable row holds (five characters a move).
const int PV_TEXT_SIZE = MAX_PLY * 5 + 8;
// Room for a candidate list of every legal move ("a7a8: 100%, " at most 12 each).
const int BOOK_TEXT_SIZE = MOVE_LIST_SIZE * 12 + 16;

bool moveToText(ScoredMove move, char* text);
// The move as announced to the interface: with the letter of an underpromotion.
void moveToAnnouncedText(ScoredMove move, char* text);
// Coordinate text with the letter of every promotion, queen included, as
// UCI and xboard protocol 2 write moves.
void moveToCoordinateText(ScoredMove move, char* text);
// The variation of pvTable row ply from column ply, pvEnd[ply] moves at most.
void pvToText(char* text, int ply);
void bookCandidatesToText(char* text);
void logBoard(GameLog& log);
void boardDumpText(char* text);     // the "board" command, 8 lines of 40 characters
void quitBoardDumpText(char* text); // the "quit" log entry, 8 lines of 16 characters
