// The input layer: tokens, numbers, characters and lines from one buffer, and
// inputPending seeing what that buffer already holds, including in a search
// that input interrupts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "scratch_dir.h"
#include "search/limits.h"
#include "search/worker.h"
#include "search/root.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// "%d %d %d %d %s": four numbers and a variation of one or more moves, each
// followed by a blank.
bool isStatusLine(const std::string& line) {
  size_t p = 0;
  for (int field = 0; field < 4; field++) {
    if (field == 1 && p < line.size() && line[p] == '-') p++;
    size_t digits = p;
    while (p < line.size() && std::isdigit((unsigned char)line[p])) p++;
    if (p == digits || p >= line.size() || line[p] != ' ') return false;
    p++;
  }
  int moves = 0;
  for (; p + 5 <= line.size(); p += 5, moves++) {
    const char* m = line.c_str() + p;
    if (m[0] < 'a' || m[0] > 'h' || m[1] < '1' || m[1] > '8' || m[2] < 'a' || m[2] > 'h' ||
        m[3] < '1' || m[3] > '8' || m[4] != ' ')
      return false;
  }
  return moves > 0 && p == line.size();
}

std::string token() {
  char t[64];
  if (!inputReadToken(t, sizeof t)) return "<eof>";
  return t;
}

class InputTest : public ::testing::Test {
 protected:
  void TearDown() override { inputUseText(nullptr, 0); }
  void use(const std::string& text) {
    source = text;
    inputUseText(source.data(), (int)source.size());
  }
  std::string source;
};

TEST_F(InputTest, TokensNumbersCharactersAndLinesShareOneStream) {
  use("  xboard\n\tlevel 40 5 0\ntime -12 otim x7\nedit\n.rest of line\nquit");
  EXPECT_EQ(token(), "xboard");
  EXPECT_EQ(token(), "level");
  int a = 0, b = 0, c = -1;
  EXPECT_TRUE(inputReadInt(a));
  EXPECT_TRUE(inputReadInt(b));
  EXPECT_TRUE(inputReadInt(c));
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(token(), "time");
  EXPECT_TRUE(inputReadInt(a));
  EXPECT_EQ(a, -12);
  EXPECT_EQ(token(), "otim");
  EXPECT_FALSE(inputReadInt(a));  // not a number: left for the next token
  EXPECT_EQ(a, -12);
  EXPECT_EQ(token(), "x7");
  EXPECT_EQ(token(), "edit");
  EXPECT_EQ(inputReadChar(), '.');
  int rest = inputReadChar();
  inputUnreadChar(rest);
  EXPECT_EQ(inputReadChar(), 'r');
  inputUnreadChar('r');
  char line[64];
  inputReadRestOfLine(line, sizeof line);
  EXPECT_STREQ(line, "rest of line");
  EXPECT_EQ(token(), "quit");
  EXPECT_EQ(token(), "<eof>");
  EXPECT_EQ(inputReadChar(), INPUT_EOF);
}

TEST_F(InputTest, OverlongTokenIsCutAndItsRestDropped) {
  use("abcdefghij next");
  char t[5];
  EXPECT_TRUE(inputReadToken(t, sizeof t));
  EXPECT_STREQ(t, "abcd");
  EXPECT_EQ(token(), "next");
}

TEST_F(InputTest, LinesAfterATokenEndWithoutTheirNewlineOrCarriageReturn) {
  use("uci\nposition startpos moves e2e4\r\n\ngo  depth 3\n0123456789\nlast");
  EXPECT_EQ(token(), "uci");
  char line[8];
  bool cut = true;
  char wide[64];
  EXPECT_TRUE(inputReadLine(wide, sizeof wide, cut));
  EXPECT_STREQ(wide, "position startpos moves e2e4");
  EXPECT_FALSE(cut);
  EXPECT_TRUE(inputReadLine(wide, sizeof wide, cut));
  EXPECT_STREQ(wide, "");
  EXPECT_TRUE(inputReadLine(wide, sizeof wide, cut));
  EXPECT_STREQ(wide, "go  depth 3");
  EXPECT_TRUE(inputReadLine(line, sizeof line, cut));
  EXPECT_STREQ(line, "0123456");
  EXPECT_TRUE(cut);
  EXPECT_TRUE(inputReadLine(line, sizeof line, cut));
  EXPECT_STREQ(line, "last");
  EXPECT_FALSE(cut);
  EXPECT_FALSE(inputReadLine(line, sizeof line, cut));
}

TEST_F(InputTest, TextAlreadyReadAheadIsPending) {
  use("e2e4\n.\n");
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(token(), "e2e4");
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(inputReadChar(), '.');
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(token(), "<eof>");
  EXPECT_TRUE(inputPending());  // the end of input is readable, as on a descriptor
}

// Descriptor 0 replaced by a pipe whose writing end the test holds.
class PipeOnStandardInput {
 public:
  PipeOnStandardInput() {
    int fds[2];
    saved_ = dup(0);
    if (saved_ < 0 || pipe(fds) != 0 || dup2(fds[0], 0) < 0) {
      ADD_FAILURE() << "pipe on descriptor 0";
      return;
    }
    close(fds[0]);
    writer_ = fds[1];
    inputUseText(nullptr, 0);
  }
  ~PipeOnStandardInput() {
    closeWriter();
    if (saved_ >= 0) {
      dup2(saved_, 0);
      close(saved_);
    }
    inputUseText(nullptr, 0);
  }
  void send(const std::string& text) {
    ASSERT_EQ(write(writer_, text.data(), text.size()), (ssize_t)text.size());
  }
  void closeWriter() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  int saved_ = -1;
  int writer_ = -1;
};

