// Input nobody planned for, given to the built engine: over-long tokens,
// binary bytes, input that ends inside a command's arguments, odd table
// widths, odd book files and a working directory it cannot write. Each gets
// a clear answer, and the engine goes on playing from a consistent board.
#include <string>
#include <vector>

#include "blackbox_support.h"

namespace {

const std::vector<std::string> kSmallTable = {"-h", "1"};

// The board dump after e2e4 from the initial position, as "board" prints it.
const char kBoardAfterE4[] =
    " -4  -2  -3  -5  -6  -3  -2  -4 \n"
    " -1  -1  -1  -1  -1  -1  -1  -1 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   1   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n"
    "  1   1   1   1   0   1   1   1 \n"
    "  4   2   3   5   6   3   2   4 \n";

// What the engine printed from the "xboard" token's empty reply on: the
// start-up lines and the one console prompt before it are cut off.
std::string afterXboard(const std::string& out) {
  size_t at = out.find("Mask: ");
  at = at == std::string::npos ? 0 : out.find('\n', at) + 1;
  const std::string prompt = "Blanc (1): ";
  if (out.compare(at, prompt.size(), prompt) == 0) at += prompt.size();
  return out.substr(at);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A literal's bytes, NUL bytes included.
template <size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// The follow-up that shows a consistent game: a user move in force mode,
// echoed, and the board it leaves.
const char kFollowUp[] = "force\ne2e4\nboard\nquit\n";

void expectFollowUpPlayed(const std::string& out) {
  EXPECT_TRUE(contains(out, std::string("\ne2e4\n\n") + kBoardAfterE4 + "\n\n")) << out;
}

TEST(HostileInput, OverlongTokensAreCutAndAnswered) {
  std::string longMove(5000, 'e');
  std::string input = "xboard\n" + longMove + "\n" + "name " + std::string(3000, 'n') + "\n" +
                      "loadpos " + std::string(3000, 'p') + "\n" + "createbook " + std::string(3000, 's') +
                      "\n" + "level " + std::string(2000, '4') + " " + std::string(2000, '5') + " 0\n" +
                      kFollowUp;
  BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable, input);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string out = afterXboard(r.out);
  // The token is cut to 255 characters, its reply to the 255 of a reply line;
  // the rest of the token is dropped, not read as further tokens.
  std::string reply = "Illegal move (parsing): " + std::string(255 - 24, 'e') + "\n";
  EXPECT_EQ(out.find("\n" + reply), 0u) << out.substr(0, 400);
  EXPECT_EQ(out.find("Illegal move", 2), std::string::npos) << out.substr(0, 400);
  EXPECT_TRUE(contains(out, "Entrez le nom de fichier: Chargement pas reussi.\n")) << out.substr(0, 600);
  EXPECT_TRUE(contains(r.err, "Cannot open book source: " + std::string(255, 's') + "\n")) << r.err.substr(0, 400);
  expectFollowUpPlayed(out);
  EXPECT_EQ(r.files.count("book.bin"), 0u);
}

TEST(HostileInput, BinaryBytesAreRefusedAsMoves) {
  std::string junk = bytes("\x01\x02\xff\xfe\x80 \x7f\x1b[2J \xc3\xa9\xc3\xa8\n");
  std::string input = std::string("xboard\n") + junk + kFollowUp;
  BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable, input);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string out = afterXboard(r.out);
  EXPECT_TRUE(contains(out, "Illegal move (parsing): \x01\x02\xff\xfe\x80\n")) << out;
  EXPECT_TRUE(contains(out, "Illegal move (parsing): \x7f\x1b[2J\n")) << out;
  EXPECT_TRUE(contains(out, "Illegal move (parsing): \xc3\xa9\xc3\xa8\n")) << out;
  expectFollowUpPlayed(out);
  // A NUL byte cannot be part of a token's text: it is dropped.
  BlackBoxResult nul = runInFreshDir(ZERDO_BINARY, kSmallTable,
                                     bytes("xboard\nforce\ne2\0e4\nboard\nquit\n"));
  ASSERT_TRUE(nul.exitedWith(0)) << nul.describe();
  EXPECT_TRUE(contains(nul.out, std::string("\ne2e4\n\n") + kBoardAfterE4)) << nul.out;
}

