#include "engine/game.h"

#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "engine/engine.h"

namespace {

// The en-passant targets at the root are those the last game move created.
void setRootEnPassantFromHistory() {
  engine.game.position.whiteEpSquare[1] = engine.game.position.blackEpSquare[1] = -1;
  Position& pos = engine.game.position;
  if (pos.gamePly == 0) return;
  Move last = pos.moveHistory[pos.gamePly - 1].move;
  if (movePiece(last) != PAWN) return;
  int from = moveFrom(last), to = moveTo(last);
  if (from - to == 16 && pos.squares[to] == PAWN) pos.whiteEpSquare[1] = to + 8;
  if (to - from == 16 && pos.squares[to] == -PAWN) pos.blackEpSquare[1] = to - 8;
}

}  // namespace

void playGameMove(Position& pos, ScoredMove move, int side) {
  makeMove(pos, 1, move, side);
  // Only the move just played can leave an en-passant target.
  pos.whiteEpSquare[1] = side ? pos.whiteEpSquare[2] : -1;
  pos.blackEpSquare[1] = side ? -1 : pos.blackEpSquare[2];
}

bool undoGameMove() {
  if (engine.game.position.gamePly == 0) return false;
  ScoredMove last = engine.game.position.moveHistory[engine.game.position.gamePly - 1];
  // The man on the move's square tells who played it: after "white" or
  // "black" the side to move need not be the other one.
  engine.game.sideToMove = engine.game.position.squares[moveTo(last.move)] > 0 ? 1 : 0;
  unmakeMove(engine.game.position, 1, last, engine.game.sideToMove);
  setRootEnPassantFromHistory();
  return true;
}

void editCommand(const char* token, char* replyText) {
  replyText[0] = '\0';
  if (!std::strcmp(token, "c")) {
    engine.game.editPlacesWhite = !engine.game.editPlacesWhite;
  } else if (!std::strcmp(token, "#")) {
    clearBoard(engine.game.position);
    startNewPosition();
  } else if (!std::strcmp(token, ".")) {
    engine.game.editMode = false;
    // Everything but the men is rebuilt, whether or not "#" came first.
    setUpFromSquares(engine.game.position, engine.game.position.squares);
    startNewPosition();
  } else if (std::strlen(token) >= 3) {
    int file = token[1] - 'a', rank = token[2] - '0';
    if (file < 0 || file > 7 || rank < 1 || rank > 8) return;
    int square = squareOf(file, rank);
    static const char letters[] = "PNBRQK";
    const char* found = token[0] ? std::strchr(letters, token[0]) : nullptr;
    if (found) {
      int type = (int)(found - letters) + 1;
      engine.game.position.squares[square] = (int8_t)(engine.game.editPlacesWhite ? type : -type);
    } else if (token[0] == 'x') {
      engine.game.position.squares[square] = 0;
    }
  }
}
