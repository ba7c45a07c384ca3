// zerdo-bench [DEPTH]: the search's fingerprint, the same as "zerdo bench"
// without its last line; zerdo-bench --tournament [DEPTH]: the tournament
// search's.
#include <cstdio>
#include <cstring>

#include "startup/bench.h"

int main(int argc, char** argv) {
  // "zerdo-bench --tournament [DEPTH]": the tournament search's fingerprint.
  if (argc >= 2 && std::strcmp(argv[1], "--tournament") == 0) {
    int depth = DEFAULT_TOURNAMENT_BENCH_DEPTH;
    if (argc > 3 || (argc == 3 && !readBenchDepth(argv[2], depth))) {
      std::fprintf(stderr, "usage: zerdo-bench --tournament [DEPTH], DEPTH from 1 to 58\n");
      return 2;
    }
    return runTournamentBench(depth, false);
  }
  int depth = DEFAULT_BENCH_DEPTH;
  if (argc > 2) {
    std::fprintf(stderr, "usage: zerdo-bench [DEPTH]\n");
    return 2;
  }
  if (argc == 2 && !readBenchDepth(argv[1], depth)) {
    std::fprintf(stderr, "zerdo-bench: DEPTH must be a number from 1 to 58\n");
    return 2;
  }
  return runBench(depth, false);
}
