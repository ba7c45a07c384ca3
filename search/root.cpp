#include "search/root.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "driver/gamelog.h"
#include "driver/input.h"
#include "driver/state.h"
#include "eval/evaluate.h"
#include "notation/output.h"
#include "search/search.h"
#include "search/state.h"
#include "search/timeman.h"
#include "search/tt.h"

int32_t fixedDepthLimit = 0;
void pollClockAndInput();

namespace {

inline MoveList& rootList() { return board.moveLists[1]; }

inline int elapsed() { return (int)(readClock() - searchStartTime); }

void sortRootList() {
  MoveList& list = rootList();
  for (int i = 0; i < list.count - 1; i++)
    for (int j = i + 1; j < list.count; j++)
      if (list.moves[i].score < list.moves[j].score) {
        ScoredMove swap = list.moves[i];
        list.moves[i] = list.moves[j];
        list.moves[j] = swap;
      }
}

void orderRootMoves(int side) {
  MoveList& list = rootList();
  for (int i = 0; i < list.count; i++) {
    ScoredMove m = list.moves[i];
    makeMove(1, m, side);
    int score = evaluate(1, side, -INFINITE_SCORE, INFINITE_SCORE);
    if (!side) score = -score;
    if (moveCaptured(m.move) != 0) score -= pieceValue[movePiece(m.move)];
    list.moves[i].score = score;
    unmakeMove(1, m, side);
  }
  sortRootList();
}

void reportFailHigh(int depth, const char* moveText) {
  MoveList& list = rootList();
  double seconds = elapsed() * 0.01;
  if (xboardMode)
    std::printf(analyzeMode ? "%d %d %d %d (%s!\n" : "%d %d %d %d %s!\n", depth, root_score,
                elapsed(), nodeCount, moveText);
  else
    std::printf("\r [%d] (%2d/%d)  n: %8d  %5.2f        ++ %s!\n", depth, list.current + 2,
                list.count, nodeCount, seconds, moveText);
  logLine(gameLog, "[%2d] (%2d/%d) n: %8d  %5.2f        ++ %s!", depth, list.current + 2,
          list.count, nodeCount, seconds, moveText);
}

void reportFailLow(int depth, const char* moveText) {
  MoveList& list = rootList();
  double seconds = elapsed() * 0.01;
  if (xboardMode)
    std::printf("%d %d %d %d %s?\n", depth, root_score, elapsed(), nodeCount, moveText);
  else
    std::printf("\r [%d] (%2d/%d)  n: %8d  %5.2f       --  %s?\n", depth, list.current + 2,
                list.count, nodeCount, seconds, moveText);
  logLine(gameLog, "[%2d] (%2d/%d) n: %8d  %5.2f        -- %s?", depth, list.current + 2,
          list.count, nodeCount, seconds, moveText);
}

// Input came during the search: "." asks for a status line, anything else
// ends the search and is left for the driver.
bool continueAfterInterruption(int depth) {
  int c = inputReadChar();
  if (c == INPUT_EOF) return false;
  logLine(gameLog, "Interrompu pour: %c", c);
  if (c != '.') {
    inputUnreadChar(c);
    return false;
  }
  char rest[TEXT_SIZE];
  inputReadRestOfLine(rest, sizeof rest);
  char pv[PV_TEXT_SIZE];
  pvToText(pv, 1);
  int score = pvTable[1][1].score;
  int centiseconds = elapsed();
  std::printf("%d %d %d %d %s\n", depth, score, centiseconds, nodeCount, pv);
  logLine(gameLog, "%d %d %d %d %s", depth, score, centiseconds, nodeCount, pv);
  abortSearch = 0;
  return true;
}

}  // namespace

bool nextRootMove(int /*side*/) {
  MoveList& list = rootList();
  list.current++;
  return list.current < list.count;
}

void printThinking(int depth) {
  MoveList& list = rootList();
  pvEnd[1] = depth;
  pvTable[1][1].score = board.currentMoves.moves[1].score;
  int score = pvTable[1][1].score;
  char pv[PV_TEXT_SIZE];
  pvToText(pv, 1);
  int centiseconds = elapsed();
  double seconds = centiseconds * 0.01;
  float pawns = (float)score * 0.01f;
  if (!xboardMode) {
    std::printf("\r [%d] (%2d/%d)  n: %8d %5.2f   % 7.2f %s\n", depth, list.current + 1, list.count,
                nodeCount, seconds, (double)pawns, pv);
    return;
  }
  if (!postThinking) return;
  std::printf(analyzeMode ? "%d %d %d %d (%s\n" : "%d %d %d %d %s\n", depth, score, centiseconds,
              nodeCount, pv);
  logLine(gameLog, "[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, list.current + 1, list.count,
          nodeCount, seconds, (double)pawns, pv);
}

