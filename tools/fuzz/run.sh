#!/usr/bin/env bash
# Builds the token fuzzer and the UCI one; for each, replays the regression
# inputs, then fuzzes for SECONDS on the seed corpus with WORKERS processes
# (default 1). Exits non-zero when an input crashes, hangs or makes the
# engine exit.
#
#   tools/fuzz/run.sh SECONDS [WORKERS [LIBFUZZER-OPTION...]]
#
# With several workers libFuzzer's fork mode runs them; for a long hunt,
# -ignore_crashes=1 -ignore_timeouts=1 keeps it going after a finding.
# New inputs go to build-fuzz/corpus and build-fuzz/corpus-uci, crashing
# ones to build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

seconds=${1:-}
workers=${2:-1}
shift $(($# < 2 ? $# : 2))
if ! [[ $seconds =~ ^[0-9]+$ && $workers =~ ^[0-9]+$ ]] || ((workers < 1)); then
  echo "usage: tools/fuzz/run.sh SECONDS [WORKERS]" >&2
  exit 2
fi

tools/fuzz/build.sh

# Each target in turn: the token loop, then the UCI entry point (a session
# after the token "uci", with position lines of whole games, hence the
# longer inputs). Absolute paths throughout: the targets work in a
# temporary directory of their own.
fuzz_target() {
  local name=$1 corpus=$2 artifacts=$3 seeds=$4 regressions_dir=$5 dict=$6 max_len=$7
  local fuzzer=$root/build-fuzz/$name
  mkdir -p "$corpus" "$(dirname "$artifacts/x")" "$regressions_dir"

  # A session is a few hundred tokens and its searches end at their first
  # input poll: the slowest, hundreds of analysed moves, take seconds under the
  # sanitizers, so an input still running after 30 s hangs. Standard input is
  # /dev/null for "loadpos /dev/stdin"; the engine's messages on standard error
  # are dropped (sanitizer and libFuzzer reports still show).
  local options=(-max_len="$max_len" -timeout=30 -rss_limit_mb=4096 -close_fd_mask=2
    -dict="$dict" -artifact_prefix="$artifacts" "${extra[@]}")

  local regressions=("$regressions_dir"/*)
  if [[ -e ${regressions[0]} ]]; then
    echo "=== $name: replaying ${#regressions[@]} regression inputs ==="
    "$fuzzer" "${options[@]}" "${regressions[@]}" </dev/null || return 1
  fi

  ((seconds > 0)) || return 0
  echo "=== $name: fuzzing for $seconds s with $workers worker(s) ==="
  if ((workers > 1)); then
    "$fuzzer" "${options[@]}" -fork="$workers" -max_total_time="$seconds" \
      "$corpus" "$seeds" "$regressions_dir" </dev/null
  else
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$corpus" "$seeds" "$regressions_dir" </dev/null
  fi
}

extra=("$@")
fuzz_target fuzz_tokens "$root/build-fuzz/corpus" "$root/build-fuzz/artifacts/" "$root/tools/fuzz/corpus" \
  "$root/tools/fuzz/regressions" "$root/tools/fuzz/tokens.dict" 4096
fuzz_target fuzz_uci "$root/build-fuzz/corpus-uci" "$root/build-fuzz/artifacts/uci-" "$root/tools/fuzz/corpus-uci" \
  "$root/tools/fuzz/regressions-uci" "$root/tools/fuzz/uci.dict" 40000
