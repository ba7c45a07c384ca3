// Opening book: the book files, the choice of a book move, and building a
// book from a text file of games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "scratch_dir.h"
#include "search/worker.h"
#include "test_support.h"

namespace {

const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Takes text such as "e2" and passes file 4 and rank 2. The rank is the digit on the board, not
// the row, which counts from rank 8 downwards.
int square(const char* name) { return squareOf(name[0] - 'a', name[1] - '0'); }

// Origin and target as four characters, such as "e2e4", the form Men::play reads. A promotion
// piece is not part of the text.
std::string squaresOf(Move m) {
  std::string text;
  for (int s : {moveFrom(m), moveTo(m)}) {
    text += (char)('a' + fileOf(s));
    text += (char)('8' - rowOf(s));
  }
  return text;
}

// The men on their squares, followed independently of makeMove: the book
// key of a position is the XOR of the keys of its men.
struct Men {
  int8_t squares[64];

  // Built from constants rather than copied from board, so expected keys do not depend on the
  // engine's own start position. Black's back rank is the negated white one.
  static Men initial() {
    static const int8_t back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
    Men m;
    std::memset(m.squares, 0, sizeof m.squares);
    for (int f = 0; f < 8; f++) {
      m.squares[f] = (int8_t)-back[f];
      m.squares[8 + f] = -1;
      m.squares[48 + f] = 1;
      m.squares[56 + f] = back[f];
    }
    return m;
  }
  // Starts from whatever position is on the board now, for tests that do not begin at the initial
  // position.
  static Men ofBoard() {
    Men m;
    std::memcpy(m.squares, board.squares, 64);
    return m;
  }
  // The colour index is 0 for White and 1 for Black, as in the key table. Side to move, castling
  // rights and en passant add nothing, so move orders that lead to the same placement give the
  // same key.
  uint64_t key() const {
    uint64_t k = 0;
    for (int s = 0; s < 64; s++)
      if (squares[s]) k ^= zobrist[std::abs(squares[s]) - 1][squares[s] > 0 ? 0 : 1][s];
    return k;
  }
  // Coordinate text; a king's two-square step takes its rook along.
  void play(int from, int to) {
    // A capture simply overwrites the man on the target square. En passant and promotion have no
    // handling here, so the games and positions fed to it must do without them.
    int8_t man = squares[from];
    squares[from] = 0;
    squares[to] = man;
    if (std::abs(man) == KING && std::abs(to - from) == 2) {
      // From e1 (60) to g1 (62) the rook goes from 63 to 61; from e1 to c1 (58) it goes from 56 to
      // 59.
      int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? from + 1 : from - 1;
      squares[rookTo] = squares[rookFrom];
      squares[rookFrom] = 0;
    }
  }
  void play(const std::string& coordinates) {
    play(square(coordinates.c_str()), square(coordinates.c_str() + 2));
  }
  // Works on a copy, so one Men can give the keys of many first moves without having to take moves
  // back.
  uint64_t keyAfter(const std::string& coordinates) const {
    Men next = *this;
    next.play(coordinates);
    return next.key();
  }
};

// The building table as the book builder should leave it: one record per
// masked key, taken by the first position that maps there.
struct ExpectedBook {
  // Keyed by table index, not by position key, so that two positions falling on one index collide
  // here as they do in the builder's table.
  std::map<uint64_t, BookPosition> slots;

  void count(uint64_t key, int side) {
    // Masking with the size minus one picks an index inside the table, which relies on
    // BUILD_TABLE_SIZE being a power of two.
    uint64_t index = key & (uint64_t)(BUILD_TABLE_SIZE - 1);
    auto found = slots.find(index);
    if (found == slots.end()) {
      BookPosition record{};
      record.key = key;
      record.side = (uint16_t)side;
      record.count = 1;
      slots[index] = record;
    } else if (found->second.key == key && found->second.side == side) {
      // A visit with another key or another side to an occupied slot is dropped: it neither
      // replaces the record nor moves on to a neighbouring slot.
      found->second.count += 1;
    }
  }
  // A game in coordinates; like the builder, only its first 59 half-moves count.
  void game(const std::string& moves) {
    Men men = Men::initial();
    std::istringstream in(moves);
    std::string move;
    int side = WHITE;
    // The limit is tested before the next move is read, and MAX_PLY - 1 is the 59 half-moves of
    // the rule. The initial position itself is not counted.
    for (int ply = 0; ply < MAX_PLY - 1 && in >> move; ply++) {
      men.play(move);
      // The position is stored after the move, together with the side that has just played it.
      // That is the side chooseBookMove asks for when it weighs its own moves.
      count(men.key(), side);
      side = 1 - side;
    }
  }
  // The limit is strict: moreThan 5 keeps a count of 6 and drops 5. The map is ordered by table
  // index, so the records need a new sort by key to match the file.
  std::vector<BookPosition> sortedRecords(int moreThan) const {
    std::vector<BookPosition> records;
    for (const auto& slot : slots)
      if (slot.second.count > moreThan) records.push_back(slot.second);
    std::sort(records.begin(), records.end(),
              [](const BookPosition& a, const BookPosition& b) { return a.key < b.key; });
    return records;
  }
};

void appendLittleEndian(std::string& bytes, uint64_t value, int width) {
  // Shifting instead of copying memory makes the result independent of the machine's byte order:
  // 0x01020304 with width 4 gives 04 03 02 01.
  for (int i = 0; i < width; i++) bytes += (char)(unsigned char)(value >> (8 * i));
}

// Lays out the 16 bytes of a record: key 8, side 2, padding 2, count 4. The padding can be set to
// a nonzero value to show that the reader ignores it.
std::string recordBytes(const BookPosition& record, unsigned char padding = 0) {
  std::string bytes;
  appendLittleEndian(bytes, record.key, 8);
  appendLittleEndian(bytes, record.side, 2);
  bytes += (char)padding;
  bytes += (char)padding;
  appendLittleEndian(bytes, (uint32_t)record.count, 4);
  return bytes;
}

// For each square the twelve keys run white pawn, black pawn, white knight and so on: kind / 2 is
// the type and kind % 2 the colour. That makes 64 * 12 * 8 = 6144 bytes.
std::string keyFileBytes() {
  std::string bytes;
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++) appendLittleEndian(bytes, zobrist[kind / 2][kind % 2][s], 8);
  return bytes;
}

