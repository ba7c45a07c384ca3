// zerdo-bench [DEPTH]: the search's fingerprint, the same as "zerdo bench"
// without its last line.
#include <cstdio>

#include "driver/bench.h"

int main(int argc, char** argv) {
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
