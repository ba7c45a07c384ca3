#pragma once
#include "board/board.h"

// The draw rules of the position and of the game behind it.
enum DrawReason { NoDraw = 0, DrawByRepetition = 1, DrawByMaterial = 2, DrawByFiftyMoves = 5 };

// The position stood here twice before since the last irreversible move,
// with the same side to move; with sameCastlingRights, only earlier
// positions with the castling rights of this one count.
inline bool repeatedTwiceBefore(const Position& pos, bool sameCastlingRights) {
  int n = pos.gamePly;
  int lowest = n - pos.halfmoveClock;
  if (lowest < 0) lowest = 0;
  int repetitions = 0;
  for (int i = n - 2; i >= lowest; i -= 2)
    if (pos.hashHistory[i] == pos.hashKey &&
        (!sameCastlingRights || pos.castleHistory[i] == pos.castleFlags) &&
        ++repetitions == 2)
      return true;
  return false;
}

// The search's draw rules, wider than those of chess: the placement of the
// men alone makes the position, and two minor pieces or two knight pairs
// are a draw.
inline DrawReason drawRuleReason(const Position& pos) {
  if (pos.halfmoveClock >= 100) return DrawByFiftyMoves;
  if (pos.whiteTypeCount[0] == 0 && pos.blackTypeCount[0] == 0) {
    if (pos.whiteMaterial <= 499 && pos.blackMaterial <= 499) return DrawByMaterial;
    // Two knights each and nothing else; two knights against a bare king can still mate.
    if (pos.whiteMaterial == 640 && pos.whiteTypeCount[1] == 2 && pos.blackMaterial == 640 &&
        pos.blackTypeCount[1] == 2)
      return DrawByMaterial;
  }
  if (pos.gamePly <= 2) return NoDraw;
  return repeatedTwiceBefore(pos, false) ? DrawByRepetition : NoDraw;
}

inline bool isDraw(const Position& pos) { return drawRuleReason(pos) != NoDraw; }

// Neither side can ever mate: a bare king, or a bishop each on one colour.
bool noMatePossible(const Position& pos);
// A draw by the search's rules that the rules of chess also grant, so that
// the interface may take it as a claim: a repetition with the same castling
// rights each time, or material with which neither side can ever mate.
bool drawClaimHolds(const Position& pos, DrawReason reason);
// One king a side and the side that has just moved not in check. A position
// set up by hand may break either; the board cannot represent a taken king,
// so no move is played from such a position.
bool positionIsPlayable(const Position& pos, int side);