BookPosition record(uint64_t key, int side, int32_t count) {
  BookPosition r{};
  r.key = key;
  r.side = (uint16_t)side;
  r.count = count;
  return r;
}

// Scales a draw from 0 to 2^31 - 1 down to 0 to 99; half the range, 1073741824, gives 50. The
// 64-bit parameter keeps 100 * r from overflowing.
int percentOf(int64_t r) { return (int)(100 * r / 2147483648LL); }

// The generator is never seeded by the engine: restart glibc's sequence and
// stop just before a value that draws the wanted percentage.
void arrangeNextRandPercent(int wanted) {
  // First counts the draws before the wanted one, then restarts and discards that many. If the
  // fifth draw is the first to fit, skip is 4 and the next rand() returns the fifth. Nothing else
  // may draw between this helper and the code under test.
  std::srand(1);
  long skip = 0;
  while (percentOf(std::rand()) != wanted) {
    skip++;
    // Ends the search if the wanted percentage does not turn up, instead of looping forever. The
    // assertion returns from this helper alone; the calling test carries on.
    ASSERT_LT(skip, 1000000) << "no draw of " << wanted;
  }
  std::srand(1);
  for (long i = 0; i < skip; i++) std::rand();
}

// The tests share the engine's book: each test starts without a book and puts
// back what it found, as well as the rows of worker.pvTable the book writes.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureEngineReady();
    savedTable = engine.book.records;
    savedSize = engine.book.size;
    savedMask = engine.book.mask;
    savedLoaded = engine.book.loaded;
    // The saved table now belongs to the fixture. Without setting this to null, the std::free in
    // installBook would release the engine's own table.
    engine.book.records = nullptr;
    engine.book.size = 0;
    engine.book.mask = 0;
    engine.book.loaded = false;
    savedRootMove = engine.bookChoice.move;
    std::memcpy(savedEnd, worker.pvEnd, sizeof worker.pvEnd);
    std::memcpy(savedCandidates, engine.bookChoice.candidates, sizeof engine.bookChoice.candidates);
    setInitialPosition();
  }
  void TearDown() override {
    // Frees the table the test left behind, and has to run before the saved pointer is put back,
    // or the engine's own table would be freed instead.
    std::free(engine.book.records);
    engine.book.records = savedTable;
    engine.book.size = savedSize;
    engine.book.mask = savedMask;
    engine.book.loaded = savedLoaded;
    engine.bookChoice.move = savedRootMove;
    std::memcpy(worker.pvEnd, savedEnd, sizeof worker.pvEnd);
    std::memcpy(engine.bookChoice.candidates, savedCandidates, sizeof engine.bookChoice.candidates);
    setInitialPosition();
  }

  // Puts a book straight into memory, without files. It takes the records by value and sorts its
  // own copy, because the lookup bisects by key; the previous table is released first.
  static void installBook(std::vector<BookPosition> records) {
    std::sort(records.begin(), records.end(),
              [](const BookPosition& a, const BookPosition& b) { return a.key < b.key; });
    std::free(engine.book.records);
    // The extra element keeps the request above zero bytes for an empty book. The memory comes
    // from calloc because installBook and TearDown release it with std::free.
    engine.book.records = (BookPosition*)std::calloc(records.size() + 1, sizeof(BookPosition));
    std::copy(records.begin(), records.end(), engine.book.records);
    engine.book.size = (int32_t)records.size();
    engine.book.loaded = true;
  }

  // The legal root moves of the side to move, as think offers them.
  static MoveList rootMoves(int side) {
    MoveList list;
    // Both generators add to the same list, so it has to start empty.
    list.count = list.current = 0;
    generateCaptures(board, 1, side, list);
    generateQuietMoves(board, 1, side, list);
    removeIllegalMoves(board, list, 1, side);
    return list;
  }

  ScratchDir scratch;
  BookPosition* savedTable;
  int32_t savedSize, savedMask;
  bool savedLoaded;
  ScoredMove savedRootMove;
  int32_t savedEnd[MAX_PLY];
  ScoredMove savedCandidates[MOVE_LIST_SIZE];
};

TEST_F(BookTest, FindsKeysByUnsignedBisection) {
  // The last two keys have the top bit set. Compared as signed numbers they would be negative and
  // sort before 5, and the search would go the wrong way.
  const uint64_t keys[] = {5, 9, 20, 0x8000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL};
  std::vector<BookPosition> records;
  for (uint64_t k : keys) records.push_back(record(k, 1, 1));
  installBook(records);
  for (uint64_t k : keys) {
    const BookPosition* found = findBookPosition(engine.book, k, 0, engine.book.size - 1);
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->key, k);
  }
  // Values below the first key, between keys and just beside the large ones must give null, not
  // the nearest record.
  for (uint64_t k : {0ULL, 6ULL, 21ULL, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFEULL})
    EXPECT_EQ(findBookPosition(engine.book, k, 0, engine.book.size - 1), nullptr) << k;
  EXPECT_EQ(findBookPosition(engine.book, 9, 2, 4), nullptr);  // only the given range is searched
  // A range whose end lies before its start is empty and finds nothing. An empty book searches
  // such a range, 0 to -1.
  EXPECT_EQ(findBookPosition(engine.book, 9, 1, 0), nullptr);
  EXPECT_NE(findBookPosition(engine.book, 9, 1, 1), nullptr);
}

