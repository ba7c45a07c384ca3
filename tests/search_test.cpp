// Principal-variation search and the root search: draw rules, terminal
// nodes, the null-move conditions, killer bookkeeping at cutoffs, and small
// searches with known answers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rules.h"
#include "book/book.h"
#include "engine/settings.h"
#include "eval/evaluate.h"
#include "notation/fen.h"
#include "notation/output.h"
#include "scratch_dir.h"
#include "search/limits.h"
#include "search/worker.h"
#include "search/root.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// Drives the search at three levels: pvSearch on a single node at ply 2, searchRoot on a prepared
// move list, and think as a whole. Small helpers generate legal moves and prove mates by brute
// force, so answers can be checked without trusting the search. Most tests work on the shared
// board and worker, which the fixture resets before and after each one; a test that enters below
// the root must itself fill the per-ply state that a parent node would have left. The last two
// tests check that searches keep to their own positions and workers.
int sq(const char* name) { return squareOf(name[0] - 'a', name[1] - '0'); }

std::string text(Move m) {
  char t[8];
  moveToText({m, 0}, t);
  return t;
}

// Captures come first, then quiet moves in the same list, and the illegal ones are removed at the
// end. The count has to be 0 before the generators run. The ply must be the one at which the
// position stands, so callers that have made a move at ply n ask for n + 1.
MoveList legalMoves(int ply, int side) {
  MoveList list;
  list.count = list.current = 0;
  generateCaptures(board, ply, side, list);
  generateQuietMoves(board, ply, side, list);
  removeIllegalMoves(board, list, ply, side);
  return list;
}

// Matches the two squares alone, so for a promotion it returns the first one generated. The score
// is reset to 0. Without a match the test is marked as failed and a null move comes back.
ScoredMove findMove(int ply, int side, const char* from, const char* to) {
  MoveList list = legalMoves(ply, side);
  for (int i = 0; i < list.count; i++)
    if (moveFrom(list.moves[i].move) == sq(from) && moveTo(list.moves[i].move) == sq(to))
      return {list.moves[i].move, 0};
  ADD_FAILURE() << "no legal move " << from << to;
  return {0, 0};
}

// The check test tells mate from stalemate, as both leave no legal move.
bool isMated(int ply, int side) { return legalMoves(ply, side).count == 0 && inCheck(board, side); }

// Tries each move and looks for mate one ply deeper. The move is taken back before the result is
// used, so the board is restored on the early return too.
bool hasMateInOne(int ply, int side) {
  MoveList list = legalMoves(ply, side);
  for (int i = 0; i < list.count; i++) {
    makeMove(board, ply, list.moves[i], side);
    bool mate = isMated(ply + 1, 1 - side);
    unmakeMove(board, ply, list.moves[i], side);
    if (mate) return true;
  }
  return false;
}

// After move, every reply of the opponent allows a mate in one.
bool forcesMateInTwo(ScoredMove move, int side) {
  makeMove(board, 1, move, side);
  MoveList replies = legalMoves(2, 1 - side);
  // With no replies the loop below does not run and this value stands: an immediate mate counts as
  // forced, a stalemate does not.
  bool forced = replies.count > 0 || isMated(2, 1 - side);
  // Ends at the first reply that escapes, after that reply has been taken back.
  for (int i = 0; i < replies.count && forced; i++) {
    makeMove(board, 2, replies.moves[i], 1 - side);
    forced = hasMateInOne(3, side);
    unmakeMove(board, 2, replies.moves[i], 1 - side);
  }
  unmakeMove(board, 1, move, side);
  return forced;
}

// Reads the squares in pairs, from and to, so their number must be even. The sides alternate,
// starting with the given one. Each move is made at ply 1 and stays on the board, as in a game, so
// that the repetition test gets a real history.
void playLine(int side, std::initializer_list<const char*> squares) {
  for (const char* const* p = squares.begin(); p != squares.end(); p += 2) {
    ScoredMove m = findMove(1, side, p[0], p[1]);
    makeMove(board, 1, m, side);
    side = 1 - side;
  }
}

