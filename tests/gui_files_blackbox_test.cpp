// Where the engine keeps its files when an interface starts it in a folder
// of its own choosing: in UCI and protocol 2 the game logs go into the
// user's state folder and the book installed with the engine is read when
// the working directory (or the -b folder) has none; the console and the
// old xboard dialect keep both in the working directory.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include "driver_blackbox_helpers.h"

using namespace zerdo_bb;

namespace {

// Names in a folder, files and folders alike ("." and ".." left out).
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

int modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

BlackBoxResult runWith(const BlackBoxDir& dir, const std::string& binary, const std::vector<std::string>& args,
                       const std::string& input, const std::vector<std::string>& environment = {}) {
  BlackBoxOptions options;
  options.environment = environment;
  return runProgram(dir, binary, args, input, options);
}

std::vector<std::string> withArgs(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const char kUciInput[] = "uci\nisready\nquit\n";
const char kProtocol2Input[] = "xboard\nprotover 2\nping 1\nquit\n";

struct Mode {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string log;  // what the session logs
};

const Mode kGuiModes[] = {
    {"UCI", {"-h", "1"}, kUciInput, "entree: uci\nentree: isready\nentree: quit\n"},
    {"protocol 2", {"-x", "-h", "1"}, kProtocol2Input,
     "entree: xboard\nentree: protover 2\nentree: ping 1\nentree: quit\n"},
};

// The logs of UCI and protocol 2 land in the state folder, whichever way it
// is named, or in the -l folder; never in the working folder.
TEST(GuiFiles, LogsGoIntoTheStateFolderAndNothingIntoTheWorkingFolder) {
  enum Where { HomeState, XdgState, LogFolder };
  struct Case {
    const char* what;
    std::vector<std::string> environment;  // "@" stands for the other folder
    std::vector<std::string> options;      // "@" likewise
    Where where;
  };
  const Case cases[] = {
      {"HOME alone", {}, {}, HomeState},
      {"XDG_STATE_HOME", {"XDG_STATE_HOME=@"}, {}, XdgState},
      {"a relative XDG_STATE_HOME is ignored", {"XDG_STATE_HOME=state"}, {}, HomeState},
      {"-l", {"XDG_STATE_HOME=/nowhere"}, {"-l", "@"}, LogFolder},
  };
  for (const Mode& mode : kGuiModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ", " + c.what);
      BlackBoxDir work, other;
      auto filled = [&](std::vector<std::string> list) {
        for (std::string& item : list) {
          size_t at = item.find('@');
          if (at != std::string::npos) item.replace(at, 1, other.path());
        }
        return list;
      };
      BlackBoxResult r =
          runWith(work, ZERDO_BINARY, withArgs(mode.args, filled(c.options)), mode.input, filled(c.environment));
      ASSERT_TRUE(r.exitedWith(0)) << r.describe();
      EXPECT_TRUE(entriesOf(work.path()).empty()) << "the working folder got " << entriesOf(work.path())[0];
      std::map<std::string, std::string> expected = {{"game.001", mode.log}};
      const std::map<std::string, std::string> none;
      EXPECT_TRUE(r.stateFiles == (c.where == HomeState ? expected : none)) << "the home's state folder";
      EXPECT_TRUE(BlackBoxDir::filesOf(other.file("zerdo")) == (c.where == XdgState ? expected : none))
          << "XDG_STATE_HOME/zerdo";
      EXPECT_TRUE(other.files() == (c.where == LogFolder ? expected : none)) << "the -l folder";
      if (c.where == HomeState) {
        // Made as XDG's base directories are: for the user alone.
        for (const char* folder : {"/.local", "/.local/state", "/.local/state/zerdo"})
          EXPECT_EQ(modeOf(work.home() + folder), 0700) << folder;
      }
      EXPECT_FALSE(contains(r.out, "no game logs")) << r.out;
    }
  }
}

// With -n nothing is logged, and turning the logs on again logs into the
// state folder, not into the working one.
TEST(GuiFiles, LogsTurnedOnAgainAfterMinusNGoIntoTheStateFolder) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string log;
  } cases[] = {
      {{"-n", "-h", "1"}, "uci\nisready\nsetoption name Game Log value true\nisready\nquit\n",
       "entree: isready\nentree: quit\n"},
      {{"-x", "-n", "-h", "1"}, "xboard\nping 1\noption Game logs=1\nping 2\nquit\n",
       "entree: ping 2\nentree: quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    BlackBoxDir work;
    BlackBoxResult r = runWith(work, ZERDO_BINARY, c.args, c.input);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.stateFiles["game.001"], c.log);
  }
}