TEST_F(BookTest, WeightNeedsTheSideThatMovedAndACount) {
  installBook({record(100, 1, 7), record(200, 0, 3), record(300, 1, 0)});
  EXPECT_EQ(bookWeight(engine.book, 100, 1), 7);
  EXPECT_EQ(bookWeight(engine.book, 100, 0), 0);
  EXPECT_EQ(bookWeight(engine.book, 200, 0), 3);
  EXPECT_EQ(bookWeight(engine.book, 200, 1), 0);
  EXPECT_EQ(bookWeight(engine.book, 300, 1), 0);
  EXPECT_EQ(bookWeight(engine.book, 400, 1), 0);
  // With no records the search range is empty and the weight is 0, the same answer as for an
  // unknown key.
  installBook({});
  EXPECT_EQ(bookWeight(engine.book, 100, 1), 0);
}

struct Split {
  const char* name;
  std::vector<std::pair<const char*, int>> weights;  // book counts of the moves' positions
  std::vector<int> percentages;                      // published, in order
  std::vector<std::pair<int, int>> draws;            // the book's draw, index chosen (-1: a miss)
};

TEST_F(BookTest, DrawWalksThePublishedPercentages) {
  // The draw goes to the first candidate whose running total of percentages is not below it. For
  // 50, 30, 20 the totals are 50, 80 and 100: 50 still takes the first, 51 to 80 the second and 81
  // to 99 the third. Shares are cut to whole numbers, so seven times 100 / 7 = 14 adds up to 98
  // and a draw of 99 finds no candidate.
  const Split cases[] = {
      {"a single candidate always plays", {{"g1f3", 7}}, {100}, {{0, 0}, {57, 0}, {99, 0}}},
      {"50/30/20",
       {{"a2a3", 2}, {"h2h3", 5}, {"g1f3", 3}},
       {50, 30, 20},
       {{0, 0}, {50, 0}, {51, 1}, {80, 1}, {81, 2}, {99, 2}}},
      // The sum is 99, and the test is <=: 99 still takes the last candidate.
      {"three equal thirds",
       {{"e2e4", 4}, {"d2d4", 4}, {"c2c4", 4}},
       {33, 33, 33},
       {{0, 0}, {33, 0}, {34, 1}, {66, 1}, {67, 2}, {99, 2}}},
      {"a tiny weight gets 0 % and is dropped", {{"e2e4", 1000}, {"d2d4", 1}}, {99}, {{0, 0}, {99, 0}}},
      {"seven equal sevenths leave 99 unmatched",
       {{"a2a3", 1}, {"b2b3", 1}, {"c2c3", 1}, {"d2d3", 1}, {"e2e3", 1}, {"f2f3", 1}, {"g2g3", 1}},
       {14, 14, 14, 14, 14, 14, 14},
       {{0, 0}, {14, 0}, {15, 1}, {98, 6}, {99, -1}}},
  };
  const Men men = Men::initial();
  for (const Split& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BookPosition> records;
    int64_t sum = 0;
    for (const auto& w : c.weights) {
      records.push_back(record(men.keyAfter(w.first), WHITE, w.second));
      sum += w.second;
    }
    installBook(records);
    for (const auto& draw : c.draws) {
      SCOPED_TRACE("randPercent " + std::to_string(draw.first));
      // Also sets the miss count back to 0, so a missed draw is seen as exactly 1 however many
      // draws came before it.
      setInitialPosition();
      MoveList list = rootMoves(WHITE);
      // A recognisable move that a miss must leave in place.
      engine.bookChoice.move = ScoredMove{0x1234, 5678};
      // Placed directly before the choice, so that the arranged value is the one chooseBookMove
      // draws.
      arrangeNextRandPercent(draw.first);
      bool chosen = chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice);
      EXPECT_EQ(engine.book.randPercent, draw.first);

      // The published list: falling percentages, each the move's share of the sum.
      ASSERT_EQ(engine.bookChoice.candidateCount, (int)c.percentages.size());
      for (int i = 0; i < engine.bookChoice.candidateCount; i++) {
        EXPECT_EQ(engine.bookChoice.candidates[i].score, c.percentages[i]) << "candidate " << i;
        std::string move = squaresOf(engine.bookChoice.candidates[i].move);
        // The published order differs from the table's, so each candidate is traced back to its
        // weight by its squares and its share recomputed: 5 of 10 gives 5 * 100 / 10 = 50.
        auto weight = std::find_if(c.weights.begin(), c.weights.end(),
                                   [&](const std::pair<const char*, int>& w) { return move == w.first; });
        ASSERT_NE(weight, c.weights.end()) << move << " is not in the book";
        EXPECT_EQ(engine.bookChoice.candidates[i].score, (int)(weight->second * 100 / sum)) << move;
        for (int j = 0; j < i; j++) EXPECT_NE(engine.bookChoice.candidates[j].move, engine.bookChoice.candidates[i].move);
      }
      if (draw.second >= 0) {
        ASSERT_TRUE(chosen);
        EXPECT_EQ(engine.bookChoice.move.move, engine.bookChoice.candidates[draw.second].move);
        EXPECT_EQ(engine.bookChoice.move.score, engine.bookChoice.candidates[draw.second].score);
        EXPECT_EQ(board.bookMissCount, 0);
      } else {
        EXPECT_FALSE(chosen);
        // On a miss the old root move survives, so callers must go by the return value and not by
        // bookChoice.move.
        EXPECT_EQ(engine.bookChoice.move.move, 0x1234u);
        EXPECT_EQ(board.bookMissCount, 1);
      }
    }
  }
}