// Search state as the driver leaves it before a search, with the clock far
// from running out and standard input never consulted.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEngineReady();
    ensureTranspositionTable();
    clearTranspositionTable(engine.table);
    // The reset comes before the settings below, so it cannot undo them.
    resetEngineState();
    useSilentSearchHooks(worker.hooks);
    worker.limits.allottedTime = NO_TIME_LIMIT;
    savedBookLoaded = engine.book.loaded;
    // A loaded book could answer in place of the search, so it is switched off here and the old
    // state is put back in TearDown.
    engine.book.loaded = false;
    worker.timeUp = false;
    worker.timeextension = 0;
    worker.searchStartTime = readClock();
    worker.allottedTime = 1 << 30;
    // The full window, so that no root score falls outside it.
    worker.root_alpha = -32767;
    worker.root_beta = 32767;
    worker.hashHits = worker.hashCollisions = worker.pvsresearch = worker.cutoffCount = 0;
    // The first row of pvTable suggests the move to try first at deeper plies. Leftovers for plies
    // 2 and 3 would change the move order of the tests that start at ply 2.
    savedPvMoves[0] = worker.pvTable[1][2];
    savedPvMoves[1] = worker.pvTable[1][3];
    worker.pvTable[1][2] = worker.pvTable[1][3] = {0, 0};
  }
  void TearDown() override {
    worker.pvTable[1][2] = savedPvMoves[0];
    worker.pvTable[1][3] = savedPvMoves[1];
    engine.book.loaded = savedBookLoaded;
    resetEngineState();
    clearTranspositionTable(engine.table);
    setInitialPosition();
  }
  bool savedBookLoaded = false;
  ScoredMove savedPvMoves[2];
};

TEST_F(SearchTest, DrawByFiftyMovesAndByMaterial) {
  struct Case { const char* fen; int clock; bool draw; };
  // Two knights each are a draw, but two knights against a bare king or a lone bishop are not, so
  // the material of both sides matters. Adding a pawn on h7 to the drawn case of two knights each
  // ends the draw.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 99, false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 100, true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 150, true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, true},
      {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", 0, true},      // KB v K
      {"4kn2/8/8/8/8/8/8/3BK3 w - - 0 1", 0, true},     // KB v KN
      {"4kb2/8/8/8/8/8/8/3BK3 b - - 0 1", 0, true},     // KB v KB
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, false},   // KNN v K
      {"1n2kn2/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, true},  // KNN v KNN
      {"1n2kb2/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, false}, // KNN v KBN
      {"4kb2/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, false},  // KNN v KB
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, false},   // KBB v K
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0, false},     // KR v K
      {"4k2r/8/8/8/8/8/8/4K2R w - - 0 1", 0, false},    // KR v KR
      {"1n2kn2/7p/8/8/8/8/8/1N2KN2 w - - 0 1", 0, false},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    // Overrides the clock from the FEN, so that one position serves for 99, 100 and 150
    // half-moves.
    board.halfmoveClock = c.clock;
    EXPECT_EQ(isDraw(board), c.draw) << c.fen << " clock " << c.clock;
  }
}

TEST_F(SearchTest, RepetitionNeedsTwoEarlierOccurrencesSinceTheLastIrreversibleMove) {
  setInitialPosition();
  // Pawn moves set the clock back to 0, so the position reached here is the first occurrence. Each
  // knight shuffle below takes four half-moves and returns to it, which makes the second and third
  // occurrences at clocks 4 and 8.
  playLine(1, {"e2", "e4", "e7", "e5"});
  EXPECT_FALSE(isDraw(board));
  playLine(1, {"g1", "f3", "g8", "f6", "f3", "g1", "f6", "g8"});
  EXPECT_FALSE(isDraw(board));  // once before
  playLine(1, {"g1", "f3", "g8", "f6", "f3", "g1", "f6", "g8"});
  EXPECT_TRUE(isDraw(board));  // twice before
  board.halfmoveClock = 4;  // only the last four half-moves count
  EXPECT_FALSE(isDraw(board));
  board.halfmoveClock = 8;
  EXPECT_TRUE(isDraw(board));
}

TEST_F(SearchTest, FiftyMoveDrawComesBeforeTheTable) {
  int side = setPosition("6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1");
  worker.pvTable[2][2] = {0, 0};
  // The entry's depth of 9 is enough for the search to depth 3 below. Its score of 444 is above
  // the 0 passed last, which makes it exact, and lies outside the window of -100 to 100, so
  // getting 444 back shows that it is not clamped.
  ASSERT_TRUE(storeResult(worker, 2, 9, side, 444, 0));
  board.halfmoveClock = 100;
  EXPECT_EQ(pvSearch(worker, 3, 2, side, -100, 100, true), 0);
  EXPECT_EQ(worker.hashHits, 0);
  board.halfmoveClock = 0;
  EXPECT_EQ(pvSearch(worker, 3, 2, side, -100, 100, true), 444);  // an exact entry, whatever the window
  EXPECT_EQ(worker.hashHits, 1);
}

