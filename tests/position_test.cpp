// Loading a position file: a FEN placement, a blank and the side letter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "notation/position.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace {

// Each test writes a small text file into a temporary directory, loads it into the shared board
// and compares the outcome byte for byte. A load that succeeds must equal a position built by
// another route, either the initial setup or a setup from an array of squares. A load that fails
// must leave both the board and the side as they were. The board is filled beforehand with a game
// in progress, so leftovers after a success and changes after a failure both show.
const char* const INITIAL_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

class PositionTest : public ::testing::Test {
 protected:
  // The board is shared by the tests, so it is made ready before each one and put back to the
  // initial position afterwards.
  void SetUp() override { ensureEngineReady(); }
  void TearDown() override { setInitialPosition(); }

  // Writes the file and loads it; side starts at a value no load gives.
  bool load(const std::string& content, int& side) {
    // The name is relative, so the file lands in the directory that scratch has made current.
    writeFile("position.txt", content);
    side = 7;
    return loadPosition(board, "position.txt", side);
  }

  // A position in the middle of a game, so that a failed load that touched
  // anything (history, counters, castling, misses) shows.
  void setUpSomeGame() {
    setPosition("r3k2r/ppp2ppp/2n5/3pp3/4P3/2N2N2/PPP2PPP/R3K2R w KQkq d6 0 9");
    // Squares count from a8 as 0, row by row: 45 is row 5, column 5, so f3, and 28 is row 3,
    // column 4, so e5. The knight takes the pawn, which gives the game a history.
    makeMove(board, 1, ScoredMove{makeMoveWord(45, 28, KNIGHT, PAWN), 0}, WHITE);
    board.bookMissCount = 2;
  }

  // Built before SetUp and destroyed after TearDown, so the working directory is the temporary one
  // for the whole test.
  ScratchDir scratch;
};

TEST_F(PositionTest, InitialPlacementGivesTheSameBoardAsNew) {
  setUpSomeGame();
  int side = 0;
  ASSERT_TRUE(load(std::string(INITIAL_PLACEMENT) + " w", side));
  EXPECT_EQ(side, WHITE);
  static Position loaded;
  // A raw copy takes padding bytes along, which memcmp below compares as well.
  std::memcpy(&loaded, &board, sizeof(Position));
  setInitialPosition();
  // Every field: squares, derived state, key, an empty history, no misses.
  EXPECT_EQ(std::memcmp(&loaded, &board, sizeof(Position)), 0);
}

// Computes the key from nothing, as the XOR of one table entry per man. A black king, -6, on e8
// contributes zobrist[5][1][4]. Side to move, castling and en passant add nothing here.
uint64_t keyOf(const int8_t* squares) {
  uint64_t key = 0;
  for (int s = 0; s < 64; s++)
    if (squares[s]) key ^= zobrist[std::abs(squares[s]) - 1][squares[s] > 0 ? 0 : 1][s];
  return key;
}

// One file content with the side and the squares it must give.
struct Placement {
  const char* name;
  const char* content;
  int side;
  std::string men;  // the 64 squares from a8, one character each: "." or a man letter
};

// Joins the ranks from the eighth down to the first, so that index 0 is a8 and index 63 is h1.
std::string rows(const char* r0, const char* r1, const char* r2, const char* r3, const char* r4,
                 const char* r5, const char* r6, const char* r7) {
  return std::string(r0) + r1 + r2 + r3 + r4 + r5 + r6 + r7;
}