TEST_F(BookTest, StrongestCandidatesComeFirstInExchangeOrder) {
  // Equal percentages are ordered by the exchange procedure, not kept stable:
  // list entries 0..3 weighted 1, 2, 1, 2 publish as entries 1, 3, 2, 0.
  MoveList list = rootMoves(WHITE);
  ASSERT_GE(list.count, 4);
  const Men men = Men::initial();
  const int weights[4] = {1, 2, 1, 2};
  std::vector<BookPosition> records;
  for (int i = 0; i < 4; i++)
    records.push_back(record(men.keyAfter(squaresOf(list.moves[i].move)), WHITE, weights[i]));
  installBook(records);
  // The choice gets a copy, so the original order stays available for the comparison below.
  MoveList offered = list;
  arrangeNextRandPercent(40);
  ASSERT_TRUE(chooseBookMove(engine.book, board, WHITE, offered, engine.bookChoice));
  ASSERT_EQ(engine.bookChoice.candidateCount, 4);
  // The shares are 16, 33, 16, 33. Swapping whenever a later entry is strictly larger first
  // exchanges entries 0 and 1, giving 1, 0, 2, 3, and then entries 0 and 3, giving 1, 3, 2, 0. A
  // stable sort would end with 0, 2 instead of 2, 0.
  const int order[4] = {1, 3, 2, 0};
  const int percentages[4] = {33, 33, 16, 16};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(engine.bookChoice.candidates[i].move, list.moves[order[i]].move) << i;
    EXPECT_EQ(engine.bookChoice.candidates[i].score, percentages[i]) << i;
  }
  EXPECT_EQ(engine.bookChoice.move.move, list.moves[3].move);  // 40 falls in the second third
}

TEST_F(BookTest, ChoiceIsLogged) {
  const Men men = Men::initial();
  installBook({record(men.keyAfter("e2e4"), WHITE, 3), record(men.keyAfter("d2d4"), WHITE, 1)});
  MoveList list = rootMoves(WHITE);
  arrangeNextRandPercent(80);
  ASSERT_TRUE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
  EXPECT_EQ(squaresOf(engine.bookChoice.move.move), "d2d4");
  EXPECT_EQ(engine.bookChoice.move.score, 25);
  // The shares are 75 and 25, so 80 passes the first total and takes index 1, the number that is
  // logged. The text is compared exactly, blank lines and spelling included.
  EXPECT_EQ(readGameLog(), "randPercent = 80\n\nChoosen: 1\n\nIn book...\n");
}

TEST_F(BookTest, BlackWeighsThePositionsBlackPlayedInto) {
  int side = setPosition(AFTER_E4);
  ASSERT_EQ(side, BLACK);
  const Men men = Men::ofBoard();
  // The record for d7d5 has the largest count but belongs to White. If the side were ignored there
  // would be three candidates and d7d5 would lead.
  installBook({record(men.keyAfter("e7e5"), BLACK, 5), record(men.keyAfter("c7c5"), BLACK, 5),
               record(men.keyAfter("d7d5"), WHITE, 90)});
  MoveList list = rootMoves(BLACK);
  arrangeNextRandPercent(75);
  ASSERT_TRUE(chooseBookMove(engine.book, board, BLACK, list, engine.bookChoice));
  ASSERT_EQ(engine.bookChoice.candidateCount, 2);
  EXPECT_EQ(engine.bookChoice.candidates[0].score, 50);
  EXPECT_EQ(engine.bookChoice.candidates[1].score, 50);
  EXPECT_EQ(engine.bookChoice.move.move, engine.bookChoice.candidates[1].move);
  std::string chosen = squaresOf(engine.bookChoice.move.move);
  // The two moves weigh the same, so which of them comes second depends on the order of
  // generation; the test accepts either.
  EXPECT_TRUE(chosen == "e7e5" || chosen == "c7c5") << chosen;
}