TEST_F(SearchTest, DeepestPlyReturnsBetaWithoutCounting) {
  int side = setPosition("6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1");
  int nodes = worker.nodeCount;
  // The window has unequal ends and excludes neither sign, so 7 can be told from alpha and from a
  // draw score of 0.
  EXPECT_EQ(pvSearch(worker, 3, 59, side, -5, 7, true), 7);
  EXPECT_EQ(worker.nodeCount, nodes);
}

TEST_F(SearchTest, MateAndStalemateWithoutEvaluating) {
  struct Case { const char* fen; int score; };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", -30000},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
  };
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    // pvSearch reads the check state of its ply from this array, which the test has to fill
    // because no parent node ran.
    worker.inCheckAtPly[2] = inCheck(board, side) != 0;
    int evaluations = worker.evaluationCount;
    EXPECT_EQ(pvSearch(worker, 1, 2, side, -100, 100, true), c.score) << c.fen;
    EXPECT_EQ(worker.evaluationCount, evaluations);
    // Only the mate is stored.
    int alpha = 0, beta = 1;
    // The stored -30000 lies below alpha 0, so the probe cuts with an upper bound. After the
    // stalemate there is no entry to find.
    EXPECT_EQ(probe(worker, 2, 1, side, alpha, beta), c.score ? ProbeUpperCut : ProbeMiss) << c.fen;
  }
}

TEST_F(SearchTest, ZeroWindowNeverReSearches) {
  int side = setPosition("6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1");
  // With alpha 400 and beta 401 no whole number lies strictly between them. A score that beats
  // alpha has already reached beta and cuts off, so no move is left that needs a second search
  // with a wider window.
  for (int alpha : {-2000, 0, 400, 2000}) {
    pvSearch(worker, 4, 2, side, alpha, alpha + 1, true);
    EXPECT_EQ(worker.pvsresearch, 0) << alpha;
  }
}

TEST_F(SearchTest, StopFlagsMakeEveryNodeReturnBetaAtOnce) {
  int side = setPosition("6k1/p7/8/1r1q4/4P3/2N5/8/R2Q2K1 w - - 0 1");
  struct Case { bool abort; bool timeIsUp; bool analyze; bool stops; };
  // An abort stops the search in analysis too, while the clock stops it outside analysis alone.
  const Case cases[] = {
      {true, false, false, true}, {true, false, true, true}, {false, true, false, true},
      {false, true, true, false},  // analysis ignores the clock
  };
  for (const Case& c : cases) {
    abortSearch = c.abort;
    worker.timeUp = c.timeIsUp;
    worker.limits.infinite = c.analyze;
    int64_t nodes = worker.nodeCount;
    int score = pvSearch(worker, 2, 2, side, -5, 7, true);
    if (c.stops) {
      EXPECT_EQ(score, 7);
      // The node itself is counted before it returns, and no child is visited.
      EXPECT_EQ(worker.nodeCount, nodes + 1);
    } else {
      EXPECT_GT(worker.nodeCount, nodes + 1);
    }
  }
  // The abort flag is global and would stop the searches of later tests.
  abortSearch = 0;
  worker.timeUp = false;
}

