// The start-up options that place the engine's files: "-b DIR" (the book
// files), "-l DIR" (the game logs), "-n" (no game logs), and "--help". With
// them the engine behaves as started in the folder that holds the book, with
// its logs where it was told.
#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

// A book of the line 1.e4 e5 (counted six times, so it is kept), built
// with "createbook" in `books`.
void buildBook(const BlackBoxDir& books) {
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n1.e4 e5\n";
  books.write("games.txt", games);
  BlackBoxResult build = runZerdoIn(books, "xboard\ncreatebook games.txt\nquit\n", {"-h", "1", "-n"});
  ASSERT_TRUE(build.exitedWith(0)) << build.describe();
  ASSERT_EQ(books.read("book.bin").size(), 32u);
  ASSERT_EQ(books.read("bookc.bin").size(), 6144u);
}

std::vector<std::string> withArgs(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(DriverOptions, HelpPrintsTheUsageTextAndEnds) {
  const std::vector<std::string> cases[] = {{"--help"}, {"-h", "1", "--help"}, {"--help", "-b"}, {"-h", "0", "--help"}};
  std::string first;
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE("args: " + args[0] + " ...");
    BlackBoxResult r = runZerdo("quit\n", args);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(r.out.compare(0, 13, "Usage: zerdo "), 0) << r.out;
    for (const char* option : {"-b DIR", "-l DIR", "-n ", "-x ", "-h N", "--help", "bench [DEPTH]", "uci"})
      EXPECT_TRUE(contains(r.out, option)) << option;
    EXPECT_FALSE(contains(r.out, kBanner));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.files.empty()) << "input was read";
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first);
  }
}

// Every run of digits as "#": the book lines carry processor centiseconds,
// which read 0 or 1 depending on where the clock ticks.
std::string withoutNumbers(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] >= '0' && text[i] <= '9') {
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') i++;
      out += '#';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> withoutNumbers(std::map<std::string, std::string> files) {
  for (auto& file : files) file.second = withoutNumbers(file.second);
  return files;
}

// Started elsewhere with "-b", "-l" and "-n", the engine prints and logs what
// it prints and logs when started in the book's folder without options.
TEST(DriverOptions, FoldersGivenAtStartUpAreUsedAsTheWorkingDirectoryWas) {
  BlackBoxDir books;
  buildBook(books);
  const std::string input = "xboard\nforce\ne2e4\ngo\nnew\ne2e4\nquit\n";
  BlackBoxDir home;  // a copy of the book's folder, for the run without options
  home.write("book.bin", books.read("book.bin"));
  home.write("bookc.bin", books.read("bookc.bin"));
  BlackBoxResult plain = runZerdoIn(home, input);
  ASSERT_TRUE(plain.exitedWith(0)) << plain.describe();
  ASSERT_TRUE(contains(plain.out, "Book - e7e5: 100%")) << plain.out;
  ASSERT_EQ(plain.err, "");
  ASSERT_EQ(plain.files.size(), 4u);  // the book files, game.001, game.002

  struct Case {
    std::vector<std::string> options;
    bool logsInLogFolder, logsInWorkingFolder;
  };
  const Case cases[] = {
      {{"-b", books.path()}, false, true},
      {{"-b", books.path(), "-l", ""}, true, false},  // "" stands for the log folder
      {{"-l", "", "-b", books.path()}, true, false},
      {{"-b", books.path(), "-n"}, false, false},
      {{"-n", "-l", "", "-b", books.path()}, false, false},
  };
  for (const Case& c : cases) {
    BlackBoxDir work, logs;
    std::vector<std::string> options = c.options;
    std::string shown;
    for (std::string& o : options) {
      if (o.empty()) o = logs.path();
      shown += " " + o;
    }
    SCOPED_TRACE("options:" + shown);
    BlackBoxResult r = runZerdoIn(work, input, withArgs({"-h", "1"}, options));
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(withoutNumbers(r.out), withoutNumbers(plain.out));
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> logged = withoutNumbers(logs.files());
    std::map<std::string, std::string> expected =
        withoutNumbers({{"game.001", plain.files["game.001"]}, {"game.002", plain.files["game.002"]}});
    const std::map<std::string, std::string> none;
    EXPECT_TRUE(withoutNumbers(r.files) == (c.logsInWorkingFolder ? expected : none))
        << "logs in the working folder";
    EXPECT_TRUE(logged == (c.logsInLogFolder ? expected : none)) << "logs in the log folder";
    EXPECT_EQ(books.files().size(), 3u) << "the book's folder got a file";
  }
}

TEST(DriverOptions, CreatebookWritesIntoTheBookFolderAndUsesTheBookAtOnce) {
  BlackBoxDir books, work;
  buildBook(books);
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n1.d4 d5\n";
  work.write("other.txt", games);
  BlackBoxResult r =
      runZerdoIn(work, "xboard\ncreatebook other.txt\nnew\nd2d4\nquit\n", {"-h", "1", "-n", "-b", books.path()});
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_TRUE(contains(r.out, "Book - d7d5: 100%")) << r.out;
  EXPECT_EQ(r.files.size(), 1u) << "createbook wrote into the working directory";
  EXPECT_EQ(books.read("book.bin").size(), 32u);
  BlackBoxResult next = runZerdoIn(work, "xboard\nnew\nd2d4\nquit\n", {"-h", "1", "-n", "-b", books.path()});
  ASSERT_TRUE(next.exitedWith(0)) << next.describe();
  EXPECT_TRUE(contains(next.out, "Book - d7d5: 100%")) << next.out;
}

// A missing book folder is a missing book, as in a working directory without one.
TEST(DriverOptions, AMissingBookFolderIsAMissingBook) {
  BlackBoxDir work;
  BlackBoxResult r = runZerdoIn(work, "quit\n", {"-b", work.file("nowhere"), "-h", "1"});
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  EXPECT_EQ(r.err, "Could not open book file.\n");
  EXPECT_EQ(afterStartup(r.out), "Blanc (1): \n");
  // A folder's name is never read as the table width.
  BlackBoxResult named = runZerdoIn(work, "quit\n", {"-b", "-h", "-h", "1"});
  ASSERT_TRUE(named.exitedWith(0)) << named.describe();
  EXPECT_TRUE(contains(named.out, tableLines(1)));
}

TEST(DriverOptions, RefusesAMissingOrUnusableFolderBeforeStarting) {
  BlackBoxDir work;
  work.write("plain", "");
  const std::string longName(5000, 'd');
  const std::vector<std::string> cases[] = {
      {"-b"},
      {"-h", "1", "-l"},
      {"-l", work.file("nowhere")},
      {"-l", work.file("plain")},
      {"-l", ""},
      {"-l", longName},
      {"-b", longName},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE("args: " + args[0] + " " + (args.size() > 1 ? args[1].substr(0, 60) : ""));
    BlackBoxResult r = runZerdoIn(work, "quit\n", args);
    ASSERT_TRUE(r.exitedWith(2)) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.compare(0, 7, "zerdo: "), 0) << r.err;
    EXPECT_EQ(work.files().size(), 1u) << "input was read";
  }
}

}  // namespace