TEST_F(BookTest, LeavingTheBookIsNoMiss) {
  const Men men = Men::initial();
  struct Case { const char* name; std::vector<BookPosition> records; };
  const Case cases[] = {
      {"no record", {record(12345, WHITE, 9)}},
      {"the other colour played into it", {record(men.keyAfter("e2e4"), BLACK, 9)}},
      {"a count of 0", {record(men.keyAfter("e2e4"), WHITE, 0)}},
      {"an empty book", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installBook(c.records);
    MoveList list = rootMoves(WHITE);
    // A marker value: when no move has any weight, the candidate list must not be touched, not
    // even set to empty.
    engine.bookChoice.candidateCount = 77;
    std::srand(1);
    // Remembers the first number of the sequence and restarts it. If the next rand() after the
    // choice returns the same number, the choice consumed none.
    int first = std::rand();
    std::srand(1);
    EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
    EXPECT_EQ(board.bookMissCount, 0);
    EXPECT_EQ(engine.bookChoice.candidateCount, 77);
    EXPECT_EQ(std::rand(), first) << "a draw was made";
  }
}

TEST_F(BookTest, NoPositiveShareIsAMissWithoutADraw) {
  // 218 legal moves, all in the book once: every share truncates to 0 %.
  int side = setPosition("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  MoveList list = rootMoves(side);
  // The count matters: 1 * 100 / 218 is 0, and so is any equal share among more than 100 moves.
  ASSERT_EQ(list.count, 218);
  const Men men = Men::ofBoard();
  std::vector<BookPosition> records;
  for (int i = 0; i < list.count; i++)
    records.push_back(record(men.keyAfter(squaresOf(list.moves[i].move)), WHITE, 1));
  installBook(records);
  std::srand(1);
  int first = std::rand();
  std::srand(1);
  EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
  // Unlike leaving the book, the moves here do have weight. The list is therefore published as
  // empty and a miss is counted, though there is nothing to draw for.
  EXPECT_EQ(engine.bookChoice.candidateCount, 0);
  EXPECT_EQ(board.bookMissCount, 1);
  EXPECT_EQ(std::rand(), first);
}

TEST_F(BookTest, ThreeMissesCloseTheBookUntilTheBoardIsCleared) {
  const Men men = Men::initial();
  std::vector<BookPosition> records;
  for (const char* m : {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3"})
    records.push_back(record(men.keyAfter(m), WHITE, 1));
  installBook(records);  // seven sevenths: 98 %, so a draw of 99 misses
  // The position is deliberately not set up again inside the loop, since that would clear the miss
  // count.
  for (int miss = 1; miss <= 3; miss++) {
    MoveList list = rootMoves(WHITE);
    arrangeNextRandPercent(99);
    EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
    EXPECT_EQ(board.bookMissCount, miss);
  }
  MoveList list = rootMoves(WHITE);
  // A draw of 0 would pick the first candidate if the book were still open, so a refusal here can
  // come from the three misses alone.
  arrangeNextRandPercent(0);
  EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
  EXPECT_EQ(board.bookMissCount, 3);
  // The arranged number must still be waiting in the sequence, which shows that the closed book
  // returned before drawing.
  EXPECT_EQ(percentOf(std::rand()), 0) << "a closed book still drew";

  setInitialPosition();  // a new game
  list = rootMoves(WHITE);
  arrangeNextRandPercent(0);
  EXPECT_TRUE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
}

TEST_F(BookTest, NotConsultedWithoutBookOrMoves) {
  const Men men = Men::initial();
  installBook({record(men.keyAfter("e2e4"), WHITE, 9)});
  MoveList list = rootMoves(WHITE);
  // The table stays in place and just the flag changes, so the flag alone must be enough to keep
  // the book out of play.
  engine.book.loaded = false;
  EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));
  engine.book.loaded = true;
  MoveList empty;
  empty.count = empty.current = 0;
  EXPECT_FALSE(chooseBookMove(engine.book, board, WHITE, empty, engine.bookChoice));
  EXPECT_EQ(board.bookMissCount, 0);
  board.bookMissCount = 2;
  arrangeNextRandPercent(0);
  EXPECT_TRUE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice));  // two misses still leave it open
}

TEST_F(BookTest, LoadsBookFileLittleEndianIgnoringPaddingAndAPartialRecord) {
  const Men men = Men::initial();
  // The third record matches no move from the start position. Its key and count have different
  // bytes throughout, so a wrong byte order would show up in either.
  std::vector<BookPosition> records = {record(men.keyAfter("e2e4"), WHITE, 1),
                                       record(men.keyAfter("g1f3"), WHITE, 3),
                                       record(0x0102030405060708ULL, BLACK, 0x01020304)};
  std::sort(records.begin(), records.end(),
            [](const BookPosition& a, const BookPosition& b) { return a.key < b.key; });
  std::string bytes;
  for (const BookPosition& r : records) bytes += recordBytes(r, 0xAB);
  // One byte short of a record: the loader must keep the three whole ones and leave the rest out.
  bytes += std::string(15, '\x7f');  // a partial trailing record
  writeFile("book.bin", bytes);

  StreamCapture err(2);
  ASSERT_TRUE(loadBook(engine.book));
  EXPECT_EQ(err.finish(), "");
  EXPECT_TRUE(engine.book.loaded);
  ASSERT_EQ(engine.book.size, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(engine.book.records[i].key, records[i].key);
    EXPECT_EQ(engine.book.records[i].side, records[i].side);
    EXPECT_EQ(engine.book.records[i].count, records[i].count);
  }
  EXPECT_EQ(bookWeight(engine.book, 0x0102030405060708ULL, BLACK), 0x01020304);

  struct Draw { int percent; const char* move; };
  // Counts 3 and 1 give shares of 75 and 25. A draw of 75 is the last that takes g1f3, and 76 the
  // first that takes e2e4.
  for (Draw d : {Draw{0, "g1f3"}, Draw{75, "g1f3"}, Draw{76, "e2e4"}, Draw{99, "e2e4"}}) {
    MoveList list = rootMoves(WHITE);
    arrangeNextRandPercent(d.percent);
    ASSERT_TRUE(chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice)) << d.percent;
    EXPECT_EQ(squaresOf(engine.bookChoice.move.move), d.move) << d.percent;
  }
}

TEST_F(BookTest, MissingBookFileIsReported) {
  StreamCapture err(2);
  EXPECT_FALSE(loadBook(engine.book));
  EXPECT_EQ(err.finish(), "Could not open book file.\n");
  EXPECT_FALSE(engine.book.loaded);
  // SetUp left the pointer null, and a failed load must not leave a table behind.
  EXPECT_EQ(engine.book.records, nullptr);
}

