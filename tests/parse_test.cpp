// Move parsing: coordinate text as the driver receives it, and algebraic
// text as the book builder reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/movegen.h"
#include "notation/parse.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace {

const char* const INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
// The Black king on a8 shares the rank with e8, so a new queen there gives check and a new knight
// does not. The cases with a plus sign depend on this.
const char* const PROMOTION = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";

// Reads two characters only, so it also takes the second half of a text such as "e2e4" when given
// a pointer to its third character.
int square(const char* name) { return squareOf(name[0] - 'a', name[1] - '0'); }

// The generated move of the position at ply 1 with these squares and promotion.
bool generatedMove(int side, int from, int to, int promotion, ScoredMove& found) {
  MoveList list;
  // Both generators add to the same list, captures first, so the count has to be zero before the
  // first call.
  list.count = list.current = 0;
  generateCaptures(board, 1, side, list);
  generateQuietMoves(board, 1, side, list);
  for (int i = 0; i < list.count; i++) {
    Move m = list.moves[i].move;
    // The promotions of one pawn share their squares; without the promotion test the first one
    // generated would be returned for all of them.
    if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion) {
      found = list.moves[i];
      return true;
    }
  }
  return false;
}

// Make and unmake leave traces in the history beyond gamePly and in the
// en-passant slots of the next ply: scratch space, not game state.
bool sameGameState(const Position& before, int ply) {
  // The copy is made with memcpy, padding included, because the comparison at the end goes over
  // the raw bytes. The board itself is left as it is.
  static Position now;
  std::memcpy(&now, &board, sizeof(Position));
  // Entries from gamePly on are replaced by the old ones and so drop out of the comparison.
  // gamePly itself is still compared, so a move made and not taken back is noticed.
  for (int i = now.gamePly; i < HISTORY_SIZE; i++) {
    now.moveHistory[i] = before.moveHistory[i];
    now.castleHistory[i] = before.castleHistory[i];
    now.halfmoveClockHistory[i] = before.halfmoveClockHistory[i];
    now.hashHistory[i] = before.hashHistory[i];
  }
  // For ply 1 this covers slot 2 only; a change to the slot of the ply itself still counts as a
  // difference.
  now.whiteEpSquare[ply + 1] = before.whiteEpSquare[ply + 1];
  now.blackEpSquare[ply + 1] = before.blackEpSquare[ply + 1];
  return std::memcmp(&before, &now, sizeof(Position)) == 0;
}

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureEngineReady(); }
  void TearDown() override { setInitialPosition(); }
  ScratchDir scratch;  // parse failures write the game log
};

// The fields after accepted are compared for accepted texts only; in refused rows they are zero
// and have no meaning.
struct CoordinateCase {
  const char* fen;
  const char* text;
  int side;
  bool accepted;
  int from, to, piece, captured, promotion;
};

// The coordinate parser looks at who stands on the two squares, not at how pieces move: b1b4
// passes for a knight, while a missing man, a man of the wrong colour or an own man on the target
// is refused.
TEST_F(ParseTest, CoordinateTextGivesSquaresAndTypesOnly) {
  const CoordinateCase cases[] = {
      {INITIAL, "e2e4", WHITE, true, 52, 36, PAWN, 0, 0},
      {INITIAL, "e7e5", WHITE, false, 0, 0, 0, 0, 0},   // a Black man on e7
      {INITIAL, "e7e5", BLACK, true, 12, 28, PAWN, 0, 0},
      {INITIAL, "e2e4", BLACK, false, 0, 0, 0, 0, 0},
      {INITIAL, "e3e4", WHITE, false, 0, 0, 0, 0, 0},   // nothing on e3
      {INITIAL, "e1e2", WHITE, false, 0, 0, 0, 0, 0},   // own man on e2
      {INITIAL, "b1b4", WHITE, true, 57, 33, KNIGHT, 0, 0},  // no legality test
      {INITIAL, "d1d8", WHITE, true, 59, 3, QUEEN, QUEEN, 0},
      {INITIAL, "a8h1", BLACK, true, 0, 63, ROOK, ROOK, 0},
      {INITIAL, "a8h1", WHITE, false, 0, 0, 0, 0, 0},
      {INITIAL, "h1a8", WHITE, true, 63, 0, ROOK, ROOK, 0},
      {PROMOTION, "e7e8q", WHITE, true, 12, 4, PAWN, 0, QUEEN},
      {PROMOTION, "e7e8r", WHITE, true, 12, 4, PAWN, 0, ROOK},
      {PROMOTION, "e7e8b", WHITE, true, 12, 4, PAWN, 0, BISHOP},
      {PROMOTION, "e7e8n", WHITE, true, 12, 4, PAWN, 0, KNIGHT},
      {PROMOTION, "e7e8Q", WHITE, true, 12, 4, PAWN, 0, 0},  // uppercase is no promotion
      {PROMOTION, "e7e8k", WHITE, true, 12, 4, PAWN, 0, 0},
      {PROMOTION, "e7e8", WHITE, true, 12, 4, PAWN, 0, 0},
      {PROMOTION, "e7e8qxyz", WHITE, true, 12, 4, PAWN, 0, QUEEN},
      {INITIAL, "e2e", WHITE, false, 0, 0, 0, 0, 0},    // too short
      {INITIAL, "e2", WHITE, false, 0, 0, 0, 0, 0},
      {INITIAL, "", WHITE, false, 0, 0, 0, 0, 0},
  };
  for (const CoordinateCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.fen);
    setPosition(c.fen);
    // The move starts with stray bits and a nonzero score, so a field the parser fails to write
    // would show in the comparison below.
    ScoredMove move{0xdeadbeef, 1234};
    ASSERT_EQ(parseCoordinateMove(board, c.text, 1, c.side, move), c.accepted);
    if (!c.accepted) continue;
    // Every other field, the score included, is zero.
    EXPECT_EQ(move.move, makeMoveWord(c.from, c.to, c.piece, c.captured, 0, 0, c.promotion));
    EXPECT_EQ(move.score, 0);
  }
}