// Black threatens Re1 mate and tries it first. At depth 2 a quiet move whose
// static score lies more than 50 below alpha goes to the quiescence search,
// which does not see the mate; searched to depth 1 (or 2 when extended), it
// meets the mate.
TEST_F(SearchTest, HopelessQuietMoveAtDepthTwoGoesToTheQuiescenceSearch) {
  const char* const FEN = "4r1k1/5ppp/1P6/8/8/8/P4PPP/6K1 w - - 0 1";
  struct Case { const char* from; const char* to; int margin; bool inCheckFlag; bool reduced; };
  // The first two rows sit on either side of the limit: a static score 51 below alpha is hopeless,
  // one 50 below is not. The last two keep the margin of 51 and show that check or an extension
  // prevents the shortcut.
  const Case cases[] = {
      {"a2", "a3", 51, false, true},
      {"a2", "a3", 50, false, false},
      {"a2", "a3", 51, true, false},   // the node is in check
      {"b6", "b7", 51, false, false},  // a pawn to the seventh rank is extended
  };
  for (const Case& c : cases) {
    int side = setPosition(FEN);
    const ScoredMove m = findMove(2, side, c.from, c.to);
    makeMove(board, 2, m, side);
    // The score is taken after the move, so alpha lies exactly the margin above it. No sign change
    // is needed because White is the side to move.
    const int alpha = evaluate(board, worker.pawnCache) + c.margin;  // White's point of view
    unmakeMove(board, 2, m, side);
    clearTranspositionTable(engine.table);
    // The rook move is already legal for Black before White has moved, so it can be looked up
    // here. Placed in this slot, it is the first reply tried at ply 3.
    worker.pvTable[1][3] = findMove(3, 1 - side, "e8", "e1");
    // The flag is set by hand; White is not really in check in this position.
    worker.inCheckAtPly[2] = c.inCheckFlag;
    pvSearch(worker, 2, 2, side, alpha, alpha + 1, true);
    const MoveList& list = worker.moveLists[2];
    int score = 0;
    bool found = false;
    // The search leaves each move's score in the list of its ply, so the tested move is looked up
    // there. The found flag is needed because 0 could also be a real score.
    for (int i = 0; i < list.count; i++)
      if (list.moves[i].move == m.move) {
        score = list.moves[i].score;
        found = true;
      }
    ASSERT_TRUE(found);
    if (c.reduced) {
      EXPECT_GT(score, -29000) << c.from << c.to << " margin " << c.margin;
    } else {
      EXPECT_EQ(score, -30000) << c.from << c.to << " margin " << c.margin << " check flag " << c.inCheckFlag;
    }
  }
}

// The move loop always starts by setting the ply's stage, so an untouched
// stage shows that the null move cut the node off.
TEST_F(SearchTest, NullMoveOnlyWhenEveryConditionHolds) {
  // The names count White's men without the king: two rooks, two bishops, a knight and the queen
  // are six. Removing the bishop from c1 leaves five.
  const char* const SIX_MEN = "6k1/7p/8/8/8/8/8/RNBQKB1R w - - 0 1";
  const char* const FIVE_MEN = "6k1/7p/8/8/8/8/8/RN1QKB1R w - - 0 1";
  enum Entry { NoEntry, ShallowEntry, DeepEntry };
  struct Case { const char* name; const char* fen; int depth; int alpha; int beta; bool allowNull;
                bool inCheckFlag; Entry entry; bool nullMove; };
  // Each refused row changes one condition of the first, which shows that the condition alone is
  // enough to bar the null move. The last row shows that an entry one ply too shallow is no bar.
  const Case cases[] = {
      {"all hold", SIX_MEN, 4, 0, 1, true, false, NoEntry, true},
      {"deeper", SIX_MEN, 6, 0, 1, true, false, NoEntry, true},
      {"below a null move", SIX_MEN, 4, 0, 1, false, false, NoEntry, false},
      {"in check", SIX_MEN, 4, 0, 1, true, true, NoEntry, false},
      {"five men", FIVE_MEN, 4, 0, 1, true, false, NoEntry, false},
      {"depth 3", SIX_MEN, 3, 0, 1, true, false, NoEntry, false},
      {"open window", SIX_MEN, 4, 0, 2, true, false, NoEntry, false},
      {"entry without cut", SIX_MEN, 4, 0, 1, true, false, DeepEntry, false},
      {"entry too shallow", SIX_MEN, 4, 0, 1, true, false, ShallowEntry, true},
  };
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    clearTranspositionTable(engine.table);
    if (c.entry != NoEntry) {
      worker.pvTable[2][2] = {0, 0};
      // An upper bound above alpha: no cut, only a bar to the null move.
      ASSERT_TRUE(storeResult(worker, 2, c.entry == DeepEntry ? c.depth : c.depth - 1, side, 5000, 5000));
    }
    worker.inCheckAtPly[2] = c.inCheckFlag;
    // The key must come back unchanged, whether the node passed the move or went through its move
    // loop.
    const uint64_t key = board.hashKey;
    worker.pickStage[2] = 0;
    int score = pvSearch(worker, c.depth, 2, side, c.alpha, c.beta, c.allowNull);
    EXPECT_EQ(worker.pickStage[2] == 0, c.nullMove) << c.name;
    EXPECT_EQ(board.hashKey, key) << c.name;
    if (c.nullMove) {
      EXPECT_GE(score, c.beta) << c.name;
      int alpha = 0, beta = c.beta;
      // The cutoff is stored as a lower bound at the node's full depth. Probing at ply 5 puts the
      // entry's move into a slot that the search from ply 2 is not being judged by, and that move
      // is empty because passing names no move to try.
      EXPECT_EQ(probe(worker, 5, c.depth, side, alpha, beta), ProbeLowerCut) << c.name;
      EXPECT_EQ(worker.hashMoves[5].move, 0u);
    }
  }
}