TEST_F(BookTest, DamagedBooksOnlyMiss) {
  const Men men = Men::initial();
  MoveList legal = rootMoves(WHITE);
  std::string descending;  // every first move, in falling key order
  std::vector<BookPosition> records;
  for (int i = 0; i < legal.count; i++)
    records.push_back(record(men.keyAfter(squaresOf(legal.moves[i].move)), WHITE, i + 1));
  std::sort(records.begin(), records.end(),
            [](const BookPosition& a, const BookPosition& b) { return a.key > b.key; });
  for (const BookPosition& r : records) descending += recordBytes(r);
  std::string garbage;
  // A fixed starting value makes the bytes the same on each run. The unsigned arithmetic wraps by
  // definition, and the top byte of each step is kept.
  uint32_t x = 12345;
  for (int i = 0; i < 4096 * 16; i++) {
    x = x * 1103515245u + 12345u;
    garbage += (char)(x >> 24);
  }
  struct Case { const char* name; std::string bytes; int records; };
  const Case cases[] = {
      {"empty", "", 0},
      {"shorter than a record", std::string(15, '\x01'), 0},
      {"unsorted", descending, legal.count},
      {"garbage", garbage, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("book.bin", c.bytes);
    ASSERT_TRUE(loadBook(engine.book));
    EXPECT_EQ(engine.book.size, c.records);
    for (int draw : {0, 50, 99}) {
      setInitialPosition();
      MoveList list = rootMoves(WHITE);
      arrangeNextRandPercent(draw);
      // Whether a damaged book yields a move is left open. If it does, the move must be one of the
      // legal ones.
      if (chooseBookMove(engine.book, board, WHITE, list, engine.bookChoice)) {
        bool legalMove = false;
        for (int i = 0; i < legal.count; i++) legalMove |= legal.moves[i].move == engine.bookChoice.move.move;
        EXPECT_TRUE(legalMove);
      }
      // The position is set up anew for each draw, so one call can add at most one miss.
      EXPECT_LE(board.bookMissCount, 1);
    }
  }
}

class BookKeysTest : public BookTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so that the engine is ready before its keys are saved.
    BookTest::SetUp();
    std::memcpy(savedKeys, zobrist, sizeof zobrist);
  }
  void TearDown() override {
    // The keys must be back before the base tear-down, which sets up the initial position and so
    // computes its hash key from this table.
    std::memcpy(zobrist, savedKeys, sizeof zobrist);
    BookTest::TearDown();
  }
  uint64_t savedKeys[6][2][64];
};

TEST_F(BookKeysTest, KeyFileHoldsTwelveKindsPerSquare) {
  std::string bytes;
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++)
      appendLittleEndian(bytes, 0x9E3779B97F4A7C15ULL * (uint64_t)(s * 12 + kind + 1), 8);
  bytes += "bytes past the keys are ignored";
  writeFile("bookc.bin", bytes);
  ASSERT_EQ(loadHashKeys(engine.book), KeysLoaded);
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++)
      ASSERT_EQ(zobrist[kind / 2][kind % 2][s], 0x9E3779B97F4A7C15ULL * (uint64_t)(s * 12 + kind + 1))
          << "square " << s << " kind " << kind;
}

TEST_F(BookKeysTest, MissingKeyFileLeavesTheKeys) {
  EXPECT_EQ(loadHashKeys(engine.book), NoKeyFile);
  EXPECT_EQ(std::memcmp(zobrist, savedKeys, sizeof zobrist), 0);
}

// The start-up ends on it (see the hostile-input tests); the reader only says so.
TEST_F(BookKeysTest, ShortKeyFileIsReported) {
  // One byte short of a full file, the closest case to a valid one.
  writeFile("bookc.bin", std::string(KEY_FILE_BYTES - 1, '\0'));
  EXPECT_EQ(loadHashKeys(engine.book), KeyFileTooShort);
}

// ---------------------------------------------------------------------------
// Building

struct BuildOutput {
  std::string out, err;
};

class BookBuildTest : public BookTest {
 protected:
  // Runs a whole build from the given text and returns what it printed. The capture ends before
  // the caller's checks, so their messages are not swallowed.
  static BuildOutput build(const std::string& source) {
    writeFile("games.txt", source);
    StreamCapture out(1), err(2);
    createBook(engine.book, "games.txt");
    BuildOutput result;
    result.err = err.finish();
    result.out = out.finish();
    return result;
  }

  // The in-memory table after a build: the whole building table, sorted,
  // holding exactly the expected records.
  static void expectTableHolds(const ExpectedBook& expected) {
    ASSERT_EQ(engine.book.size, BUILD_TABLE_SIZE);
    EXPECT_EQ(engine.book.mask, BUILD_TABLE_SIZE - 1);
    int32_t used = 0;
    for (int32_t i = 0; i < engine.book.size; i++) {
      // Equal neighbours are allowed, because the unused slots all have key 0 and gather at the
      // front. The check stops at the first fault, since the lookups below need a sorted table and
      // further reports would add little.
      if (i > 0 && engine.book.records[i - 1].key > engine.book.records[i].key) {
        ADD_FAILURE() << "not sorted at " << i;
        return;
      }
      if (engine.book.records[i].key != 0) used++;
    }
    // Together with the lookups below, the equal count proves that the table holds no record
    // beyond the expected ones.
    EXPECT_EQ(used, (int32_t)expected.slots.size());
    for (const auto& slot : expected.slots) {
      const BookPosition& want = slot.second;
      const BookPosition* got = findBookPosition(engine.book, want.key, 0, engine.book.size - 1);
      ASSERT_NE(got, nullptr) << std::hex << want.key;
      EXPECT_EQ(got->side, want.side) << std::hex << want.key;
      EXPECT_EQ(got->count, want.count) << std::hex << want.key;
    }
  }

  static std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
  }
};