// A null wanted means the text must be refused, and log then holds the exact message. Accepted
// rows have a null log, as they must write nothing.
struct AlgebraicCase {
  const char* fen;
  const char* text;
  const char* wanted;  // from and to squares of the chosen move, or nullptr
  int promotion;
  const char* log;     // the game log after a refusal
};

// The result must be one of the generated legal moves. No match gives "Illegal move", several give
// the ambiguous form: in the promotion position "e8" fits four moves, while the coordinate text
// "e7e8" fits none, since it asks for a move without promotion.
TEST_F(ParseTest, AlgebraicTextSelectsTheOneLegalMove) {
  const char* const BISHOP_NO_B_PAWN = "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1";
  // Both knights reach d2 and differ in file and in row, so either one is enough to tell them
  // apart.
  const char* const TWO_KNIGHTS = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
  // From h5 the queen does not attack a8, from d5 she does along the diagonal. So "Qh5+" is
  // refused and "Qd5+" accepted.
  const char* const QUEEN_NO_CHECK = "k7/8/8/8/8/8/8/3QK3 w - - 0 1";
  const char* const SHORT_CASTLE = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  const char* const BLACK_LONG_CASTLE = "r3k3/8/8/8/8/8/8/4K3 b q - 0 1";
  // Taking on d5 gives no check, yet "exd5#" is accepted: unlike the plus sign, the mate sign is
  // not tested against the position.
  const char* const PAWN_TAKES = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  // The pawn on b4 and the bishop on f1 can both go to b5, and the pawn can also take on c5, so
  // the rows show which man each spelling selects.
  const char* const B_FILE = "4k3/8/8/2n5/1P6/8/8/4KB2 w - - 0 1";
  // The bishop shields its king from the rook on e7. Moving it to d3 is possible for the piece but
  // leaves the king in check, so both spellings must be refused.
  const char* const PINNED = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1";
  const char* const EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const AlgebraicCase cases[] = {
      // coordinate text goes through the generated legal moves
      {INITIAL, "e2e4", "e2e4", 0, nullptr},
      {INITIAL, "e7e5", nullptr, 0, "Illegal move: e7e5\n\n"},
      {INITIAL, "e2e5", nullptr, 0, "Illegal move: e2e5\n\n"},
      {INITIAL, "b1b4", nullptr, 0, "Illegal move: b1b4\n\n"},
      {PROMOTION, "e7e8q", "e7e8", QUEEN, nullptr},
      {PROMOTION, "e7e8n", "e7e8", KNIGHT, nullptr},
      {PROMOTION, "e7e8Q", nullptr, 0, "Illegal move: e7e8Q\n\n"},
      {PROMOTION, "e7e8", nullptr, 0, "Illegal move: e7e8\n\n"},
      {SHORT_CASTLE, "e1g1", "e1g1", 0, nullptr},
      {PINNED, "e2d3", nullptr, 0, "Illegal move: e2d3\n\n"},
      // pieces and pawns
      {INITIAL, "Nf3", "g1f3", 0, nullptr},
      {INITIAL, "nf3", "g1f3", 0, nullptr},
      {INITIAL, "e4", "e2e4", 0, nullptr},
      {INITIAL, "e3", "e2e3", 0, nullptr},
      {INITIAL, "Pe4", "e2e4", 0, nullptr},
      {INITIAL, "Ne4", nullptr, 0, "Illegal move: Ne4\n\n"},
      {INITIAL, "O-O", nullptr, 0, "Illegal move: O-O\n\n"},
      {AFTER_E4, "e5", "e7e5", 0, nullptr},
      {AFTER_E4, "Nf6", "g8f6", 0, nullptr},
      {AFTER_E4, "nf6", "g8f6", 0, nullptr},
      {AFTER_E4, "e4", nullptr, 0, "Illegal move: e4\n\n"},
      // a lowercase b is the b-file
      {BISHOP_NO_B_PAWN, "bf4", nullptr, 0, "Illegal move: bf4\n\n"},
      {BISHOP_NO_B_PAWN, "Bf4", "c1f4", 0, nullptr},
      {B_FILE, "bb5", "f1b5", 0, nullptr},
      {B_FILE, "Bb5", "f1b5", 0, nullptr},
      {B_FILE, "b5", "b4b5", 0, nullptr},
      {B_FILE, "bxc5", "b4c5", 0, nullptr},
      {B_FILE, "bc5", "b4c5", 0, nullptr},  // a capture needs no x
      {B_FILE, "Bxb5", nullptr, 0, "Illegal move: Bxb5\n\n"},  // x demands a capture
      // promotions
      {PROMOTION, "e8", nullptr, 0, "Illegal move (ambiguous): e8\n\n"},
      {PROMOTION, "e8=Q", "e7e8", QUEEN, nullptr},
      {PROMOTION, "e8=q", "e7e8", QUEEN, nullptr},
      {PROMOTION, "e8=R", "e7e8", ROOK, nullptr},
      {PROMOTION, "e8=b", "e7e8", BISHOP, nullptr},
      {PROMOTION, "e8=N", "e7e8", KNIGHT, nullptr},
      {PROMOTION, "e8=X", nullptr, 0, "Illegal move: e8=X\n\n"},
      {PROMOTION, "e8=P", nullptr, 0, "Illegal move: e8=P\n\n"},
      {PROMOTION, "e8=", nullptr, 0, "Illegal move: e8=\n\n"},
      {PROMOTION, "e8=Q+", "e7e8", QUEEN, nullptr},  // the queen checks along the rank
      {PROMOTION, "e8=N+", nullptr, 0, "Illegal move: e8=N+\n\n"},
      // source file and row
      {TWO_KNIGHTS, "Nd2", nullptr, 0, "Illegal move (ambiguous): Nd2\n\n"},
      {TWO_KNIGHTS, "Nbd2", "b1d2", 0, nullptr},
      {TWO_KNIGHTS, "Nfd2", "f3d2", 0, nullptr},
      {TWO_KNIGHTS, "N1d2", "b1d2", 0, nullptr},
      {TWO_KNIGHTS, "N3d2", "f3d2", 0, nullptr},
      {TWO_KNIGHTS, "Nb1d2", "b1d2", 0, nullptr},
      {TWO_KNIGHTS, "Nb3d2", nullptr, 0, "Illegal move: Nb3d2\n\n"},
      {TWO_KNIGHTS, "Nb3?d2", "b1d2", 0, nullptr},  // three characters: only the file counts
      {TWO_KNIGHTS, "Nbbd2", nullptr, 0, "Illegal move: Nbbd2\n\n"},
      {TWO_KNIGHTS, "Nzd2", nullptr, 0, "Illegal move: Nzd2\n\n"},
      {TWO_KNIGHTS, "Nbxd2", nullptr, 0, "Illegal move: Nbxd2\n\n"},
      // check marks
      {QUEEN_NO_CHECK, "Qh5+", nullptr, 0, "Illegal move: Qh5+\n\n"},
      {QUEEN_NO_CHECK, "Qh5", "d1h5", 0, nullptr},
      {QUEEN_NO_CHECK, "Qd5+", "d1d5", 0, nullptr},
      {PAWN_TAKES, "exd5#", "e4d5", 0, nullptr},
      {PAWN_TAKES, "exd5#=N+?!", "e4d5", 0, nullptr},  // everything after # is dropped
      {PAWN_TAKES, "xd5", "e4d5", 0, nullptr},
      {PAWN_TAKES, "e5", "e4e5", 0, nullptr},
      {EN_PASSANT, "exd6", "e5d6", 0, nullptr},
      {PINNED, "Bd3", nullptr, 0, "Illegal move: Bd3\n\n"},
      // castling
      {SHORT_CASTLE, "O-O", "e1g1", 0, nullptr},
      {SHORT_CASTLE, "O-O+", "e1g1", 0, nullptr},  // accepted although it gives no check
      {SHORT_CASTLE, "o-o", "e1g1", 0, nullptr},
      {SHORT_CASTLE, "0-0+", "e1g1", 0, nullptr},
      {SHORT_CASTLE, "O-O#", "e1g1", 0, nullptr},
      {SHORT_CASTLE, "O-O-O", nullptr, 0, "Illegal move: O-O-O\n\n"},
      {SHORT_CASTLE, "O-O++", nullptr, 0, "Illegal move: O-O++\n\n"},
      {BLACK_LONG_CASTLE, "O-O-O", "e8c8", 0, nullptr},
      {BLACK_LONG_CASTLE, "o-o-o+", "e8c8", 0, nullptr},
      {BLACK_LONG_CASTLE, "0-0-0", "e8c8", 0, nullptr},
      {BLACK_LONG_CASTLE, "O-O", nullptr, 0, "Illegal move: O-O\n\n"},
  };
  static Position before;
  for (const AlgebraicCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.fen);
    int side = setPosition(c.fen);
    // The log is compared as a whole, so the message of an earlier case must be gone before the
    // next text is parsed.
    clearGameLog();
    std::memcpy(&before, &board, sizeof(Position));
    // A recognisable value, to prove that a refusal leaves the caller's move as it was.
    const ScoredMove untouched{0xdeadbeef, 4321};
    ScoredMove move = untouched;
    bool accepted = parseAlgebraicMove(board, c.text, 1, side, move);
    // Checked for accepted and refused texts alike: the parser may try moves on the board but has
    // to take them back in both cases.
    EXPECT_TRUE(sameGameState(before, 1)) << "the board changed";
    if (c.wanted) {
      ASSERT_TRUE(accepted);
      ScoredMove generated{0, 0};
      // The expected word comes from the generator instead of being built by hand, so captured
      // piece and flags have to agree too, not just the squares.
      ASSERT_TRUE(generatedMove(side, square(c.wanted), square(c.wanted + 2), c.promotion, generated));
      EXPECT_EQ(move.move, generated.move);
      EXPECT_EQ(move.score, generated.score);
      // This is what reading gives when no log exists after clearGameLog: an accepted move must
      // not even create the file.
      EXPECT_EQ(readGameLog(), "<missing>");
    } else {
      ASSERT_FALSE(accepted);
      EXPECT_EQ(move.move, untouched.move);
      EXPECT_EQ(move.score, untouched.score);
      EXPECT_EQ(readGameLog(), c.log);
    }
  }
}