TEST(InputPipe, CommandsArrivingTogetherStayPendingAfterTheFirstIsRead) {
  PipeOnStandardInput in;
  EXPECT_FALSE(inputPending());
  in.send("e2e4\n.\n");
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(token(), "e2e4");  // the one read takes all of it into the buffer
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(token(), ".");
  EXPECT_FALSE(inputPending());
  in.send("f");
  EXPECT_TRUE(inputPending());
  EXPECT_EQ(inputReadChar(), 'f');
  in.closeWriter();
  EXPECT_TRUE(inputPending());  // end of input
  EXPECT_EQ(token(), "<eof>");
}

TEST(InputPipe, ClosedDescriptorCountsAsPending) {
  PipeOnStandardInput in;
  int spare = dup(0);
  close(0);
  EXPECT_TRUE(inputPending());
  dup2(spare, 0);
  close(spare);
}

// What the search reported, in order: "root" before each root move, "status"
// after each interruption that let it go on.
std::string searchEvents;

bool (*classicContinue)(const SearchWorker&, int);

void recordRootMove(const SearchWorker&, int, int, int) { searchEvents += "root\n"; }
void recordNothing(const SearchWorker&, int) {}
void recordNoMove(const SearchWorker&, int, ScoredMove) {}
bool recordContinue(const SearchWorker& w, int depth) {
  bool goOn = classicContinue(w, depth);
  if (goOn) searchEvents += "status\n";
  return goOn;
}

// An analysis of the initial position that input interrupts: the console
// dialect's handling of input during a search, its status line in the log,
// the other reports recorded instead of printed.
class InterruptedSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEngineReady();
    ensureTranspositionTable();
    resetEngineState();
    savedBook = engine.book.loaded;
    engine.book.loaded = false;
    classicContinue = worker.hooks.continueAfterInterruption;
    worker.hooks.continueAfterInterruption = recordContinue;
    worker.hooks.rootMoveStarted = recordRootMove;
    worker.hooks.newBestLine = recordNothing;
    worker.hooks.failHigh = recordNoMove;
    worker.hooks.failLow = recordNoMove;
    worker.limits.infinite = true;
    worker.limits.allottedTime = NO_TIME_LIMIT;
    worker.limits.depthLimit = 7;  // far beyond the two polls the input needs
    searchEvents.clear();
  }
  void TearDown() override {
    engine.book.loaded = savedBook;
    resetEngineState();
    inputUseText(nullptr, 0);
  }
  void runThink() {
    static SearchResult result;
    engineThink(1, result);
    log = readGameLog();
  }
  // The "." status line: depth, score, centiseconds, nodes and the variation.
  void expectStatusLineThenMoreSearch() {
    std::string marker = "Interrompu pour: .\n";
    size_t at = log.find(marker);
    ASSERT_NE(at, std::string::npos) << log;
    std::string statusLine = log.substr(at + marker.size());
    statusLine = statusLine.substr(0, statusLine.find('\n'));
    EXPECT_TRUE(isStatusLine(statusLine)) << log;
    size_t status = searchEvents.find("status\n");
    ASSERT_NE(status, std::string::npos) << searchEvents;
    EXPECT_NE(searchEvents.find("root\n", status), std::string::npos) << searchEvents;
    // The search went on until a later poll found the next input; had it stopped
    // at once, each root move would have added only a node or two.
    std::istringstream fields(statusLine);
    int depth = 0, score = 0, centiseconds = 0, nodes = 0;
    fields >> depth >> score >> centiseconds >> nodes;
    EXPECT_GE(worker.nodeCount, nodes + 100) << statusLine;
  }
  ScratchDir scratch;
  bool savedBook = false;
  std::string log;
};

TEST_F(InterruptedSearchTest, DotPrintsStatusAndGoesOnOtherInputStopsAndIsLeft) {
  const std::string text = ".\nquit\n";
  inputUseText(text.data(), (int)text.size());
  runThink();
  expectStatusLineThenMoreSearch();
  EXPECT_NE(log.find("Interrompu pour: q\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Abort est a true\n"), std::string::npos) << log;
  EXPECT_LT(worker.searchDepth, 6);
  EXPECT_EQ(token(), "quit");
}

TEST_F(InterruptedSearchTest, CommandReadAheadWithTheDotStopsTheSearch) {
  PipeOnStandardInput in;
  in.send(".\nquit\n");  // one write: the first read takes both lines
  runThink();
  expectStatusLineThenMoreSearch();
  EXPECT_NE(log.find("Interrompu pour: q\n"), std::string::npos) << log;
  EXPECT_LT(worker.searchDepth, 6);
  EXPECT_EQ(token(), "quit");
  EXPECT_FALSE(inputPending());
}

TEST_F(InterruptedSearchTest, InputBeforeTheSearchStopsItAtTheFirstPoll) {
  const std::string text = "force\n";
  inputUseText(text.data(), (int)text.size());
  runThink();
  EXPECT_EQ(log.find("Interrompu pour: .\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Interrompu pour: f\n"), std::string::npos) << log;
  EXPECT_LT(worker.searchDepth, 6);
  EXPECT_EQ(token(), "force");
  EXPECT_EQ(token(), "<eof>");
}

}  // namespace