TEST_F(BookBuildTest, WritesTheKeysAndThePositionsSeenMoreThanFiveTimes) {
  std::string source = repeat("[]\n1.e4 e5 2.Nf3 Nc6 *\n", 6) + repeat("[]\n1.d4 d5 *\n", 5) +
                       "[]\n1.d4 Nf6\n" + "[]\n1.Nf3 Nc6 2.e4 e5\n";
  ExpectedBook expected;
  // The model is fed the same games in the same order as the source text. The order matters when
  // two positions compete for one slot, because the first one keeps it.
  for (int i = 0; i < 6; i++) expected.game("e2e4 e7e5 g1f3 b8c6");
  for (int i = 0; i < 5; i++) expected.game("d2d4 d7d5");
  expected.game("d2d4 g8f6");
  expected.game("g1f3 b8c6 e2e4 e7e5");

  // Some other game in progress, which the build must give back untouched.
  setPosition("r3k2r/ppp2ppp/2n5/3pp3/4P3/2N2N2/PPP2PPP/R3K2R w KQkq d6 0 9");
  // Plays the knight from f3 (45) to e5 (28), taking the pawn, so the saved game has a move made
  // and is not just a freshly loaded position.
  makeMove(board, 1, ScoredMove{makeMoveWord(45, 28, KNIGHT, PAWN), 0}, WHITE);
  board.bookMissCount = 2;
  static Position before;
  std::memcpy(&before, &board, sizeof(Position));

  BuildOutput output = build(source);
  EXPECT_EQ(output.err, "");
  // One dot for each game in the source: 6 + 5 + 1 + 1 = 13.
  EXPECT_EQ(output.out, "Allocating memory...\n" + std::string(13, '.'));
  EXPECT_EQ(std::memcmp(&before, &board, sizeof(Position)), 0) << "the game in progress changed";
  EXPECT_FALSE(engine.book.loaded);  // a build does not switch the book on

  EXPECT_EQ(readFile("bookc.bin"), keyFileBytes());
  // 1.e4, 1.e4 e5, 1.e4 e5 2.Nf3 six times, the position after 2...Nc6 seven
  // times (once by transposition), 1.d4 six times; 1.d4 d5 only five.
  std::vector<BookPosition> written = expected.sortedRecords(5);
  ASSERT_EQ(written.size(), 5u);
  std::string bytes;
  for (const BookPosition& r : written) bytes += recordBytes(r);
  EXPECT_EQ(readFile("book.bin"), bytes);
  // The table in memory keeps the rarely seen positions as well; the limit of more than five
  // applies to the file.
  expectTableHolds(expected);

  // The written file reads back as the same records.
  ASSERT_TRUE(loadBook(engine.book));
  ASSERT_EQ(engine.book.size, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(engine.book.records[i].key, written[i].key);
    EXPECT_EQ(engine.book.records[i].side, written[i].side);
    EXPECT_EQ(engine.book.records[i].count, written[i].count);
  }
}

// One case for the reader: the source text, the games that must be counted, and the exact error
// output.
struct Reading {
  const char* name;
  std::string source;
  std::vector<const char*> games;  // the moves counted, in coordinates
  const char* err;
};

TEST_F(BookBuildTest, ReadingRules) {
  std::string knightDance = "[]\n";
  // The table of cases stores a pointer into this string, so it must be complete before the table
  // is built and must outlive it.
  std::string knightDanceMoves;
  for (int i = 0; i < 16; i++) {  // 64 half-moves, only 59 of them followed
    knightDance += "Nf3 Nf6 Ng1 Ng8 ";
    knightDanceMoves += "g1f3 g8f6 f3g1 f6g8 ";
  }
  knightDance += "\n[]\n1.d4\n";
  // A move that cannot be played ends its game, but the moves before it stay counted: in "1.d4 d5
  // 2.Ke3 Nf6" both d4 and d5 count and Nf6 is not read. The reported line is the one reached
  // after the token, so a newline that ends the token is already included.
  const Reading cases[] = {
      {"digits and dots vanish", "1.e4 e5 2.Nf3 *", {"e2e4 e7e5 g1f3"}, ""},
      {"black's move numbers vanish too", "1.e4 1...e5 2.Nf3", {"e2e4 e7e5 g1f3"}, ""},
      {"a whole game with captures, castling and a result",
       "[]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O f6 6. d4 exd4 7. Nxd4 c5\n"
       "8. Nb3 Qxd1 9. Rxd1 Bg4 10. f3 Be6 1/2-1/2\n",
       {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6 d2d4 e5d4 f3d4 c6c5 d4b3 d8d1 f1d1 "
        "c8g4 f2f3 g4e6"},
       ""},
      {"check and mate marks", "1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7# 1-0",
       {"e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7"}, ""},
      {"castling written with O", "[]\n1.Nf3 Nf6 2.g3 g6 3.Bg2 Bg7 4.O-O O-O *\n",
       {"g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 e1g1 e8g8"}, ""},
      {"0-0 is passed over and the next move is read for White",
       "[]\n1.Nf3 Nf6 2.g3 g6 3.Bg2 Bg7 4.0-0 Nc6 *\n", {"g1f3 g8f6 g2g3 g7g6 f1g2 f8g7"},
       "Line: 2, Illegal move: Nc6\n"},
      {"tag letters make a game skipped; reading resumes at the next [",
       "[Event \"Test\"]\n1.e4 e5\n[Site \"x\"]\n[]\n1.d4 d5 2.Ke3 Nf6\n[]\n1.c4 *\n",
       {"d2d4 d7d5", "c2c4"},
       "Line: 1, Illegal move: ent\nLine: 3, Illegal move: e\nLine: 5, Illegal move: Ke3\n"},
      {"a 10-character token is cut after 9", "e2e4xxxxxNf6 Nf3 *", {"e2e4 g8f6 g1f3"}, ""},
      {"comments vanish and their lines count", "1.e4 {a comment with e5\nand Nf3} e5\n2.Nf3 Qh5 *\n",
       {"e2e4 e7e5 g1f3"}, "Line: 3, Illegal move: Qh5\n"},
      {"an unclosed comment runs to the end", "1.e4 {never closed e5 2.Nf3", {"e2e4"}, ""},
      {"a newline ending a token counts before the message", "1.e4 Ke7\n", {"e2e4"},
       "Line: 2, Illegal move: Ke7\n"},
      {"a carriage return is part of a token", "1.e4\r\n", {},
       "Line: 2, Illegal move: e4\r\nNo game read from games.txt: the book is left as it was.\n"},
      {"a tab is part of a token", "e4\te5 Nf3", {},
       "Line: 1, Illegal move: e4\te5\nNo game read from games.txt: the book is left as it was.\n"},
      {"games sharing an opening count it once each", "[]1.e4 e5 2.Nf3\n[]1.e4 c5\n",
       {"e2e4 e7e5 g1f3", "e2e4 c7c5"}, ""},
      {"a game is followed for 59 half-moves", knightDance, {knightDanceMoves.c_str(), "d2d4"}, ""},
      {"text without moves", "*** 1-0 0-1 1/2-1/2 ---\n", {},
       "No game read from games.txt: the book is left as it was.\n"},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(c.name);
    setInitialPosition();
    ExpectedBook expected;
    for (const char* game : c.games) expected.game(game);
    // From the second case on this is the table of the last build that read a game. A source
    // without moves must leave that very pointer in place.
    const BookPosition* before = engine.book.records;
    BuildOutput output = build(c.source);
    EXPECT_EQ(output.err, c.err);
    if (c.games.empty()) EXPECT_EQ(engine.book.records, before) << "a build of no game replaced the book";
    else expectTableHolds(expected);
    // The builder follows whole games, yet the board's own game must not advance.
    EXPECT_EQ(board.gamePly, 0);
  }
}