TEST_F(PositionTest, PlacementsThatLoad) {
  // In "90k" the 9 skips squares 0 to 8 and the 0 skips none, so the king lands on square 9, b7.
  // The slash then moves on to rank 6. A slash met exactly at the end of a rank moves nothing,
  // which is why ordinary placements work.
  const Placement cases[] = {
      {"kings only", "4k3/8/8/8/8/8/8/4K3 w", WHITE,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"black to move, in check", "4k3/8/8/8/8/8/8/4R1K1 b", BLACK,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....R.K.")},
      // 4k3P covers nine squares: the pawn lands on a7 and the "/" then jumps to rank 6.
      {"rank overflow runs into the next rank", "4k3P/8/8/8/8/8/4K3 w", WHITE,
       rows("....k...", "P.......", "........", "........", "........", "........", "........",
            "....K...")},
      {"digit 9 and digit 0", "90k/8/8/8/8/8/K7 b", BLACK,
       rows("........", ".k......", "........", "........", "........", "........", "........",
            "K.......")},
      {"no slashes needed", "4k38888884K3 w", WHITE,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"a short placement leaves the rest empty", "k/8/K w", WHITE,
       rows("k.......", "........", "K.......", "........", "........", "........", "........",
            "........")},
      {"line breaks, returns and punctuation inside are skipped", "4k3/8/\r\n8/8-8/8,\t8/4K3 w",
       WHITE,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"the rest of a FEN record is ignored", "4k3/8/8/8/8/8/8/4K3 w KQkq e3 0 1\n", WHITE,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"text after the side letter is ignored", "4k3/8/8/8/8/8/8/4K3 bXYZ zz", BLACK,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"a line break after the side letter", "4k3/8/8/8/8/8/8/4K3 w\n", WHITE,
       rows("....k...", "........", "........", "........", "........", "........", "........",
            "....K...")},
      {"the placement fills h1 exactly", "k7/8/8/8/8/8/8/7K w", WHITE,
       rows("k.......", "........", "........", "........", "........", "........", "........",
            ".......K")},
      {"every kind of man", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b", BLACK,
       rows("rnbqkbnr", "pppppppp", "........", "........", "........", "........", "PPPPPPPP",
            "RNBQKBNR")},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops before the loop below could index past a mistyped expectation.
    ASSERT_EQ(c.men.size(), 64u);
    setUpSomeGame();
    int side;
    ASSERT_TRUE(load(c.content, side));
    EXPECT_EQ(side, c.side);
    int8_t expected[64];
    for (int s = 0; s < 64; s++) {
      static const char letters[] = ".PNBRQK";
      char m = c.men[s];
      // The index in letters is the man's type, and lower case makes it negative: "n" becomes "N",
      // index 2, stored as -2. The dot gives 0, an empty square.
      int type = (int)(std::strchr(letters, m >= 'a' ? m - 'a' + 'A' : m) - letters);
      expected[s] = (int8_t)(m >= 'a' ? -type : type);
    }
    EXPECT_EQ(std::memcmp(board.squares, expected, 64), 0);
    // A fresh game: no history, rights kept, no misses, the key of the men.
    EXPECT_EQ(board.gamePly, 0);
    EXPECT_EQ(board.halfmoveClock, 0);
    // The flags are 0 even where the file goes on with "KQkq", since that field is not read.
    EXPECT_EQ(board.castleFlags, 0);
    EXPECT_EQ(board.bookMissCount, 0);
    EXPECT_EQ(board.hashKey, keyOf(expected));
    // Every ply is checked because the game set up before had an en-passant square on d6, and one
    // file names e3.
    for (int p = 0; p < MAX_PLY; p++) {
      EXPECT_EQ(board.whiteEpSquare[p], -1);
      EXPECT_EQ(board.blackEpSquare[p], -1);
    }
    // The derived state is what computeDerivedState makes of the squares.
    static Position loaded;
    std::memcpy(&loaded, &board, sizeof(Position));
    setUpFromSquares(board, expected);
    EXPECT_EQ(std::memcmp(&loaded, &board, sizeof(Position)), 0);
  }
}

TEST_F(PositionTest, BadFilesLeaveTheGameExactlyAsItWas) {
  struct Bad { const char* name; const char* content; };
  // The last rank starts at square 56, so "4K3" ends exactly at 64 while "4K4" reaches 65 and is
  // refused. The placement with the rook on e1 loads above with Black to move; here White is to
  // move, so the black king could be taken.
  const Bad cases[] = {
      {"a letter that is not a man", "4k3/8/8/8/8/8/8/4K2X w"},
      {"no side letter at the end of the file", "4k3/8/8/8/8/8/8/4K3"},
      {"a blank and then the end of the file", "4k3/8/8/8/8/8/8/4K3 "},
      {"an unknown side letter", "4k3/8/8/8/8/8/8/4K3 x"},
      {"an uppercase side letter", "4k3/8/8/8/8/8/8/4K3 W"},
      {"two blanks before the side", "4k3/8/8/8/8/8/8/4K3  w"},
      {"a missing blank turns the side into a man", "4k3/8/8/8/8/8/8/4K3\nw"},
      {"a man past h1", "4k3/8/8/8/8/8/8/4K3/P w"},
      {"a digit past h1", "4k3/8/8/8/8/8/8/4K4 w"},
      {"a digit far past h1", "4k3/8/8/8/8/8/8/4K39999 w"},
      {"no king at all", "8/8/8/8/8/8/8/8 w"},
      {"no black king", "8/8/8/8/8/8/8/4K3 w"},
      {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w"},
      {"two black kings", "3kk3/8/8/8/8/8/8/4K3 b"},
      {"the side not to move is in check", "4k3/8/8/8/8/8/8/4R1K1 w"},
      {"white not to move and in check", "4k3/8/8/8/8/8/4r3/4K3 b"},
      {"an empty file", ""},
  };
  static Position before;
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    setUpSomeGame();
    // Taken anew for each case, after the game is set up again, so one case cannot hide a change
    // made by another.
    std::memcpy(&before, &board, sizeof(Position));
    int side;
    EXPECT_FALSE(load(c.content, side));
    EXPECT_EQ(side, 7) << "side set on failure";
    EXPECT_EQ(std::memcmp(&before, &board, sizeof(Position)), 0) << "the board changed";
  }
}

TEST_F(PositionTest, MissingFileIsRefused) {
  setUpSomeGame();
  static Position before;
  std::memcpy(&before, &board, sizeof(Position));
  int side = 7;
  // Calls the loader directly, because the load helper would create the file first.
  EXPECT_FALSE(loadPosition(board, "no-such-position.txt", side));
  EXPECT_FALSE(loadPosition(board, ".", side));  // a directory cannot be read as one
  EXPECT_EQ(side, 7);
  EXPECT_EQ(std::memcmp(&before, &board, sizeof(Position)), 0);
}

TEST_F(PositionTest, LoadedPositionPlaysOn) {
  int side;
  ASSERT_TRUE(load("4k3/8/8/8/8/8/4P3/4K3 w", side));
  // 52 is e2 and 36 is e4. Playing and taking back a move shows that the loaded position works
  // with makeMove and unmakeMove, not just that its squares are right.
  ScoredMove push{makeMoveWord(52, 36, PAWN), 0};
  makeMove(board, 1, push, WHITE);
  EXPECT_EQ(board.squares[36], PAWN);
  unmakeMove(board, 1, push, WHITE);
  EXPECT_EQ(board.squares[52], PAWN);
  EXPECT_EQ(board.gamePly, 0);
}

}  // namespace