int32_t searchRoot(int depth, int side, int alpha, int beta) {
  MoveList& list = rootList();
  pollClockAndInput();
  while (nextRootMove(side)) {
    if (analyzeMode)
      std::printf("stat01: %d %d %d %d %d\n", elapsed(), nodeCount, searchDepth,
                  list.count - list.current - 1, list.count);
    else if (!xboardMode)
      std::printf("\r [%d] (%2d/%d)", searchDepth, list.current + 1, list.count);
    nodeCount++;
    ScoredMove m = list.moves[list.current];
    makeMove(1, m, side);
    board.currentMoves.moves[1] = m;
    int ext = 0;
    if (inCheck(1 - side)) {
      board.inCheckAtPly[2] = 1;
      ext = 1;
    } else {
      board.inCheckAtPly[2] = 0;
    }
    int newDepth = depth - 1 + ext;
    auto child = [&](int a, int b) {
      return newDepth > 0 ? -pvSearch(newDepth, 2, 1 - side, a, b, true)
                          : -quiescence(2, 1 - side, a, b);
    };
    int score;
    if (list.current == 0) {
      score = child(-beta, -alpha);
    } else {
      score = child(-alpha - 1, -alpha);
      if (score > alpha && score < beta) score = child(-beta, -alpha);
    }
    board.currentMoves.moves[1].score = score;
    list.moves[list.current].score = score;
    unmakeMove(1, m, side);
    if (timeUp && !analyzeMode) continue;
    if (score > alpha) {
      pvTable[1][1] = board.currentMoves.moves[1];
      pvEnd[1] = pvEnd[2];
      for (int column = 2; column <= pvEnd[2] && column < MAX_PLY; column++)
        pvTable[1][column] = pvTable[2][column];
      printThinking(searchDepth);
      if (score >= beta) return score;
      alpha = score;
    } else if (list.current == 0) {
      return alpha;
    }
  }
  return alpha;
}

int32_t think(int side) {
  hashCollisions = 0;
  hashHits = 0;
  cutoffCount = 0;
  pvsresearch = 0;

  MoveList& list = rootList();
  list.count = 0;
  generateCaptures(1, side, list);
  generateQuietMoves(1, side, list);
  removeIllegalMoves(list, 1, side);

  if (chooseBookMove(side, list)) return BOOK_MOVE_RESULT;

  orderRootMoves(side);
  searchStartTime = readClock();
  allottedTime = computeAllotment(board.gamePly, ownTime, movesPerControl);

  nodeCount = 0;
  evaluationCount = 0;
  searchDepth = 1;
  abortSearch = 0;
  timeextension = 0;
  timeUp = false;
  pvTable[1][1].score = 0;

  for (;;) {
    int depth = searchDepth;
    if (timeUp && !analyzeMode) break;
    list.current = -1;
    if (depth == 1) {
      root_alpha = -INFINITE_SCORE;
      root_beta = INFINITE_SCORE;
    } else {
      root_alpha = prev_root_score - 40;
      root_beta = prev_root_score + 40;
      logLine(gameLog, "root_alpha = %d, root_beta = %d", root_alpha, root_beta);
    }
    root_score = searchRoot(depth, side, root_alpha, root_beta);

    char moveText[8];
    if (root_score >= root_beta) {
      root_alpha = root_beta - 1;
      root_beta = INFINITE_SCORE;
      moveToText(list.moves[list.current], moveText);
      list.current--;
      reportFailHigh(depth, moveText);
      root_score = searchRoot(depth, side, root_alpha, root_beta);
    } else if (root_score <= root_alpha && !timeUp && !abortSearch) {
      root_alpha = -INFINITE_SCORE;
      moveToText(list.moves[list.current], moveText);
      list.current--;
      reportFailLow(depth, moveText);
      root_score = searchRoot(depth, side, root_alpha, root_beta);
    }

    if (abortSearch && !continueAfterInterruption(depth)) break;
    if (!analyzeMode) {
      if (root_score > 29949) {
        std::printf("Mate\n");
        break;
      }
      if (root_score < -29949) break;
    }
    if (depth > 39 && root_score == 0) break;
    if (list.count == 1 && depth > 3) break;
    sortRootList();
    searchDepth = depth + 1;
    prev_root_score = root_score;
    if (searchDepth > 59) break;
    if (fixedDepthLimit > 0 && searchDepth > fixedDepthLimit) break;
  }
  if (abortSearch) logLine(gameLog, "Abort est a true");
  searchDepth--;
  return pvTable[1][1].score;
}
