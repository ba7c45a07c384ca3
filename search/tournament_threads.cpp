#include "search/tournament_threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct Helper {
  TournamentSearch* search;
  std::thread thread;
  std::atomic<int64_t> nodes;  // as last told by the helper
};

// Made once and never destroyed: helper threads may still wait on it when
// the process ends.
struct Pool {
  std::mutex mutex;
  std::condition_variable wake;  // helpers: a new search, or their end
  std::condition_variable done;  // the main thread: every helper idle
  Helper helpers[MAX_TOURNAMENT_THREADS - 1];
  int helperCount = 0;
  int wantedThreads = 1;  // set during a search, applied after it
  bool searching = false;
  uint64_t generation = 0;  // one per search
  int busy = 0;             // helpers still searching
  int ending = 0;           // helpers from this index on leave
  // The search every helper makes, set before it is woken.
  Position root;
  int side = 0;
  TournamentLimits limits{};
  TournamentTable* table = nullptr;
  std::atomic<bool> stop{false};
};

Pool& pool() {
  static Pool* made = new Pool;
  return *made;
}

// Depths helpers start at: every other one a ply deeper, so that the
// helpers spread over two iterations.
int firstDepthOf(int helperIndex) { return 1 + (helperIndex & 1); }

bool helperPoll(TournamentSearch& search) {
  Pool& p = pool();
  p.helpers[search.helperIndex].nodes.store(search.nodes, std::memory_order_relaxed);
  return p.stop.load(std::memory_order_relaxed);
}

void silentLine(const TournamentSearch&, int, int, TableBound) {}
void silentRootMove(const TournamentSearch&, int, int, int) {}
void silentLines(const TournamentSearch&, int) {}

void helperLoop(int index, uint64_t seen) {
  Pool& p = pool();
  Helper& helper = p.helpers[index];
  TournamentSearch& search = *helper.search;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      p.wake.wait(lock, [&] { return index >= p.ending || p.generation != seen; });
      if (index >= p.ending) return;
      seen = p.generation;
      search.limits = p.limits;
      search.table = p.table;
    }
    search.limits.firstDepth = firstDepthOf(index);
    search.hooks = TournamentHooks{silentLine, helperPoll, silentRootMove, silentLines};
    searchTournamentTree(search, p.root, p.side);
    helper.nodes.store(search.nodes, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(p.mutex);
    if (--p.busy == 0) p.done.notify_all();
  }
}

// Helpers from count on leave, and their searches go.
void endHelpersFrom(int count) {
  Pool& p = pool();
  if (count >= p.helperCount) return;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.ending = count;
  }
  p.wake.notify_all();
  for (int i = count; i < p.helperCount; i++) {
    p.helpers[i].thread.join();
    delete p.helpers[i].search;
    p.helpers[i].search = nullptr;
  }
  p.helperCount = count;
}

bool startHelpersTo(int count) {
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.ending = MAX_TOURNAMENT_THREADS;
  }
  while (p.helperCount < count) {
    int index = p.helperCount;
    Helper& helper = p.helpers[index];
    helper.search = new (std::nothrow) TournamentSearch;
    if (!helper.search) return false;
    initTournamentSearch(*helper.search);
    helper.search->helperIndex = index;
    helper.nodes.store(0, std::memory_order_relaxed);
    uint64_t generation;
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      generation = p.generation;
    }
    // No exceptions elsewhere: a thread that cannot start ends the growth here.
    try {
      helper.thread = std::thread(helperLoop, index, generation);
    } catch (...) {
      delete helper.search;
      helper.search = nullptr;
      return false;
    }
    p.helperCount++;
  }
  return true;
}

bool applyThreads(int threads) {
  Pool& p = pool();
  int helpers = threads - 1;
  if (helpers < p.helperCount) {
    endHelpersFrom(helpers);
    return true;
  }
  int before = p.helperCount;
  if (startHelpersTo(helpers)) return true;
  endHelpersFrom(before);
  return false;
}

}  // namespace

bool setTournamentThreads(int threads) {
  if (threads < 1) threads = 1;
  if (threads > MAX_TOURNAMENT_THREADS) threads = MAX_TOURNAMENT_THREADS;
  Pool& p = pool();
  p.wantedThreads = threads;
  if (p.searching) return true;
  return applyThreads(threads);
}

int tournamentThreads() { return pool().wantedThreads; }

void runTournamentAlone(TournamentSearch& main, const Position& game, int side) {
  Pool& p = pool();
  // The helpers sit this one out: none of their nodes count.
  for (int i = 0; i < p.helperCount; i++) p.helpers[i].nodes.store(0, std::memory_order_relaxed);
  p.searching = true;
  runTournamentSearch(main, game, side);
  p.searching = false;
  if (p.wantedThreads != p.helperCount + 1) applyThreads(p.wantedThreads);
}

void runTournamentThreads(TournamentSearch& main, const Position& game, int side) {
  Pool& p = pool();
  if (p.helperCount == 0) {
    runTournamentAlone(main, game, side);
    return;
  }
  ageTournamentTable(*main.table);
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.root = game;
    p.side = side;
    p.limits = main.limits;
    // Helpers neither keep time nor stop on their own, except at a depth asked for.
    p.limits.timed = false;
    p.limits.infinite = true;
    p.limits.nodeLimit = 0;
    p.limits.mateMoves = 0;
    p.table = main.table;
    p.stop.store(false, std::memory_order_relaxed);
    for (int i = 0; i < p.helperCount; i++) p.helpers[i].nodes.store(0, std::memory_order_relaxed);
    p.busy = p.helperCount;
    p.generation++;
    p.searching = true;
  }
  p.wake.notify_all();
  searchTournamentTree(main, game, side);
  p.stop.store(true, std::memory_order_relaxed);
  {
    std::unique_lock<std::mutex> lock(p.mutex);
    p.done.wait(lock, [&] { return p.busy == 0; });
    p.searching = false;
  }
  if (p.wantedThreads != p.helperCount + 1) applyThreads(p.wantedThreads);
}

int64_t tournamentNodes(const TournamentSearch& main) {
  Pool& p = pool();
  int64_t nodes = main.nodes;
  for (int i = 0; i < p.helperCount; i++) nodes += p.helpers[i].nodes.load(std::memory_order_relaxed);
  return nodes;
}

void clearTournamentHelpers() {
  Pool& p = pool();
  for (int i = 0; i < p.helperCount; i++) clearTournamentHistory(*p.helpers[i].search);
}

void endTournamentThreads() {
  endHelpersFrom(0);
  pool().wantedThreads = 1;
}
