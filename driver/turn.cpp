/*
 * Carries one input token through the game: handleToken offers it to the edit mode, the commands
 * and "undo", and takes what is left as the user's move or the engine's cue. playUserMove and
 * engineTurn both fill the shared gameMoves from the root at ply 1 and change the game through
 * playGameMove, which keeps the root's en-passant squares in step. A completed turn flips
 * engineToMove, so a user's move is answered by the engine within the same call.
 */
#include "driver/turn.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "book/book.h"
#include "driver/commands.h"
#include "driver/settings.h"
#include "driver/thinking.h"
#include "log/gamelog.h"
#include "notation/output.h"
#include "notation/parse.h"
#include "search/limits.h"
#include "search/progress.h"
#include "search/root.h"
#include "search/search.h"
#include "search/timeman.h"

namespace {

MoveList gameMoves;

void setReply(char* replyText, const char* format, const char* token) {
  std::snprintf(replyText, TEXT_SIZE, format, token);
}

// The en-passant targets at the root are those the last game move created.
void setRootEnPassantFromHistory() {
  // Both targets are cleared first, so an empty history or a last move that was no double step
  // leaves none. A white pawn going from 52 to 36 differs by 16 and sets the target 36 + 8 = 44.
  board.whiteEpSquare[1] = board.blackEpSquare[1] = -1;
  if (board.gamePly == 0) return;
  Move last = board.moveHistory[board.gamePly - 1].move;
  if (movePiece(last) != PAWN) return;
  int from = moveFrom(last), to = moveTo(last);
  if (from - to == 16 && board.squares[to] == PAWN) board.whiteEpSquare[1] = to + 8;
  if (to - from == 16 && board.squares[to] == -PAWN) board.blackEpSquare[1] = to - 8;
}

// The pseudo-legal moves of the side to move at the root, captures first.
void generateGameMoves() {
  // Both generators add to the same list, so it has to be emptied here. King safety is left to the
  // callers: engineTurn filters the whole list, playUserMove tries out just the chosen move.
  gameMoves.count = 0;
  generateCaptures(1, sideToMove, gameMoves);
  generateQuietMoves(1, sideToMove, gameMoves);
}

inline int elapsedSinceSearchStart() { return (int)searchElapsed(); }

// Prints the move's report lines; returns the whole seconds of the search
// (at least 1) on which the speed figures are based.
int reportEngineMove(int result) {
  char pv[PV_TEXT_SIZE];
  pvToText(pv, 1);
  int elapsed = elapsedSinceSearchStart();
  // Times are in centiseconds: 250 gives 2 seconds, and 90 is raised to 1 so that the speed
  // divisions never divide by 0.
  int seconds = elapsed / 100 > 1 ? elapsed / 100 : 1;
  int score = pvTable[1][1].score;
  if (xboardMode) {
    if (result == BOOK_MOVE_RESULT) {
      char bookText[BOOK_TEXT_SIZE];
      bookCandidatesToText(bookText);
      std::printf("%d %d %d %d %s\n", searchDepth, 0, elapsedSinceSearchStart(), 0, bookText);
      logLine(gameLog, "Book move - temps: %4.2f %s", (double)elapsedSinceSearchStart(), bookText);
      if (whisperEnabled) {
        bookCandidatesToText(bookText);
        std::printf("tellics whisper %s\n", bookText);
      }
    } else {
      long long nodes = nodeCount;
      std::printf("%d %d %d %lld %s\n", searchDepth, score, elapsedSinceSearchStart(), nodes, pv);
      logLine(gameLog, "Move - %d %d %d %lld %s", searchDepth, score, elapsedSinceSearchStart(),
              nodes, pv);
      if (whisperEnabled)
        std::printf("tellics whisper ply=%d; eval=%7.2f; nps=%lldk\n", searchDepth, score * 0.01,
                    nodes / seconds / 1000);
    }
    return seconds;
  }
  elapsed = elapsedSinceSearchStart();
  int whole = elapsed / 100;
  // Reached in console mode only, where no interface sends "time" to correct the clock. Whole
  // seconds are charged: a search of 250 centiseconds costs 200.
  ownTime -= whole * 100;
  long long nps = nodeCount / (whole > 1 ? whole : 1);
  std::printf("\n\nd: %d s: %7.2f nps: %lld c: %s\n", searchDepth, score * 0.01, nps, pv);
  logLine(gameLog, "d: %d s: %3.2f nps: %lld c: %s\n", searchDepth, score * 0.01, nps, pv);
  return seconds;
}

// seconds comes from reportEngineMove, which returns at least 1, so it can serve as a divisor.
void logStatistics(int seconds) {
  logLine(gameLog, "\n\nTransposition hits: %d, collisions: %d\n", hashHits, hashCollisions);
  logLine(gameLog, "Refutation: %d\n", cutoffCount);
  logLine(gameLog, "nps: %lldk", (long long)(nodeCount / seconds / 1000));
  logLine(gameLog, "eps: %dk", evaluationCount / seconds / 1000);
}

// Goes through the reasons not to move before it searches; each of them returns false with the
// text to print, which is empty in force mode. On true the move has been played, except in
// analysis, where the board stays as it was.
bool engineTurn(const char* token, char* replyText) {
  if (!positionIsPlayable(sideToMove)) {
    setReply(replyText, "Error (illegal position): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  generateGameMoves();
  removeIllegalMoves(gameMoves, 1, sideToMove);
  if (gameMoves.count == 0) {
    // Without a legal move, a side in check is mated and any other is stalemated. This comes
    // before the draw claim, so a mate on the board wins over a draw by rule.
    if (sideToMove)
      std::strcpy(replyText, inCheck(1) ? "0-1 {Black mates}" : "1/2-1/2 {Stalemate}");
    else
      std::strcpy(replyText, inCheck(0) ? "1-0 {White mates}" : "1/2-1/2 {Stalemate}");
    logLine(gameLog, "%s", replyText);
    return false;
  }
  if (drawClaimHolds(drawRuleReason())) {
    std::strcpy(replyText, "1/2-1/2\n");
    logLine(gameLog, "%s", replyText);
    return false;
  }
  if (forceMode && !analyzeMode) {
    // Undoes the flip playUserMove has just made, so a move entered in force mode leaves
    // engineToMove unchanged. The tests above have already run, so mates and draws are still
    // announced in this mode.
    engineToMove = !engineToMove;
    replyText[0] = '\0';
    return false;
  }
  // Tested before the search, since the move found could not be added to a history that is full.
  if (board.gamePly >= MAX_GAME_PLY) {
    setReply(replyText, "Error (game too long): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  logBoard(gameLog);
  logLine(gameLog, "%s", "");
  setClassicSearchLimits();
  searchStartTime = searchLimits.clock();
  int result = think(sideToMove);
  if (analyzeMode) {
    // Nothing is played and sideToMove stays; runTokenLoop announces no move while analyzeMode is
    // set.
    engineToMove = !engineToMove;
    return true;
  }
  ScoredMove best = pvTable[1][1];
  int seconds = reportEngineMove(result);
  // The mover's side is still needed here, so sideToMove changes only afterwards.
  playGameMove(best, sideToMove);
  sideToMove = 1 - sideToMove;
  logStatistics(seconds);
  moveToAnnouncedText(best, replyText);
  logLine(gameLog, "My move: %s", replyText);
  char research[64];
  std::snprintf(research, sizeof research, "pvsresearch: %d\n", pvsresearch);
  logLine(gameLog, "%s", research);
  engineToMove = !engineToMove;
  return true;
}

// The user's move: parsed, found among the generated moves, tried for check.
bool playUserMove(const char* token, char* replyText) {
  logLine(gameLog, sideToMove ? "Blanc (%d): %s" : "Noir (%d): %s", board.gamePly / 2 + 1, token);
  ScoredMove parsed;
  if (!parseCoordinateMove(token, 1, sideToMove, parsed)) {
    setReply(replyText, "Illegal move (parsing): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  if (!positionIsPlayable(sideToMove)) {
    setReply(replyText, "Illegal move (illegal position): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  generateGameMoves();
  const ScoredMove* found = findSameMove(gameMoves, parsed.move);
  if (!found) {
    setReply(replyText, "Illegal move: %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  // The generated entry is played, not the parsed one, which serves only to find it.
  ScoredMove move = *found;
  // Tried at ply 0 and taken back at once. sideToMove has not changed yet, so inCheck asks about
  // the mover's own king, as when a pinned man leaves its line.
  makeMove(0, move, sideToMove);
  bool exposesKing = inCheck(sideToMove) != 0;
  unmakeMove(0, move, sideToMove);
  if (exposesKing) {
    setReply(replyText, "Illegal move: %s", token);
    logLine(gameLog, "Coup illégale, met en echec: %s", token);
    return false;
  }
  if (board.gamePly >= MAX_GAME_PLY) {
    setReply(replyText, "Error (game too long): %s", token);
    logLine(gameLog, "%s", replyText);
    return false;
  }
  playGameMove(move, sideToMove);
  if (forceMode) std::printf("%s\n", token);
  sideToMove = 1 - sideToMove;
  engineToMove = !engineToMove;
  return true;
}

}  // namespace

void playGameMove(ScoredMove move, int side) {
  // Made at ply 1, the move leaves its en-passant target at index 2; the lines below bring it down
  // to index 1, where the next root move generation expects it.
  makeMove(1, move, side);
  // Only the move just played can leave an en-passant target.
  board.whiteEpSquare[1] = side ? board.whiteEpSquare[2] : -1;
  board.blackEpSquare[1] = side ? -1 : board.blackEpSquare[2];
}

bool undoGameMove() {
  if (board.gamePly == 0) return false;
  ScoredMove last = board.moveHistory[board.gamePly - 1];
  // The man on the move's square tells who played it: after "white" or
  // "black" the side to move need not be the other one.
  sideToMove = board.squares[moveTo(last.move)] > 0 ? 1 : 0;
  unmakeMove(1, last, sideToMove);
  // Called after the ply is gone, so the last history entry is now the move before the one undone.
  setRootEnPassantFromHistory();
  return true;
}

bool handleToken(const char* token, char* replyText) {
  logLine(gameLog, "force = %d", forceMode ? 1 : 0);
  // Edit mode comes first, so even a command name such as "new" is taken as an edit token until
  // "." ends the mode.
  if (editMode) {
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
    // undoGameMove has given the turn to the side whose move was taken back, and engineTurn goes
    // on for that side.
    return engineTurn(token, replyText);
  }
  // When the engine is due to move and force mode is off, the token is just a cue and is not
  // parsed as a move. Otherwise it must be a legal move before engineTurn is reached.
  if (!engineToMove || forceMode) {
    if (!playUserMove(token, replyText)) return false;
  }
  return engineTurn(token, replyText);
}