TEST_F(SearchTest, CutoffMoveUpdatesTheKillerItCameFrom) {
  // Ra8 mates; every other move stays far below the window.
  const char* const FEN = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  struct Case { const char* name; const char* hash; const char* killer1; const char* killer2;
                int hits1; int hits2; const char* killer1After; int hits1After;
                const char* killer2After; int hits2After; };
  // A killer that cuts off gains one hit. A cutoff by a move from the full list replaces a killer
  // and starts it at 0 hits: with hits 2 and 0 the second goes, with 1 and 1 the first. A cutoff
  // by the hash move changes neither.
  const Case cases[] = {
      {"killer 1", nullptr, "a1a8", "g1h1", 0, 3, "a1a8", 1, "g1h1", 3},
      {"killer 2", nullptr, "g1f1", "a1a8", 4, 0, "g1f1", 4, "a1a8", 1},
      {"full list, killer 1 ahead", nullptr, "g1f1", "a1b1", 2, 0, "g1f1", 2, "a1a8", 0},
      {"full list, equal hits", nullptr, "g1f1", "a1b1", 1, 1, "a1a8", 0, "a1b1", 1},
      {"hash move", "a1a8", "g1f1", "a1b1", 0, 0, "g1f1", 0, "a1b1", 0},
  };
  for (const Case& c : cases) {
    int side = setPosition(FEN);
    // An entry from an earlier case could answer the node before any move is tried.
    clearTranspositionTable(engine.table);
    // Splits a text such as "a1a8" into its two squares. A null pointer stands for no move.
    auto move = [&](const char* t) {
      if (!t) return ScoredMove{0, 0};
      std::string s(t);
      return findMove(2, side, s.substr(0, 2).c_str(), s.substr(2, 2).c_str());
    };
    worker.hashMoves[2] = move(c.hash);
    // In a killer slot the score field holds the hit count.
    worker.killers[2][0] = {move(c.killer1).move, c.hits1};
    worker.killers[2][1] = {move(c.killer2).move, c.hits2};
    // With beta at 29001 nothing but a mate score can cut off, so the moves tried before Ra8
    // cannot end the node and disturb the bookkeeping.
    EXPECT_EQ(pvSearch(worker, 2, 2, side, 29000, 29001, true), 30000) << c.name;
    EXPECT_EQ(text(worker.killers[2][0].move), c.killer1After) << c.name;
    EXPECT_EQ(worker.killers[2][0].score, c.hits1After) << c.name;
    EXPECT_EQ(text(worker.killers[2][1].move), c.killer2After) << c.name;
    EXPECT_EQ(worker.killers[2][1].score, c.hits2After) << c.name;
    EXPECT_GT(worker.cutoffCount, 0);
  }
}