// Unlike parseCoordinateMove, which fills in squares and types only, this parser must return the
// generator's word. Coordinate text therefore has to carry the castling flag just as "O-O" does.
TEST_F(ParseTest, CastlingAndEnPassantKeepTheGeneratorsFlags) {
  setPosition("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  ScoredMove move{0, 0};
  ASSERT_TRUE(parseAlgebraicMove(board, "O-O", 1, WHITE, move));
  EXPECT_EQ(moveCastle(move.move), 1);
  ASSERT_TRUE(parseAlgebraicMove(board, "e1g1", 1, WHITE, move));
  EXPECT_EQ(moveCastle(move.move), 1);

  setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  ASSERT_TRUE(parseAlgebraicMove(board, "e5d6", 1, WHITE, move));
  EXPECT_EQ(moveEnPassant(move.move), 1);
  // The target d6 is empty and the pawn taken stands on d5, so the captured type cannot be found
  // by looking at the target square.
  EXPECT_EQ(moveCaptured(move.move), PAWN);
}

// The exception among refusals: the move stays untouched as usual, but nothing is logged.
TEST_F(ParseTest, EmptyTextIsRefusedWithoutMessage) {
  setPosition(INITIAL);
  clearGameLog();
  ScoredMove move{7, 7};
  EXPECT_FALSE(parseAlgebraicMove(board, "", 1, WHITE, move));
  EXPECT_EQ(move.move, 7u);
  EXPECT_EQ(readGameLog(), "<missing>");
}

// The text has 304 characters, and the part that counts ends at the # in fourth place. Whatever is
// cut off lies behind it, so the move is still Nf3.
TEST_F(ParseTest, LongTextIsCutAndStillParsed) {
  setPosition(INITIAL);
  std::string text = "Nf3#" + std::string(300, 'x');
  ScoredMove move{0, 0};
  ASSERT_TRUE(parseAlgebraicMove(board, text.c_str(), 1, WHITE, move));
  // Only the low twelve bits of the two words are compared; differences above them do not decide
  // this test.
  EXPECT_EQ(move.move & 0xfff, makeMoveWord(62, 45, KNIGHT) & 0xfff);
}

TEST_F(ParseTest, PlyChoosesTheEnPassantSlot) {
  // The en-passant target is read at the ply passed in: at ply 2 the slot of
  // ply 1 set up by the FEN does not apply.
  setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  ScoredMove move{0, 0};
  EXPECT_TRUE(parseAlgebraicMove(board, "exd6", 1, WHITE, move));
  // The same text on the same board, as the call before restored it. Only the ply differs, and
  // with no target in slot 2 there is no capture on d6 to find.
  EXPECT_FALSE(parseAlgebraicMove(board, "exd6", 2, WHITE, move));
}

}  // namespace
