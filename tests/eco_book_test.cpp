// tools/eco-to-book.sh end to end: an ECO file in Scid's format becomes a
// book source, and the engine's "createbook" builds book.bin from it. The
// expected records are worked out here by replaying the same moves with the
// engine's own parser and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "blackbox_support.h"
#include "driver_blackbox_helpers.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "notation/parse.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace {

const std::string SCRIPT = std::string(ZERDO_SOURCE_DIR) + "/tools/eco-to-book.sh";
const char* const SCID_ECO = "/usr/share/scid/data/scid.eco";

// Comments, a continued entry, names full of move letters (and of "[" and
// "#", which mean something to the book reader), a wrong check mark, "0-0",
// a transposition, an illegal move at the end of its line and an en-passant
// capture marked "e.p.".
const char* const FIXTURE =
    "# Test openings; \"#\" lines are comments, even with \"quotes\" and 1.e4 e5\n"
    "#\n"
    "A00a \"Start position\"  *\n"
    "A00b \"Barnes Opening\"  1.f3 *\n"
    "\n"
    "C20 \"King's Pawn Game\"  1.e4 e5 *\n"
    "C44 \"King's Pawn: 2.Nf3 Nc6\"  1.e4 e5 2.Nf3 Nc6 *\n"
    "C60 \"Spanish: Qxd8 Kxd8 e8=Q O-O-O [Nbd7] #1\"  1.e4 e5 2.Nf3 Nc6 3.Bb5 *\n"
    "C67 \"Spanish: Berlin, Rio de Janeiro, 8.Qxd8+ Kxd8\"\n"
    "  1.e4 e5 2.Nf3 Nc6 3.Bb5 Nf6 4.O-O Nxe4 5.d4 Nd6 6.Bxc6 dxc6 7.dxe5 Nf5\n"
    "  8.Qxd8+ Kxd8 *\n"
    "C50 \"Italian Game\"  1.e4 e5 2.Nf3 Nc6 3.Bc4 *\n"
    "C46 \"Three Knights\"  1.e4 e5 2.Nf3 Nc6 3.Nc3 *\n"
    "C20 \"Wayward Queen\"  1.e4 e5 2.Qh5+?! *\n"
    "A04 \"Reti: 1...e5 2.e4\"  1.Nf3 e5 2.e4 *\n"
    "A00z \"Broken: 2.Ke3\"  1.e4 e5 2.Ke3 *\n"
    "B20 \"Sicilian\"  1.e4 c5 *\n"
    "A05 \"Reti: King's Indian Attack\"  1.Nf3 Nf6 2.g3 g6 3.Bg2 Bg7 4.0-0 0-0 *\n"
    "B03 \"Alekhine: 3.exd6 e.p.\"  1.e4 Nf6 2.e5 d5 3.exd6e.p. Qxd6 *\n";

// The games the converter should write for FIXTURE, one per entry.
const std::vector<std::vector<std::string>> GAMES = {
    {},
    {"f3"},
    {"e4", "e5"},
    {"e4", "e5", "Nf3", "Nc6"},
    {"e4", "e5", "Nf3", "Nc6", "Bb5"},
    {"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6", "O-O", "Nxe4", "d4", "Nd6", "Bxc6", "dxc6", "dxe5",
     "Nf5", "Qxd8", "Kxd8"},
    {"e4", "e5", "Nf3", "Nc6", "Bc4"},
    {"e4", "e5", "Nf3", "Nc6", "Nc3"},
    {"e4", "e5", "Qh5"},
    {"Nf3", "e5", "e4"},
    {"e4", "e5", "Ke3"},
    {"e4", "c5"},
    {"Nf3", "Nf6", "g3", "g6", "Bg2", "Bg7", "O-O", "O-O"},
    {"e4", "Nf6", "e5", "d5", "exd6", "Qxd6"},
};

std::string expectedSource() {
  std::string text;
  for (const auto& game : GAMES) {
    text += "[";
    for (const std::string& move : game) text += move + " ";
    text += "\n";
  }
  return text;
}

uint64_t readLittleEndian(const std::string& bytes, size_t offset, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; i--) value = (value << 8) | (unsigned char)bytes[offset + i];
  return value;
}

void appendLittleEndian(std::string& bytes, uint64_t value, int width) {
  for (int i = 0; i < width; i++) bytes += (char)(value >> (8 * i));
}

// book.bin as the builder must write it for these games under the keys of
// keyFile: every game played from the initial position up to its first
// illegal move, each position counted for the colour that moved into it
// (first colour wins), those counted more than five times in key order.
std::string expectedBook(const std::string& keyFile, const std::vector<std::vector<std::string>>& games,
                         std::map<uint64_t, std::pair<int, int>>& counts) {
  ensureEngineReady();
  static uint64_t savedKeys[6][2][64];
  std::memcpy(savedKeys, zobrist, sizeof zobrist);
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++)
      zobrist[kind / 2][kind % 2][s] = readLittleEndian(keyFile, (size_t)(s * 12 + kind) * 8, 8);

  ScratchDir scratch;  // the refused move goes to the game log
  for (const auto& game : games) {
    setInitialPosition();
    int side = 1;
    for (size_t ply = 0; ply < game.size(); ply++) {
      ScoredMove move;
      if (!parseAlgebraicMove(board, game[ply].c_str(), (int)ply, side, move)) break;
      makeMove(board, (int)ply, move, side);
      auto found = counts.find(board.hashKey);
      if (found == counts.end()) counts[board.hashKey] = {side, 1};
      else if (found->second.first == side) found->second.second++;
      side = 1 - side;
    }
  }
  std::memcpy(zobrist, savedKeys, sizeof zobrist);
  setInitialPosition();

  std::string book;
  for (const auto& entry : counts) {
    if (entry.second.second <= 5) continue;
    appendLittleEndian(book, entry.first, 8);
    appendLittleEndian(book, (uint64_t)entry.second.first, 2);
    appendLittleEndian(book, 0, 2);
    appendLittleEndian(book, (uint64_t)entry.second.second, 4);
  }
  return book;
}

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