// The end of input inside a command's arguments ends the run as "quit"
// would, after the command has taken what there was.
TEST(HostileInput, InputEndingInsideArguments) {
  struct Case {
    const char* tail;
    const char* out;  // what follows the "xboard" reply
  } cases[] = {
      {"level 40", "\n\n"},
      {"level 40 5", "\n\n"},
      {"loadpos", "\nEntrez le nom de fichier: Chargement pas reussi.\n"},
      {"createbook", "\n\n"},
      {"time", "\n\n"},
      {"otim -", "\n\n"},
      {"rating 2000", "\n\n"},
      {"name", "\n\n"},
      {"protover", "\n\n"},
      {"result 1-0 {White", "\n\n"},
      {"edit\nKe4", "\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable, std::string("xboard\n") + c.tail);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(afterXboard(r.out), c.out);
  }
  // A number that is not there leaves the next word for the loop.
  BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable, std::string("xboard\ntime\n") + kFollowUp);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  expectFollowUpPlayed(afterXboard(r.out));
}

TEST(HostileInput, TableWidthsOutOfRangeOrNotNumbers) {
  struct Case {
    std::vector<std::string> args;
    bool accepted;
  } cases[] = {
      {{"-h", "99999999999999999999999"}, false},  // beyond any integer
      {{"-h", "4294967297"}, false},               // 2^32 + 1: must not wrap to 1
      {{"-h", "-2147483648"}, false},
      {{"-h", "-1"}, false},
      {{"-h", ""}, false},
      {{"-h", "x16"}, false},
      {{"-h", "1MB"}, true},  // its leading number
      {{"-h", "+1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    BlackBoxResult r = runInFreshDir(ZERDO_BINARY, c.args, std::string("xboard\n") + kFollowUp);
    if (!c.accepted) {
      ASSERT_TRUE(r.exitedWith(1)) << r.describe();
      EXPECT_TRUE(endsWith(r.out, "\nMauvaise largeur de table.")) << r.out;
      EXPECT_TRUE(r.files.empty()) << "input was read";
    } else {
      ASSERT_TRUE(r.exitedWith(0)) << r.describe();
      EXPECT_TRUE(contains(r.out, "Tranposition: 65536 positions\n")) << r.out;
      expectFollowUpPlayed(afterXboard(r.out));
    }
  }
}

// A book of six games of 1.e4 e5: after e2e4 the engine answers e7e5 from
// the book. Returns the book file.
std::string buildBook(const BlackBoxDir& dir) {
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n1.e4 e5\n";
  dir.write("games.txt", games);
  BlackBoxResult build = runProgram(dir, ZERDO_BINARY, kSmallTable, "xboard\ncreatebook games.txt\nquit\n");
  EXPECT_TRUE(build.exitedWith(0)) << build.describe();
  return dir.read("book.bin");
}

TEST(HostileInput, BookFilesOfOddSizeOrOrder) {
  BlackBoxDir dir;
  std::string book = buildBook(dir);
  ASSERT_EQ(book.size(), 32u);
  const std::string game = "xboard\nnew\ne2e4\nboard\nquit\n";

  // A torn last record is left out; the whole ones still play.
  dir.write("book.bin", book + std::string("\x7f\x01\x02\x03\x04\x05\x06", 7));
  BlackBoxResult torn = runProgram(dir, ZERDO_BINARY, kSmallTable, game);
  ASSERT_TRUE(torn.exitedWith(0)) << torn.describe();
  EXPECT_TRUE(contains(torn.out, "\nmove e7e5\n")) << torn.out;
  EXPECT_TRUE(contains(torn.out, "Book - e7e5: 100%")) << torn.out;

  // Records out of order, a zero record and a huge count: the search is
  // binary, so positions may be missed, but the engine plays a legal move.
  std::string shuffled = book.substr(16, 16) + std::string(16, '\0') + book.substr(0, 16);
  shuffled[12 + 32] = shuffled[13 + 32] = shuffled[14 + 32] = '\xff';
  shuffled[15 + 32] = '\x7f';
  dir.write("book.bin", shuffled);
  BlackBoxResult odd = runProgram(dir, ZERDO_BINARY, kSmallTable, game);
  ASSERT_TRUE(odd.exitedWith(0)) << odd.describe();
  std::string out = afterXboard(odd.out);
  EXPECT_TRUE(contains(out, "\nmove ")) << out;
  EXPECT_FALSE(contains(out, "Illegal")) << out;

  // Shorter than one record: an empty book.
  dir.write("book.bin", "abc");
  BlackBoxResult tiny = runProgram(dir, ZERDO_BINARY, kSmallTable, game);
  ASSERT_TRUE(tiny.exitedWith(0)) << tiny.describe();
  EXPECT_TRUE(contains(tiny.out, "\nmove ")) << tiny.out;
  EXPECT_FALSE(contains(tiny.out, "Book - ")) << tiny.out;
}

// A build that reads no game, whatever it is given, leaves the book in use and
// its files as they were.
TEST(HostileInput, ABuildOfNoGameKeepsTheBook) {
  BlackBoxDir dir;
  std::string book = buildBook(dir);
  ASSERT_EQ(book.size(), 32u);
  std::string keys = dir.read("bookc.bin");
  dir.write("empty.txt", "");
  dir.write("noise.bin", std::string("\x01\xfe\x93\x7f" "\x00" "1.e4 e5", 12));
  BlackBoxResult r = runProgram(dir, ZERDO_BINARY, kSmallTable,
                                "xboard\ncreatebook /dev/null\ncreatebook .\ncreatebook empty.txt\n"
                                "createbook noise.bin\nnew\ne2e4\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  for (const char* source : {"/dev/null", ".", "empty.txt", "noise.bin"})
    EXPECT_TRUE(contains(r.err, std::string("No game read from ") + source + ": the book is left as it was.\n"))
        << r.err;
  EXPECT_EQ(dir.read("book.bin"), book);
  EXPECT_EQ(dir.read("bookc.bin"), keys);
  EXPECT_TRUE(contains(r.out, "Book - e7e5: 100%")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nmove e7e5\n")) << r.out;
}

// Devices that never end: the book source ends at its first NUL byte, the
// position file after its first megabyte.
TEST(HostileInput, EndlessDevicesAsFiles) {
  BlackBoxOptions options;
  options.timeoutSeconds = 60;  // a hang, not a speed limit
  BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable,
                                   std::string("xboard\ncreatebook /dev/zero\ncreatebook /dev/urandom\n"
                                               "loadpos /dev/zero\nloadpos /dev/urandom\n") +
                                       kFollowUp,
                                   {}, options);
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  std::string out = afterXboard(r.out);
  EXPECT_TRUE(contains(out, "Entrez le nom de fichier: Chargement pas reussi.\n"
                            "Entrez le nom de fichier: Chargement pas reussi.\n"))
      << out;
  expectFollowUpPlayed(out);
}

// The key file must hold every key: a short one stops the program at once.
TEST(HostileInput, ShortKeyFileEndsWithStatusOne) {
  for (size_t size : {0u, 7u, 6143u}) {
    SCOPED_TRACE(size);
    BlackBoxResult r = runInFreshDir(ZERDO_BINARY, kSmallTable, std::string("xboard\n") + kFollowUp,
                                     {{"bookc.bin", std::string(size, '\x5a')}});
    ASSERT_TRUE(r.exitedWith(1)) << r.describe();
    EXPECT_EQ(r.err, "Key file bookc.bin is too short.\n");
    EXPECT_EQ(r.out, "") << "nothing is printed before the keys are read";
    EXPECT_EQ(r.files.size(), 1u) << "input was read";
  }
}

// No log, no book files: the engine says what it could not write and plays on.
TEST(HostileInput, UnwritableWorkingDirectory) {
  BlackBoxDir dir;
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n1.e4 e5\n";
  dir.write("games.txt", games);
  std::string why;
  if (!dir.makeReadOnly(&why)) GTEST_SKIP() << why;
  BlackBoxResult r = runProgram(dir, ZERDO_BINARY, kSmallTable,
                                "xboard\ncreatebook games.txt\nforce\ne2e4\nboard\ngo\nquit\n");
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(contains(r.err, "Could not create book file.\n")) << r.err;
  std::string out = afterXboard(r.out);
  // The game is the one it was before the book was built.
  EXPECT_TRUE(contains(out, std::string("\ne2e4\n\n") + kBoardAfterE4 + "\n")) << out;
  EXPECT_TRUE(contains(out, "\nmove ")) << out;
  EXPECT_EQ(r.files.size(), 1u) << "only the book source";
}

}  // namespace