// A source without a single move read leaves the book in use and its files
// as they were, whatever the source holds.
TEST_F(BookBuildTest, ASourceWithoutGamesKeepsTheBook) {
  const Men men = Men::initial();
  const struct {
    const char* name;
    std::string source;
  } sources[] = {
      {"empty", ""},
      {"text without moves", "*** 1-0 0-1\n"},
      // A NUL byte marks binary data: the moves after it are never read.
      {"binary bytes", std::string("\x93\x01\xfe\x7f" "\x00" "e4 e5", 10)},
  };
  for (const auto& c : sources) {
    SCOPED_TRACE(c.name);
    installBook({record(men.keyAfter("e2e4"), WHITE, 9)});
    BookPosition* table = engine.book.records;
    writeFile("book.bin", "old book");
    writeFile("bookc.bin", "old keys");
    BuildOutput output = build(c.source);
    // No dots follow the message, as no game was read.
    EXPECT_EQ(output.out, "Allocating memory...\n");
    // Searches for the message instead of comparing the whole output, because the binary source
    // may cause other messages before it.
    EXPECT_NE(output.err.find("No game read from games.txt: the book is left as it was.\n"), std::string::npos) << output.err;
    EXPECT_EQ(engine.book.records, table);
    EXPECT_EQ(engine.book.size, 1);
    EXPECT_EQ(bookWeight(engine.book, men.keyAfter("e2e4"), WHITE), 9);
    EXPECT_EQ(readFile("book.bin"), "old book");
    EXPECT_EQ(readFile("bookc.bin"), "old keys");
  }
}

// A build that reads games replaces both files whole, through a temporary
// name that does not stay behind.
TEST_F(BookBuildTest, ABuildReplacesTheFilesWhole) {
  writeFile("book.bin", "an old book");
  build(repeat("[]\n1.e4 e5 *\n", 6));
  // Two positions, after 1.e4 and after 1...e5, are seen six times each and pass the limit of
  // five.
  EXPECT_EQ(readFile("book.bin").size(), 2u * BOOK_RECORD_BYTES);
  EXPECT_EQ(readFile("bookc.bin"), keyFileBytes());
  // This text is what readFile returns for a file that does not exist.
  EXPECT_EQ(readFile("book.bin.new"), "<missing>");
  EXPECT_EQ(readFile("bookc.bin.new"), "<missing>");
}

TEST_F(BookBuildTest, PlacementKeepsTheColourCountedFirst) {
  // The same men reached by a White move (3.Ng1) and by a Black move (4...Nf6).
  const std::string byWhite = "[]1.e4 e5 2.Nf3 Nf6 3.Ng1\n";
  const std::string byBlack = "[]1.e4 e5 2.Bc4 Nc6 3.Be2 Nb8 4.Bf1 Nf6\n";
  Men men = Men::initial();
  for (const char* m : {"e2e4", "e7e5", "g8f6"}) men.play(m);
  const uint64_t key = men.key();
  struct Case { std::string source; int side; };
  // The colour that comes first gets the slot. The two later games reach the same key with the
  // other side, so their visits are dropped and the count stays 1 instead of becoming 2 or 3.
  for (const Case& c : {Case{byWhite + byBlack + byBlack, WHITE}, Case{byBlack + byWhite + byWhite, BLACK}}) {
    build(c.source);
    const BookPosition* found = findBookPosition(engine.book, key, 0, engine.book.size - 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->side, c.side);
    EXPECT_EQ(found->count, 1);
  }
}

TEST_F(BookBuildTest, MissingSourceChangesNothing) {
  const Men men = Men::initial();
  installBook({record(men.keyAfter("e2e4"), WHITE, 9)});
  BookPosition* table = engine.book.records;
  writeFile("book.bin", "old book");
  writeFile("bookc.bin", "old keys");
  setPosition(AFTER_E4);
  static Position before;
  std::memcpy(&before, &board, sizeof(Position));

  StreamCapture out(1), err(2);
  createBook(engine.book, "no-such-games.txt");
  EXPECT_EQ(err.finish(), "Cannot open book source: no-such-games.txt\n");
  // Even the allocation message is absent: the source has to be opened before any other work
  // begins.
  EXPECT_EQ(out.finish(), "");
  EXPECT_EQ(engine.book.records, table);
  EXPECT_EQ(engine.book.size, 1);
  // The book was in use before the failed build and must stay in use.
  EXPECT_TRUE(engine.book.loaded);
  EXPECT_EQ(bookWeight(engine.book, men.keyAfter("e2e4"), WHITE), 9);
  EXPECT_EQ(readFile("book.bin"), "old book");
  EXPECT_EQ(readFile("bookc.bin"), "old keys");
  // The position after 1.e4 must be unchanged byte for byte.
  EXPECT_EQ(std::memcmp(&before, &board, sizeof(Position)), 0);
}

}  // namespace