// No state folder to be had: the session runs, says once why it logs
// nothing, and writes nothing anywhere, even with the logs turned on again.
TEST(GuiFiles, WithoutAStateFolderNothingIsLoggedAndTheEngineSaysWhy) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;  // "@" stands for a regular file of the home
    std::string reason;                    // "@" likewise
  };
  const Case cases[] = {
      {"no HOME, no XDG_STATE_HOME", {"HOME="}, "neither XDG_STATE_HOME nor HOME names a folder for them"},
      {"HOME is a file", {"HOME=@"}, "cannot make @/.local/state/zerdo: Not a directory"},
      {"XDG_STATE_HOME is a file", {"XDG_STATE_HOME=@"}, "cannot make @/zerdo: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlackBoxDir work;
    std::string file = work.home() + "/plain-file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    auto filled = [&](std::string text) {
      size_t at = text.find('@');
      if (at != std::string::npos) text.replace(at, 1, file);
      return text;
    };
    std::vector<std::string> environment;
    for (const std::string& e : c.environment) environment.push_back(filled(e));
    std::string notice = "no game logs: " + filled(c.reason);

    BlackBoxResult uci = runWith(work, ZERDO_BINARY, {"-h", "1"},
                                 "uci\nsetoption name Game Log value true\nisready\nquit\n", environment);
    ASSERT_TRUE(uci.exitedWith(0)) << uci.describe();
    EXPECT_TRUE(contains(uci.out, "\noption name Game Log type check default false\n")) << uci.out;
    EXPECT_TRUE(contains(uci.out, "\nuciok\ninfo string " + notice + "\nreadyok\n")) << uci.out;

    BlackBoxResult x = runWith(work, ZERDO_BINARY, {"-x", "-h", "1"},
                               "xboard\nprotover 2\noption Game logs=1\nping 1\nquit\n", environment);
    ASSERT_TRUE(x.exitedWith(0)) << x.describe();
    EXPECT_TRUE(contains(x.out, tableLines(1) + "# " + notice + "\n")) << x.out;
    EXPECT_TRUE(contains(x.out, "feature option=\"Game logs -check 0\"\n")) << x.out;
    EXPECT_TRUE(contains(x.out, "pong 1\n")) << x.out;

    EXPECT_EQ(entriesOf(work.path()).size(), 0u) << "the working folder got a file";
    EXPECT_EQ(entriesOf(work.home()), std::vector<std::string>{"plain-file"}) << "the home got a file";
  }
}

