// Text forms of moves, variations, book candidates and board dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "book/book.h"
#include "notation/output.h"
#include "scratch_dir.h"
#include "search/worker.h"
#include "test_support.h"

namespace {

// The piece is PAWN whatever the squares, since the text functions tested here are judged on
// squares, promotion and score alone. Even sm(0, 0), used below as the empty move, carries a
// piece, so emptiness has to be read from the squares.
ScoredMove sm(int from, int to, int promotion = 0, int score = 0) {
  return {makeMoveWord(from, to, PAWN, 0, 0, 0, promotion), score};
}

// The buffer starts full of 'z' rather than zeros, so a missing terminator shows up as extra
// letters in the returned string instead of passing unnoticed.
std::string textOf(ScoredMove move) {
  char text[16];
  std::memset(text, 'z', sizeof text);
  EXPECT_TRUE(moveToText(move, text));
  return text;
}

std::string announced(ScoredMove move) {
  char text[16];
  std::memset(text, 'z', sizeof text);
  moveToAnnouncedText(move, text);
  return text;
}

// Each move goes through both text functions, so a row fixes their difference: a rook promotion
// reads e7e8 in the first and e7e8r in the second.
TEST(MoveText, CoordinateFormNeverShowsThePromotion) {
  struct Case { ScoredMove move; const char* text; const char* announced; };
  // Squares count row by row from a8 = 0 to h1 = 63. Square 52 is 6 * 8 + 4, the fifth file of the
  // seventh row from the top, so e2.
  const Case cases[] = {
      {sm(52, 36), "e2e4", "e2e4"},
      {sm(0, 63), "a8h1", "a8h1"},
      {sm(63, 0), "h1a8", "h1a8"},
      {sm(0, 0), "a8a8", "a8a8"},
      {sm(7, 56), "h8a1", "h8a1"},
      {sm(12, 4, QUEEN), "e7e8", "e7e8"},  // the queen is the default, never written
      {sm(12, 4, ROOK), "e7e8", "e7e8r"},
      {sm(12, 4, BISHOP), "e7e8", "e7e8b"},
      {sm(51, 59, KNIGHT), "d2d1", "d2d1n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(c.move), c.text);
    EXPECT_EQ(announced(c.move), c.announced);
  }
}

// worker.pvTable, worker.pvEnd and the book candidates are shared with the search and the
// book: each test puts back what it found.
class OutputTest : public ::testing::Test {
 protected:
  // The engine is made ready before anything is copied, so the saved arrays hold what its setup
  // left there.
  void SetUp() override {
    ensureEngineReady();
    std::memcpy(savedTable, worker.pvTable, sizeof worker.pvTable);
    std::memcpy(savedEnd, worker.pvEnd, sizeof worker.pvEnd);
    std::memcpy(savedCandidates, engine.bookChoice.candidates, sizeof engine.bookChoice.candidates);
  }
  // The board is reset as well, because the dump tests set up positions of their own.
  void TearDown() override {
    std::memcpy(worker.pvTable, savedTable, sizeof worker.pvTable);
    std::memcpy(worker.pvEnd, savedEnd, sizeof worker.pvEnd);
    std::memcpy(engine.bookChoice.candidates, savedCandidates, sizeof engine.bookChoice.candidates);
    setInitialPosition();
  }
  // The line of a ply starts on the diagonal of the table: the whole row is passed together with
  // the ply as first column and pvEnd as last.
  static std::string pv(int ply) {
    char text[PV_TEXT_SIZE];
    std::memset(text, 'z', sizeof text);
    pvToText(text, worker.pvTable[ply], ply, worker.pvEnd[ply]);
    return text;
  }
  static std::string book() {
    char text[BOOK_TEXT_SIZE];
    bookCandidatesToText(engine.bookChoice, text);
    return text;
  }
  // These three arrays must keep the dimensions of the originals. SetUp copies the size of the
  // source and TearDown the size of the destination, so a smaller copy here would be overrun.
  ScoredMove savedTable[MAX_PLY][MAX_PLY];
  int32_t savedEnd[MAX_PLY];
  ScoredMove savedCandidates[MOVE_LIST_SIZE];
};

// pvEnd names the last column shown, not a number of moves. For ply 1 the two agree: end 3 shows
// columns 1 to 3. An end before the first column gives an empty string.
TEST_F(OutputTest, VariationShowsPvEndMovesEachFollowedByABlank) {
  worker.pvTable[1][1] = sm(52, 36);
  worker.pvTable[1][2] = sm(12, 28);
  worker.pvTable[1][3] = sm(62, 45);
  worker.pvTable[1][4] = sm(1, 18);  // an old entry beyond the end
  struct Case { int end; const char* text; };
  const Case cases[] = {
      {0, ""}, {-1, ""}, {1, "e2e4 "}, {2, "e2e4 e7e5 "}, {3, "e2e4 e7e5 g1f3 "},
      {4, "e2e4 e7e5 g1f3 b8c6 "},
  };
  for (const Case& c : cases) {
    worker.pvEnd[1] = c.end;
    EXPECT_EQ(pv(1), c.text) << "pvEnd " << c.end;
  }
}

TEST_F(OutputTest, EmptyMoveEndsTheVariation) {
  worker.pvTable[1][1] = sm(52, 36);
  // The empty move stands in column 2 while the end is 3, so g1f3 in column 3 must not appear: the
  // text stops at the gap and does not skip over it.
  worker.pvTable[1][2] = sm(0, 0);
  worker.pvTable[1][3] = sm(62, 45);
  worker.pvEnd[1] = 3;
  EXPECT_EQ(pv(1), "e2e4 ");
  worker.pvTable[1][1] = sm(0, 0);
  EXPECT_EQ(pv(1), "");
  // a8-a8 is not empty unless both squares are 0: a8b8 is shown.
  worker.pvTable[1][1] = sm(0, 1);
  // Column 2 still holds the empty move from above, which is why a single move is shown although
  // pvEnd is 3.
  EXPECT_EQ(pv(1), "a8b8 ");
}

TEST_F(OutputTest, VariationStopsAtTheRowsLastColumn) {
  for (int column = 1; column < MAX_PLY; column++) worker.pvTable[1][column] = sm(52, 36);
  worker.pvEnd[1] = 1000;  // a corrupt end must not run past the row
  std::string text = pv(1);
  // Columns 1 to MAX_PLY - 1 hold a move, and each takes five characters: four for the squares and
  // one blank.
  EXPECT_EQ(text.size(), (size_t)(MAX_PLY - 1) * 5);
  // Strictly less, because the terminator needs a place too.
  EXPECT_LT(text.size(), (size_t)PV_TEXT_SIZE);
}

// The percentage is the score field of the candidate, and candidateCount alone decides how many
// are listed: with count 3 the move with 0% still appears. Commas stand between entries, with none
// after the last.
TEST_F(OutputTest, BookLineListsTheCandidatesWithPercentages) {
  engine.bookChoice.candidates[0] = sm(52, 36, 0, 60);
  engine.bookChoice.candidates[1] = sm(51, 35, 0, 40);
  engine.bookChoice.candidates[2] = sm(50, 34, 0, 0);
  struct Case { int count; const char* text; };
  const Case cases[] = {
      {0, "Book - "},
      {-1, "Book - "},
      {1, "Book - e2e4: 60%"},
      {2, "Book - e2e4: 60%, d2d4: 40%"},
      {3, "Book - e2e4: 60%, d2d4: 40%, c2c4: 0%"},
  };
  for (const Case& c : cases) {
    engine.bookChoice.candidateCount = c.count;
    EXPECT_EQ(book(), c.text) << "count " << c.count;
  }
}

TEST_F(OutputTest, BookLineOfEveryLegalMoveFitsItsBuffer) {
  for (int i = 0; i < MOVE_LIST_SIZE; i++) engine.bookChoice.candidates[i] = sm(8, 0, QUEEN, 100);
  engine.bookChoice.candidateCount = MOVE_LIST_SIZE;
  std::string text = book();
  // "Book - " has 7 characters and each entry 12 with its comma and blank; the last entry has no
  // separator, hence the 2 taken off. Two entries would give 7 + 24 - 2 = 29.
  EXPECT_EQ(text.size(), 7 + MOVE_LIST_SIZE * std::strlen("a7a8: 100%, ") - 2);
  EXPECT_LT(text.size(), (size_t)BOOK_TEXT_SIZE);
}

// Three columns and a blank for each square, White positive and Black negative. The blank after
// the last square of a row is part of the format.
const char* const INITIAL_BOARD_DUMP =
    " -4  -2  -3  -5  -6  -3  -2  -4 \n"
    " -1  -1  -1  -1  -1  -1  -1  -1 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  1   1   1   1   1   1   1   1 \n"
    "  4   2   3   5   6   3   2   4 \n";

// Two characters for each square and no blanks: the sign is written even for an empty square,
// which keeps the columns aligned.
const char* const INITIAL_QUIT_DUMP =
    "-4-2-3-5-6-3-2-4\n"
    "-1-1-1-1-1-1-1-1\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+0+0+0+0+0+0+0+0\n"
    "+1+1+1+1+1+1+1+1\n"
    "+4+2+3+5+6+3+2+4\n";

// Two columns and a blank for each square, so a row has 8 * 3 + 1 = 25 characters with its line
// end.
const char* const INITIAL_LOG_BOARD =
    "-4 -2 -3 -5 -6 -3 -2 -4 \n"
    "-1 -1 -1 -1 -1 -1 -1 -1 \n"
    " 0  0  0  0  0  0  0  0 \n"
    " 0  0  0  0  0  0  0  0 \n"
    " 0  0  0  0  0  0  0  0 \n"
    " 0  0  0  0  0  0  0  0 \n"
    " 1  1  1  1  1  1  1  1 \n"
    " 4  2  3  5  6  3  2  4 \n";

TEST_F(OutputTest, BoardDumpsOfTheInitialPosition) {
  setInitialPosition();
  char text[1024];
  boardDumpText(board, text);
  EXPECT_EQ(std::string(text), INITIAL_BOARD_DUMP);
  quitBoardDumpText(board, text);
  EXPECT_EQ(std::string(text), INITIAL_QUIT_DUMP);

  // The scratch directory has to exist before logBoard writes, as the log read back must hold this
  // one dump and nothing else.
  ScratchDir scratch;
  logBoard(board, gameLog);
  EXPECT_EQ(readGameLog(), INITIAL_LOG_BOARD);
}

TEST_F(OutputTest, BoardDumpsFollowTheSquaresInIndexOrder) {
  // Men on a8, h8, a1 and h1 show which corner each dump starts from.
  setPosition("r6q/8/8/2k5/8/8/8/N3K2B w - - 0 1");
  char text[1024];
  boardDumpText(board, text);
  EXPECT_EQ(std::string(text),
            " -4   0   0   0   0   0   0  -5 \n"
            "  0   0   0   0   0   0   0   0 \n"
            "  0   0   0   0   0   0   0   0 \n"
            "  0   0  -6   0   0   0   0   0 \n"
            "  0   0   0   0   0   0   0   0 \n"
            "  0   0   0   0   0   0   0   0 \n"
            "  0   0   0   0   0   0   0   0 \n"
            "  2   0   0   0   6   0   0   3 \n");
  quitBoardDumpText(board, text);
  EXPECT_EQ(std::string(text),
            "-4+0+0+0+0+0+0-5\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0-6+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+0+0+0+0+0+0+0+0\n"
            "+2+0+0+0+6+0+0+3\n");
  ScratchDir scratch;
  logBoard(board, gameLog);
  std::string log = readGameLog();
  // The first 25 characters are the first row of the log and the last 25 its last row, so these
  // two checks cover all four corners.
  EXPECT_EQ(log.substr(0, 25), "-4  0  0  0  0  0  0 -5 \n");
  EXPECT_EQ(log.substr(log.size() - 25), " 2  0  0  0  6  0  0  3 \n");
}

}  // namespace
