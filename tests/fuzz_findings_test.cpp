// Faults found by the token fuzzer and by hostile sessions written for it,
// each pinned by a small case that shows it. The sanitizer build turns a
// relapse of a read past a table into a report where the plain build would
// show nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "eval/evaluate.h"
#include "startup/startup.h"
#include "scratch_dir.h"
#include "search/worker.h"
#include "search/tt.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// Men on the board by square text ("Ke1"), capital letters White.
void placeMen(std::initializer_list<const char*> men) {
  ensureEngineReady();
  clearBoard(board);
  for (const char* man : men) {
    static const char letters[] = "PNBRQK";
    char letter = man[0];
    bool white = letter >= 'A' && letter <= 'Z';
    int type = (int)(std::strchr(letters, white ? letter : letter - 'a' + 'A') - letters) + 1;
    board.squares[squareOf(man[1] - 'a', man[2] - '0')] = (int8_t)(white ? type : -type);
  }
  computeDerivedState(board);
}

int evaluateMirrored() {
  int8_t mirrored[64];
  for (int s = 0; s < 64; s++) mirrored[s ^ 56] = (int8_t)-board.squares[s];
  setUpFromSquares(board, mirrored);
  return evaluate(board, worker.pawnCache);
}

// Edit mode can put nine or ten pawns beside a bishop pair; the pair's
// bonus table ends at eight pawns.
TEST(FuzzFindings, BishopPairWithMoreThanEightPawns) {
  struct Case {
    std::initializer_list<const char*> men;
  } cases[] = {
      {{"Ke1", "Bc1", "Bf1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Pd3", "ke8"}},
      {{"Ke1", "Bc1", "Bf1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Pd3", "Pe3",
        "ke8", "bc8", "pa7"}},
  };
  for (const Case& c : cases) {
    placeMen(c.men);
    int score = evaluate(board, worker.pawnCache);
    EXPECT_EQ(score, -evaluateMirrored());
  }
}

// "createbook /dev/zero" read NUL bytes for ever: the source now ends at its
// first NUL byte, which no text of games holds.
TEST(FuzzFindings, BookSourceEndsAtItsFirstNulByte) {
  ScratchDir dir;
  setInitialPosition();
  struct Case {
    std::string source;
    int counted;  // positions in the building table
  } cases[] = {
      {std::string("[]\n1.e4 e5 2.Nf3 Nc6\n"), 4},
      {std::string("[]\n1.e4 e5\0 2.Nf3 Nc6\n", 22), 2},
      {std::string("[]\n1.e4 e\0" "5 2.Nf3\n", 18), 1},
      {std::string("[]\n1.e4 {\0} e5\n", 15), 1},
  };
  for (const Case& c : cases) {
    writeFile("src", c.source);
    {
      StreamCapture out(1), err(2);
      createBook(engine.book, "src");
    }
    int counted = 0;
    for (int32_t i = 0; i < engine.book.size; i++) counted += engine.book.records[i].key != 0;
    EXPECT_EQ(counted, c.counted) << c.source.size();
  }
  std::free(engine.book.records);
  engine.book.records = nullptr;
  engine.book.size = engine.book.mask = 0;
}

using FuzzFindingsSession = InProcessSession;

bool sameMen(const Position& a, const Position& b) {
  return !std::memcmp(a.squares, b.squares, sizeof a.squares) && a.hashKey == b.hashKey &&
         a.whiteOccupied == b.whiteOccupied && a.blackOccupied == b.blackOccupied &&
         a.whitePawns == b.whitePawns && a.blackPawns == b.blackPawns && a.occupied == b.occupied &&
         a.whiteMaterial == b.whiteMaterial && a.blackMaterial == b.blackMaterial;
}

// After "white" or "black" the side to move need not be the one that did
// not play the last move; "undo" must take the move back as its mover made
// it, not turn a White pawn into a Black one.
TEST_F(FuzzFindingsSession, UndoAfterSideSwitchTakesBackTheMoverMove) {
  struct Case {
    const char* tokens;
    int sideAfter;
  } cases[] = {
      {"xboard\nforce\ne2e4\nwhite\nundo\n", 1},
      {"xboard\nforce\ne2e4\ne7e5\nblack\nundo\nundo\n", 1},
      {"xboard\nforce\ne2e4\ne7e5\nundo\nundo\n", 1},  // no switch: as ever
      {"xboard\nforce\ne2e4\nwhite\nd2d4\nremove\n", 1},
  };
  static Position initial;
  setInitialPosition();
  initial = board;
  for (const Case& c : cases) {
    setInitialPosition();
    resetEngineState();
    run(c.tokens);
    EXPECT_TRUE(sameMen(board, initial)) << c.tokens;
    EXPECT_EQ(board.gamePly, 0) << c.tokens;
    EXPECT_EQ(engine.game.sideToMove, c.sideAfter) << c.tokens;
  }
}

// A position with a king missing, two kings, or the side that has just
// moved in check would let a king be taken, which leaves the board
// inconsistent: neither the engine's turn nor a user's move is played from
// it, and the board stays as it was set up.
TEST_F(FuzzFindingsSession, NoMoveFromAnUnplayablePosition) {
  struct Case {
    const char* setup;
    const char* token;
    const char* reply;
  } cases[] = {
      {"edit\n#\nKe1\nRe7\nc\nKe8\n.\n", "go", "Error (illegal position): go"},
      {"edit\n#\nKe1\nRe7\nc\nKe8\n.\nforce\n", "e7e8", "Illegal move (illegal position): e7e8"},
      {"edit\n#\nKe1\nRa7\n.\n", "go", "Error (illegal position): go"},
      {"edit\n#\nKe1\nRa7\n.\n", "e1e2", "Illegal move (illegal position): e1e2"},
      {"edit\n#\nKe1\nKh1\nc\nKe8\n.\n", "go", "Error (illegal position): go"},
      {"edit\n#\nRa1\nc\nKe8\n.\nblack\n", "go", "Error (illegal position): go"},
      // Not only edit mode: "white" after a check hands the move to the checker.
      {"force\ne2e4\nf7f6\nd1h5\nwhite\n", "go", "Error (illegal position): go"},
  };
  for (const Case& c : cases) {
    setInitialPosition();
    resetEngineState();
    run(std::string("xboard\n") + c.setup);
    static Position before;
    before = board;
    std::string out = run(std::string(c.token) + "\n");
    EXPECT_NE(out.find(std::string(c.reply) + "\n"), std::string::npos) << c.setup << out;
    EXPECT_EQ(("\n" + out).find("\nmove "), std::string::npos) << c.setup << out;
    EXPECT_TRUE(sameMen(board, before)) << c.setup;
    EXPECT_EQ(board.gamePly, before.gamePly) << c.setup;
  }
  // A sound set-up is played as before.
  setInitialPosition();
  resetEngineState();
  std::string out = run("xboard\nedit\n#\nKe1\nRa7\nc\nKe8\n.\ngo\n");
  EXPECT_NE(out.find("\nmove "), std::string::npos) << out;
}

}  // namespace