// The console and the old dialect log into the working folder as they always
// did; a switch to UCI takes the UCI part of the session to the state folder.
TEST(GuiFiles, TheConsoleAndTheOldDialectLogInTheWorkingFolder) {
  const std::string xboardEntry = "entree: xboard\nforce = 0\nInterface graphique: Winboard\nCommand: xboard\n";
  struct Case {
    std::string input;
    std::string workingLogStart;  // the working folder's log begins so
    bool wholeLog;                // and ends there
    std::string stateLog;         // "" for none
  } cases[] = {
      {"quit\n", "entree: quit\n", false, ""},
      {"xboard\nquit\n", xboardEntry + "entree: quit\n", false, ""},
      {"xboard\nuci\nisready\nquit\n", xboardEntry, true, "entree: uci\nentree: isready\nentree: quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    BlackBoxDir work;
    BlackBoxResult r = runZerdoIn(work, c.input);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(r.files.size(), 1u);
    const std::string& log = r.files["game.001"];
    EXPECT_EQ(log.rfind(c.workingLogStart, 0), 0u) << log;
    if (c.wholeLog) {
      EXPECT_EQ(log, c.workingLogStart);
    }
    if (c.stateLog.empty()) {
      EXPECT_TRUE(entriesOf(work.home()).empty()) << "a state folder was made";
    } else {
      EXPECT_EQ(r.stateFiles.size(), 1u);
      EXPECT_EQ(r.stateFiles["game.001"], c.stateLog);
    }
  }
}

// A book of one line, made by the engine in `dir`: book.bin and bookc.bin.
void makeBook(const BlackBoxDir& dir, const std::string& game) {
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n" + game + "\n";
  dir.write("games.txt", games);
  BlackBoxResult r = runZerdoIn(dir, "xboard\ncreatebook games.txt\nquit\n", {"-h", "1", "-n"});
  ASSERT_TRUE(r.exitedWith(0)) << r.describe();
  ASSERT_FALSE(dir.read("book.bin").empty());
}

// The folder the test engine was built to find its installed book in,
// filled with the book of 1.a4 h5 (each file written whole, then renamed).
void installBook(const BlackBoxDir& books) {
  const std::string folder = ZERDO_TEST_INSTALLED_BOOK_DIR;
  blackbox::makeDirectories(folder);
  for (const char* name : {"book.bin", "bookc.bin"}) {
    std::string target = folder + "/" + name, temporary = target + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    ASSERT_NE(f, nullptr) << temporary;
    std::string bytes = books.read(name);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_EQ(std::rename(temporary.c_str(), target.c_str()), 0) << target;
  }
}

// UCI and protocol 2 read the installed book when the working folder (or
// the -b folder) has none; a book there is read first. The console and the
// old dialect never read the installed one.
TEST(GuiFiles, TheInstalledBookIsReadWhenNoneIsWhereTheEngineLooksFirst) {
  BlackBoxDir installed, own;
  makeBook(installed, "1.a4 h5");
  makeBook(own, "1.h4 a5");
  installBook(installed);

  const std::string uci = "uci\nposition startpos\ngo depth 1\nquit\n";
  const std::string protocol2 = "xboard\nprotover 2\nnew\nsd 1\ngo\nquit\n";
  struct Case {
    const char* what;
    bool bookInWorkingFolder;
    std::vector<std::string> options;  // "@" stands for the folder of the other book
    std::string firstMove;
  };
  const Case cases[] = {
      {"an empty working folder", false, {}, "a2a4"},
      {"a book in the working folder", true, {}, "h2h4"},
      {"a book in the -b folder", false, {"-b", "@"}, "h2h4"},
      {"a -b folder without a book", false, {"-b", "/nowhere"}, "a2a4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlackBoxDir work;
    if (c.bookInWorkingFolder) {
      work.write("book.bin", own.read("book.bin"));
      work.write("bookc.bin", own.read("bookc.bin"));
    }
    std::vector<std::string> options = c.options;
    for (std::string& o : options)
      if (o == "@") o = own.path();

    BlackBoxResult u = runProgram(work, ZERDO_INSTALLED_BOOK_TEST_BINARY, withArgs({"-h", "1"}, options), uci);
    ASSERT_TRUE(u.exitedWith(0)) << u.describe();
    EXPECT_TRUE(contains(u.out, "\ninfo string Book - " + c.firstMove + ": 100%\n")) << u.out;
    EXPECT_TRUE(contains(u.out, "\nbestmove " + c.firstMove + "\n")) << u.out;

    BlackBoxResult x =
        runProgram(work, ZERDO_INSTALLED_BOOK_TEST_BINARY, withArgs({"-x", "-h", "1"}, options), protocol2);
    ASSERT_TRUE(x.exitedWith(0)) << x.describe();
    EXPECT_TRUE(contains(x.out, "\nmove " + c.firstMove + "\n")) << x.out;
    EXPECT_EQ(x.err, "") << "a book was found";
  }

  // The console and the old dialect start without a book in an empty folder.
  for (const std::string& input : {std::string("quit\n"), std::string("xboard\nquit\n")}) {
    BlackBoxDir work;
    BlackBoxResult r = runProgram(work, ZERDO_INSTALLED_BOOK_TEST_BINARY, {"-h", "1"}, input);
    ASSERT_TRUE(r.exitedWith(0)) << r.describe();
    EXPECT_EQ(r.err, "Could not open book file.\n") << input;
  }
}

// xboard's engine-list entry. xboard 4.9.1 turns the line "cd DIR;NAME" into
// the list line 'NAME -fd DIR', and names an unquoted list line after its
// first word: the list shows "Zerdo", `xboard -fe Zerdo` selects it, and the
// -fcp carried in DIR (the later -fcp wins) starts "zerdo -x", protocol 2,
// from PATH. A line with a space in its command would be quoted whole and
// named after the whole of it ("zerdo -x").
TEST(GuiFiles, TheEngineListEntryIsNamedZerdoAndStartsProtocol2) {
  std::string entry;
  ASSERT_TRUE(blackbox::readWholeFile(std::string(ZERDO_SOURCE_DIR) + "/data/zerdo.eng", entry));
  EXPECT_EQ(entry, "plugin spec 0.0\ncd . -fcp \"zerdo -x\";Zerdo\nchess\n");
}

}  // namespace
