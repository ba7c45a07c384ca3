/*
 * Decides what a token does: edit the board, run a command, take back a half-move, or be played as
 * a move that the engine then answers. handleToken tries these in that order, and engineTurn tests
 * for the end of the game, searches, plays and announces the engine's move. The flags
 * engineToMove, forceMode and analyzeMode steer the path; a user's move and a finished engine turn
 * each flip engineToMove, so a normal exchange leaves it as it began. The result is true only when
 * the engine has searched; otherwise the reply holds an error or a game result, or is empty.
 */
#include "console/turn.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "book/book.h"
#include "console/commands.h"
#include "console/thinking.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/settings.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "notation/parse.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/worker.h"

namespace {

// Shared by the user's and the engine's turn and refilled by generateGameMoves, so an entry needed
// beyond that must be copied out.
MoveList gameMoves;

void setReply(char* replyText, const char* format, const char* token) {
  std::snprintf(replyText, TEXT_SIZE, format, token);
}

// The pseudo-legal moves of the side to move at the root, captures first.
void generateGameMoves() {
  gameMoves.count = 0;
  generateCaptures(engine.game.position, 1, engine.game.sideToMove, gameMoves);
  generateQuietMoves(engine.game.position, 1, engine.game.sideToMove, gameMoves);
}

inline int elapsedSinceSearchStart() { return (int)searchElapsed(engine.search); }

// Prints the move's report lines; returns the whole seconds of the search
// (at least 1) on which the speed figures are based.
int reportEngineMove(bool fromBook, const SearchResult& result) {
  char pv[PV_TEXT_SIZE];
  pvToText(pv, result.line, 1, result.lineEnd);
  int elapsed = elapsedSinceSearchStart();
  // Elapsed time is in centiseconds: 250 gives 2, while 40 would give 0 and is raised to 1,
  // because the speed figures here and in logStatistics divide by it.
  int seconds = elapsed / 100 > 1 ? elapsed / 100 : 1;
  int score = result.score;
  if (xboardMode) {
    if (fromBook) {
      char bookText[BOOK_TEXT_SIZE];
      bookCandidatesToText(engine.bookChoice, bookText);
      std::printf("%d %d %d %d %s\n", result.depth, 0, elapsedSinceSearchStart(), 0, bookText);
      logLine(gameLog, "Book move - temps: %4.2f %s", (double)elapsedSinceSearchStart(), bookText);
      if (whisperEnabled) {
        bookCandidatesToText(engine.bookChoice, bookText);
        std::printf("tellics whisper %s\n", bookText);
      }
    } else {
      long long nodes = result.nodes;
      std::printf("%d %d %d %lld %s\n", result.depth, score, elapsedSinceSearchStart(), nodes, pv);
      logLine(gameLog, "Move - %d %d %d %lld %s", result.depth, score, elapsedSinceSearchStart(), nodes, pv);
      if (whisperEnabled)
        std::printf("tellics whisper ply=%d; eval=%7.2f; nps=%lldk\n", result.depth, score * 0.01,
                    nodes / seconds / 1000);
    }
    return seconds;
  }
  elapsed = elapsedSinceSearchStart();
  int whole = elapsed / 100;
  // The console path charges the engine's clock itself, in whole seconds: 250 centiseconds of
  // thought cost 200. In xboard mode the function has already returned, and the "time" command
  // sets the clock.
  engine.game.clock.ownTime -= whole * 100;
  long long nps = result.nodes / (whole > 1 ? whole : 1);
  std::printf("\n\nd: %d s: %7.2f nps: %lld c: %s\n", result.depth, score * 0.01, nps, pv);
  logLine(gameLog, "d: %d s: %3.2f nps: %lld c: %s\n", result.depth, score * 0.01, nps, pv);
  return seconds;
}

void logStatistics(const SearchResult& result, int seconds) {
  logLine(gameLog, "\n\nTransposition hits: %d, collisions: %d\n", result.hashHits, result.hashCollisions);
  logLine(gameLog, "Refutation: %d\n", result.cutoffs);
  logLine(gameLog, "nps: %lldk", (long long)(result.nodes / seconds / 1000));
  logLine(gameLog, "eps: %dk", result.evaluations / seconds / 1000);
}

bool engineTurn(const char* token, char* replyText) {
  if (!positionIsPlayable(engine.game.position, engine.game.sideToMove)) {
    setReply(replyText, "Error (illegal position): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  generateGameMoves();
  removeIllegalMoves(engine.game.position, gameMoves, 1, engine.game.sideToMove);
  // The list now holds legal moves only, so an empty one means the game is over, and check alone
  // tells mate from stalemate. This comes before the draw rules, so a mating move that also
  // completes a draw condition counts as mate.
  if (gameMoves.count == 0) {
    if (engine.game.sideToMove)
      std::strcpy(replyText, inCheck(engine.game.position, 1) ? "0-1 {Black mates}" : "1/2-1/2 {Stalemate}");
    else
      std::strcpy(replyText, inCheck(engine.game.position, 0) ? "1-0 {White mates}" : "1/2-1/2 {Stalemate}");
    logLine(gameLog, "%s", replyText);
    return false;
  }
  if (drawClaimHolds(engine.game.position, drawRuleReason(engine.game.position))) {
    std::strcpy(replyText, "1/2-1/2\n");
    logLine(gameLog, "%s", replyText);
    return false;
  }
  // Force mode stops here, after the tests for the end of the game, so results are still announced
  // for moves entered by hand. After a user's move the flip undoes the one playUserMove made.
  if (engine.game.forceMode && !engine.game.analyzeMode) {
    engine.game.engineToMove = !engine.game.engineToMove;
    replyText[0] = '\0';
    return false;
  }
  if (engine.game.position.gamePly >= MAX_GAME_PLY) {
    setReply(replyText, "Error (game too long): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  logBoard(engine.game.position, gameLog);
  logLine(gameLog, "%s", "");
  setClassicSearchLimits();
  // The clock function belongs to the limits, so they must be set before the start time is read.
  engine.search.searchStartTime = engine.search.limits.clock();
  static SearchResult result;
  bool fromBook = engineThink(engine.game.sideToMove, result);
  // Analysis plays nothing: the position and the side to move stay, and the reply remains empty as
  // interpretCommand left it.
  if (engine.game.analyzeMode) {
    engine.game.engineToMove = !engine.game.engineToMove;
    return true;
  }
  ScoredMove best = result.best;
  int seconds = reportEngineMove(fromBook, result);
  playGameMove(engine.game.position, best, engine.game.sideToMove);
  // Flipped only after playGameMove, which needs the colour that is moving.
  engine.game.sideToMove = 1 - engine.game.sideToMove;
  logStatistics(result, seconds);
  moveToAnnouncedText(best, replyText);
  logLine(gameLog, "My move: %s", replyText);
  char research[64];
  std::snprintf(research, sizeof research, "pvsresearch: %d\n", result.researches);
  logLine(gameLog, "%s", research);
  engine.game.engineToMove = !engine.game.engineToMove;
  return true;
}

// The user's move: parsed, found among the generated moves, tried for check.
bool playUserMove(const char* token, char* replyText) {
  // gamePly counts half-moves: with 5 played, 5 / 2 + 1 = 3, Black's third move.
  logLine(gameLog, engine.game.sideToMove ? "Blanc (%d): %s" : "Noir (%d): %s",
          engine.game.position.gamePly / 2 + 1, token);
  ScoredMove parsed;
  if (!parseCoordinateMove(engine.game.position, token, 1, engine.game.sideToMove, parsed)) {
    setReply(replyText, "Illegal move (parsing): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  if (!positionIsPlayable(engine.game.position, engine.game.sideToMove)) {
    setReply(replyText, "Illegal move (illegal position): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  generateGameMoves();
  // The generated entry is the one played; the parsed move serves only to find it.
  const ScoredMove* found = findSameMove(gameMoves, parsed.move);
  if (!found) {
    setReply(replyText, "Illegal move: %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  ScoredMove move = *found;
  // Generated moves may leave the king attacked, so the move is made, tested and unmade with the
  // same side. The trial comes before playGameMove, so a refused move changes neither the game nor
  // its flags.
  makeMove(engine.game.position, 0, move, engine.game.sideToMove);
  bool exposesKing = inCheck(engine.game.position, engine.game.sideToMove) != 0;
  unmakeMove(engine.game.position, 0, move, engine.game.sideToMove);
  if (exposesKing) {
    setReply(replyText, "Illegal move: %s", token);
    logLine(gameLog, "Coup illégale, met en echec: %s", token);
    return false;
  }
  if (engine.game.position.gamePly >= MAX_GAME_PLY) {
    setReply(replyText, "Error (game too long): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  playGameMove(engine.game.position, move, engine.game.sideToMove);
  if (engine.game.forceMode) std::printf("%s\n", token);
  engine.game.sideToMove = 1 - engine.game.sideToMove;
  engine.game.engineToMove = !engine.game.engineToMove;
  return true;
}

}  // namespace

bool handleToken(const char* token, char* replyText) {
  logLine(gameLog, "force = %d", engine.game.forceMode ? 1 : 0);
  if (engine.game.editMode) {
    editCommand(token, replyText);
    logLine(gameLog, "Edit command: %s", token);
    return false;
  }
  if (interpretCommand(token, replyText)) {
    logLine(gameLog, "Command: %s", token);
    return false;
  }
  if (!std::strcmp(token, "undo")) {
    if (!undoGameMove()) {
      // Nothing to take back: the board stays as it is and the engine does not move.
      setReply(replyText, "Error (no move to undo): %s", token);
      logLine(gameLog, "%s", replyText);
      return false;
    }
    return engineTurn(token, replyText);
  }
  // After "go" both tests fail, so the token is not read as a move and the engine plays at once.
  // In force mode a token is tried as a move even with engineToMove set, which is how moves are
  // entered during analysis.
  if (!engine.game.engineToMove || engine.game.forceMode) {
    if (!playUserMove(token, replyText)) return false;
  }
  return engineTurn(token, replyText);
}