TEST_F(SearchTest, RootIgnoresScoresOnceTimeIsUpExceptInAnalysis) {
  struct Case { bool analyze; bool timeIsUp; bool used; };
  const Case cases[] = {{false, false, true}, {false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    int side = setPosition("4k3/8/8/8/3q4/5N2/PP6/4K3 w - - 0 1");
    clearTranspositionTable(engine.table);
    // searchRoot takes its moves from this list, with current standing one before the first entry.
    worker.moveLists[1] = legalMoves(1, side);
    worker.moveLists[1].current = -1;
    worker.limits.infinite = c.analyze;
    worker.timeUp = c.timeIsUp;
    worker.searchDepth = 1;  // children in the quiescence search, which never looks at the clock
    // A king move from a8 to b8 is impossible here, so finding it unchanged proves that the root
    // wrote no best move.
    const ScoredMove sentinel = {makeMoveWord(0, 1, KING), 4321};
    worker.pvTable[1][1] = sentinel;
    int score = searchRoot(worker, 1, side, -32767, 32767);
    if (c.used) {
      EXPECT_GT(score, 300) << c.analyze << c.timeIsUp;
      EXPECT_EQ(text(worker.pvTable[1][1].move), "f3d4");
      EXPECT_EQ(worker.pvTable[1][1].score, score);
    } else {
      // Alpha comes back as passed in, since no score was allowed to raise it.
      EXPECT_EQ(score, -32767);
      EXPECT_EQ(worker.pvTable[1][1].move, sentinel.move);
      EXPECT_EQ(worker.pvTable[1][1].score, sentinel.score);
    }
  }
  worker.timeUp = false;
}

// The search's reports, one line each: "line D" for a new best line at
// depth D, "mate" when it stops on a mate score.
std::string reports;
// The hooks are free functions and know nothing of the fixture, so they write to a shared string
// that SetUp empties.
void reportLine(const SearchWorker&, int depth) { reports += "line " + std::to_string(depth) + "\n"; }
void reportMate(const SearchWorker&, int) { reports += "mate\n"; }

// think with its reports recorded, time never running out, the log in a
// scratch directory.
class ThinkTest : public SearchTest {
 protected:
  void SetUp() override {
    // The base class installs silent hooks, so the recording ones have to be set after it.
    SearchTest::SetUp();
    worker.hooks.newBestLine = reportLine;
    worker.hooks.mateFound = reportMate;
    reports.clear();
  }
  int runThink(int side) { return think(worker, side).score; }
  bool reportedLineAtDepth(int depth) const {
    return reports.find("line " + std::to_string(depth) + "\n") != std::string::npos;
  }
  bool reportedMate() const { return reports.find("mate\n") != std::string::npos; }
  ScratchDir scratch;
};

TEST_F(ThinkTest, MateInOneIsFoundInTheFirstIteration) {
  int side = setPosition("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  int score = runThink(side);
  EXPECT_GT(score, 29949);
  EXPECT_EQ(text(worker.pvTable[1][1].move), "a1a8");
  EXPECT_TRUE(reportedMate()) << reports;
  EXPECT_EQ(worker.searchDepth, 0);  // stopped inside iteration 1
}

TEST_F(ThinkTest, MateInTwoIsFoundWithAMateScore) {
  int side = setPosition("7k/8/8/8/8/8/1R6/R5K1 w - - 0 1");
  // Makes sure the position really needs two moves; otherwise the test would prove less than its
  // name says.
  ASSERT_FALSE(hasMateInOne(1, side));
  worker.limits.depthLimit = 8;  // a bound in case the mate is missed
  int score = runThink(side);
  EXPECT_GT(score, 29949);
  // More than one first move may force mate, so the choice is proved by trying every reply instead
  // of being compared with a fixed move.
  EXPECT_TRUE(forcesMateInTwo(worker.pvTable[1][1], side)) << text(worker.pvTable[1][1].move);
  EXPECT_TRUE(reportedMate()) << reports;
}

TEST_F(ThinkTest, OnlyLegalMoveStopsAfterIterationFour) {
  int side = setPosition("1k1q4/ppp5/8/8/8/8/5PPP/R3r1K1 w - - 0 1");
  // The rook on e1 gives check and covers f1 and h1, so taking it is the one legal move.
  ASSERT_EQ(legalMoves(1, side).count, 1);
  worker.limits.depthLimit = 7;  // a bound in case the rule is missing
  int score = runThink(side);
  EXPECT_EQ(text(worker.pvTable[1][1].move), "a1e1");
  EXPECT_GT(score, -29950);
  // searchDepth counts finished iterations. The limit of 7 leaves room to go on, so stopping at 3
  // comes from the single-move rule and not from the limit.
  EXPECT_EQ(worker.searchDepth, 3);  // stopped inside iteration 4
  EXPECT_TRUE(reportedLineAtDepth(4)) << reports;
  EXPECT_FALSE(reportedLineAtDepth(5)) << reports;
}

TEST_F(ThinkTest, HangingQueenIsTaken) {
  struct Case { const char* fen; const char* capture; };
  // The same motif for both colours. The score is seen from the side to move, so it must be
  // positive for Black as well.
  const Case cases[] = {
      {"4k3/8/8/8/3q4/5N2/PP6/4K3 w - - 0 1", "f3d4"},
      {"4k3/pp6/5n2/3Q4/8/8/8/4K3 b - - 0 1", "f6d5"},
  };
  for (const Case& c : cases) {
    int side = setPosition(c.fen);
    clearTranspositionTable(engine.table);
    worker.limits.depthLimit = 4;
    int score = runThink(side);
    EXPECT_EQ(text(worker.pvTable[1][1].move), c.capture) << c.fen;
    EXPECT_EQ(score, worker.pvTable[1][1].score);
    EXPECT_GT(score, 300);
    // No early stop applies here, so all four iterations finish.
    EXPECT_EQ(worker.searchDepth, 4);
  }
}

// A search works on a copy of the game's position: the game's position comes
// back byte for byte, en-passant slots of every ply included.
TEST(SearchOwnsItsPosition, TheGamesPositionIsLeftAsItWas) {
  // There is no fixture here, so the engine, the table, the limits and the hooks are set up by
  // hand.
  ensureEngineReady();
  ensureTranspositionTable();
  int side = 1;
  const char* error = "";
  ASSERT_TRUE(setUpFen(engine.game.position, "rnbqkb1r/ppp2ppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 4", side,
                       error));
  static Position before;
  before = engine.game.position;
  resetSearchLimits(engine.search.limits);
  useSilentSearchHooks(engine.search.hooks);
  // Takes the clock out of play, so that the depth limit ends the search.
  engine.search.limits.infinite = true;
  engine.search.limits.allottedTime = NO_TIME_LIMIT;
  engine.search.limits.depthLimit = 5;
  engine.search.limits.useBook = false;
  clearTranspositionTable(engine.table);
  static SearchResult result;
  EXPECT_FALSE(engineThink(side, result));
  // Compares raw bytes, so a change to any field shows, even in a slot that the current ply does
  // not use.
  EXPECT_EQ(std::memcmp(&before, &engine.game.position, sizeof before), 0);
  EXPECT_EQ(result.depth, 5);
  // Drops the limits set above, so that they do not reach later tests.
  resetEngineState();
}

// Two searches side by side share nothing but the table: each gives what a
// search of its own positions alone gives, the table emptied before each.
TEST(SearchOwnsItsPosition, TwoSearchesDoNotMeet) {
  ensureEngineReady();
  ensureTranspositionTable();
  const char* const fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
      "8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1",
  };
  static SearchWorker alone, first, second;
  // The same limits for all three, with a fixed depth and no clock, so that node counts can be
  // repeated exactly.
  for (SearchWorker* w : {&alone, &first, &second}) {
    w->limits.infinite = true;
    w->limits.allottedTime = NO_TIME_LIMIT;
    w->limits.depthLimit = 5;
  }
  // Sets up the worker's own position and empties the shared table, so that what a search can
  // still carry over is the state of its worker. All of them use the one engine table.
  auto search = [](SearchWorker& w, const char* fen) {
    int side = 1;
    const char* error = "";
    EXPECT_TRUE(setUpFen(w.pos, fen, side, error)) << fen;
    w.table = &engine.table;
    clearTranspositionTable(engine.table);
    return think(w, side);
  };
  // "alone" searches the first worker's positions, then the second's.
  static SearchResult expected[4], got[4];
  // The order matters: a worker may keep state from one search to the next, so the reference has
  // to run positions 0 and 2 in the same sequence as the first worker does below.
  expected[0] = search(alone, fens[0]);
  expected[2] = search(alone, fens[2]);
  // A new worker for positions 1 and 3, because the second worker has not seen positions 0 and 2
  // either. It needs the limits copied, as the loop above did not reach it.
  static SearchWorker alone2;
  alone2.limits = alone.limits;
  expected[1] = search(alone2, fens[1]);
  expected[3] = search(alone2, fens[3]);
  // The two workers take turns.
  for (int i = 0; i < 4; i++) got[i] = search(i % 2 ? second : first, fens[i]);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(got[i].best.move, expected[i].best.move) << fens[i];
    EXPECT_EQ(got[i].score, expected[i].score) << fens[i];
    // The most sensitive comparison: a different move order can change the node count even when
    // the best move and the score stay the same.
    EXPECT_EQ(got[i].nodes, expected[i].nodes) << fens[i];
    EXPECT_EQ(got[i].variation.length, expected[i].variation.length) << fens[i];
    for (int m = 0; m < got[i].variation.length; m++)
      EXPECT_EQ(got[i].variation.moves[m].move, expected[i].variation.moves[m].move) << fens[i];
  }
}

}  // namespace
