/*
 * Gives the search the callbacks that print its progress and watch for input, and sets its limits
 * for a turn. The reporting hooks read the worker's root data at ply 1 and pick their wording from
 * xboardMode and analyzeMode at the moment of the call, so a change of mode needs no new hooks.
 * One hook detects pending input and another decides whether the search goes on.
 */
#include "console/thinking.h"

#include <cstdio>

#include "board/board.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "search/limits.h"
#include "search/timeman.h"
#include "search/worker.h"

namespace {

inline int elapsed(const SearchWorker& w) { return (int)searchElapsed(w); }

// moveIndex counts from 0: at index 4 of 30, analysis reports 25 moves left and the console shows
// (5/30). In xboard mode outside analysis nothing is printed.
void reportRootMove(const SearchWorker& w, int depth, int moveIndex, int moveCount) {
  if (engine.game.analyzeMode)
    std::printf("stat01: %d %lld %d %d %d\n", elapsed(w), (long long)w.nodeCount, depth,
                moveCount - moveIndex - 1, moveCount);
  else if (!xboardMode)
    std::printf("\r [%d] (%2d/%d)", depth, moveIndex + 1, moveCount);
}

void reportBestLine(const SearchWorker& w, int depth) {
  const MoveList& list = w.moveLists[1];
  int score = w.pvTable[1][1].score;
  char pv[PV_TEXT_SIZE];
  pvToText(pv, w.pvTable[1], 1, w.pvEnd[1]);
  int centiseconds = elapsed(w);
  // Times are in centiseconds and scores in hundredths of a pawn, so 250 and 35 show as 2.50 and
  // 0.35; the xboard line sends the raw integers.
  double seconds = centiseconds * 0.01;
  float pawns = (float)score * 0.01f;
  long long nodes = w.nodeCount;
  if (!xboardMode) {
    std::printf("\r [%d] (%2d/%d)  n: %8lld %5.2f   % 7.2f %s\n", depth, list.current + 1,
                list.count, nodes, seconds, (double)pawns, pv);
    return;
  }
  if (!postThinking) return;
  std::printf(engine.game.analyzeMode ? "%d %d %d %lld (%s\n" : "%d %d %d %lld %s\n", depth, score,
              centiseconds, nodes, pv);
  logLine(gameLog, "[%2d] (%2d/%d) n: %8lld  %5.2f   % 7.2f %s", depth, list.current + 1,
          list.count, nodes, seconds, (double)pawns, pv);
}

// The texts of a root move that failed high or low, each as it has always read.
struct FailedWindowTexts {
  // These are printf formats whose arguments reportFailedWindow fixes: both xboard texts take
  // depth, score, centiseconds, nodes and move; the console and log texts take depth, move number,
  // move count, nodes, seconds and move. A changed text must keep that order and those types.
  const char* xboard;
  const char* xboardAnalysis;
  const char* console;
  const char* log;
};

const FailedWindowTexts failedHighTexts = {
    "%d %d %d %lld %s!\n", "%d %d %d %lld (%s!\n",
    "\r [%d] (%2d/%d)  n: %8lld  %5.2f        ++ %s!\n", "[%2d] (%2d/%d) n: %8lld  %5.2f        ++ %s!"};
const FailedWindowTexts failedLowTexts = {
    "%d %d %d %lld %s?\n", "%d %d %d %lld %s?\n",
    "\r [%d] (%2d/%d)  n: %8lld  %5.2f       --  %s?\n", "[%2d] (%2d/%d) n: %8lld  %5.2f        -- %s?"};

void reportFailedWindow(const SearchWorker& w, int depth, ScoredMove move, const FailedWindowTexts& texts) {
  char moveText[8];
  moveToText(move, moveText);
  const MoveList& list = w.moveLists[1];
  double seconds = elapsed(w) * 0.01;
  long long nodes = w.nodeCount;
  if (xboardMode)
    std::printf(engine.game.analyzeMode ? texts.xboardAnalysis : texts.xboard, depth, w.root_score, elapsed(w),
                nodes, moveText);
  else
    std::printf(texts.console, depth, list.current + 2, list.count, nodes, seconds, moveText);
  logLine(gameLog, texts.log, depth, list.current + 2, list.count, nodes, seconds, moveText);
}

void reportFailHigh(const SearchWorker& w, int depth, ScoredMove move) {
  reportFailedWindow(w, depth, move, failedHighTexts);
}

void reportFailLow(const SearchWorker& w, int depth, ScoredMove move) {
  reportFailedWindow(w, depth, move, failedLowTexts);
}

void reportMate(const SearchWorker&, int) { std::printf("Mate\n"); }

bool inputArrived(SearchWorker&) { return inputPending(); }

// Input came during the search: "." asks for a status line, anything else
// ends the search and is left for the token loop.
bool continueAfterInterruption(const SearchWorker& w, int depth) {
  int c = inputReadChar();
  if (c == INPUT_EOF) return false;
  logLine(gameLog, "Interrompu pour: %c", c);
  if (c != '.') {
    // Put back so that the token loop reads the word whole: the "q" of "quit" must not be lost.
    inputUnreadChar(c);
    return false;
  }
  char rest[TEXT_SIZE];
  // The remainder of the "." line is dropped, or it would be read later as a token.
  inputReadRestOfLine(rest, sizeof rest);
  char pv[PV_TEXT_SIZE];
  pvToText(pv, w.pvTable[1], 1, w.pvEnd[1]);
  int score = w.pvTable[1][1].score;
  int centiseconds = elapsed(w);
  std::printf("%d %d %d %lld %s\n", depth, score, centiseconds, (long long)w.nodeCount, pv);
  logLine(gameLog, "%d %d %d %lld %s", depth, score, centiseconds, (long long)w.nodeCount, pv);
  return true;
}

void noIterationReport(const SearchWorker&, int) {}

}  // namespace

// The members are filled by position, and some share a signature (fail high and fail low, for
// instance), so swapping two would still compile and only show in the output.
void useClassicThinkingHooks() {
  // Root move, best line, fail high, fail low, mate, input, interruption, iteration.
  engine.search.hooks = SearchHooks{reportRootMove, reportBestLine, reportFailHigh, reportFailLow,
                                    reportMate, inputArrived, continueAfterInterruption, noIterationReport};
}

void setClassicSearchLimits() {
  // The reset comes first because the assignments below replace values it sets.
  resetSearchLimits(engine.search.limits);
  const GameClock& clock = engine.game.clock;
  engine.search.limits.allottedTime =
      computeAllotment(engine.game.position.gamePly, clock.ownTime, clock.movesPerControl);
  engine.search.limits.infinite = engine.game.analyzeMode;
}