BlackBoxResult convert(const BlackBoxDir& dir, const std::string& eco, const std::string& folder) {
  return runProgram(dir, "/bin/sh", {SCRIPT, "--eco", eco, "--engine", ZERDO_BINARY, folder}, "");
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(EcoBook, FixtureGivesTheSourceAndTheBookOfItsLines) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  BlackBoxDir dir;
  ASSERT_TRUE(dir.write("test.eco", FIXTURE));
  BlackBoxResult r = convert(dir, dir.file("test.eco"), dir.file("book"));
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();

  EXPECT_EQ(dir.read("book/eco-book.txt"), expectedSource());
  std::string keys = dir.read("book/bookc.bin");
  ASSERT_EQ(keys.size(), (size_t)KEY_FILE_BYTES);

  std::map<uint64_t, std::pair<int, int>> counts;
  std::string expected = expectedBook(keys, GAMES, counts);
  std::string book = dir.read("book/book.bin");
  EXPECT_EQ(book, expected);
  // 1.e4 by 10 lines, 1...e5 by 8, 2.Nf3 by 6 (one through 1.Nf3 e5 2.e4);
  // 2...Nc6 by only 5 stays out.
  ASSERT_EQ(expected.size(), 3u * BOOK_RECORD_BYTES);
  std::vector<int> written;
  for (size_t i = 0; i < expected.size(); i += BOOK_RECORD_BYTES)
    written.push_back((int)readLittleEndian(expected, i + 12, 4));
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<int>{6, 8, 10}));

  EXPECT_TRUE(contains(r.out, "Lines read: 14\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Lines refused as illegal: 1\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "A00z \"Broken: 2.Ke3\" (ECO line 16): illegal move Ke3\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Book positions: 3 ")) << r.out;
  // The engine's trace of the build is not left beside the book.
  EXPECT_FALSE(dir.exists("book/game.001"));
}

TEST(EcoBook, BookedFolderGivesTheEngineItsFirstMove) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  BlackBoxDir dir;
  ASSERT_TRUE(dir.write("test.eco", FIXTURE));
  ASSERT_TRUE(convert(dir, dir.file("test.eco"), dir.path()).exitedWith(0));
  BlackBoxResult r = runProgram(dir, ZERDO_BINARY, {}, "xboard\nnew\ngo\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  // The third field is the processor time in centiseconds: a probe that
  // straddles a tick of the clock reads 1.
  EXPECT_TRUE(zerdo_bb::matches(r.out, "%*\n0 0 %d 0 Book - e2e4: 100%%\n%*")) << r.out;
  EXPECT_TRUE(contains(r.out, "move e2e4\n")) << r.out;
}

TEST(EcoBook, MissingFilesAreReportedNotBuilt) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  BlackBoxDir dir;
  BlackBoxResult noEco = convert(dir, dir.file("none.eco"), dir.file("book"));
  EXPECT_TRUE(noEco.exitedWith(1)) << noEco.describe();
  EXPECT_TRUE(contains(noEco.err, "cannot read " + dir.file("none.eco"))) << noEco.err;
  EXPECT_FALSE(dir.exists("book"));

  ASSERT_TRUE(dir.write("test.eco", FIXTURE));
  BlackBoxResult noEngine = runProgram(
      dir, "/bin/sh", {SCRIPT, "--eco", dir.file("test.eco"), "--engine", dir.file("zerdo"), "book"}, "");
  EXPECT_TRUE(noEngine.exitedWith(1)) << noEngine.describe();
  EXPECT_TRUE(contains(noEngine.err, "is not an executable program")) << noEngine.err;
}

// Scid's own file, when the scid-data package is installed: every line must
// be read as legal moves.
TEST(EcoBook, ScidFileIsReadWhole) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  std::string ignored;
  if (!blackbox::readWholeFile(SCID_ECO, ignored)) GTEST_SKIP() << SCID_ECO << " missing (scid-data)";
  BlackBoxDir dir;
  BlackBoxResult r = convert(dir, SCID_ECO, dir.path());
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(contains(r.out, "Lines refused as illegal: 0\n")) << r.out;
  EXPECT_GT(dir.read("book.bin").size(), 1000u * BOOK_RECORD_BYTES);
  BlackBoxResult play = runProgram(dir, ZERDO_BINARY, {}, "xboard\nnew\ne2e4\nquit\n");
  EXPECT_TRUE(zerdo_bb::matches(play.out, "%*\n0 0 %d 0 Book - %*")) << play.out;
}

}  // namespace
