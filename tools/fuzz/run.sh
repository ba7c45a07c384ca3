#!/usr/bin/env bash
# Builds the token fuzzer, replays the regression inputs, then fuzzes for
# SECONDS on the seed corpus with WORKERS processes (default 1). Exits
# non-zero when an input crashes, hangs or makes the engine exit.
#
#   tools/fuzz/run.sh SECONDS [WORKERS [LIBFUZZER-OPTION...]]
#
# With several workers libFuzzer's fork mode runs them; for a long hunt,
# -ignore_crashes=1 -ignore_timeouts=1 keeps it going after a finding.
# New inputs go to build-fuzz/corpus, crashing ones to build-fuzz/artifacts.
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
# Absolute paths throughout: the target works in a temporary directory of its own.
fuzzer=$root/build-fuzz/fuzz_tokens
corpus=$root/build-fuzz/corpus
artifacts=$root/build-fuzz/artifacts
seeds=$root/tools/fuzz/corpus
mkdir -p "$corpus" "$artifacts"

# A session is a few hundred tokens and its searches end at their first
# input poll: the slowest, hundreds of analysed moves, take seconds under the
# sanitizers, so an input still running after 30 s hangs. Standard input is
# /dev/null for "loadpos /dev/stdin"; the engine's messages on standard error
# are dropped (sanitizer and libFuzzer reports still show).
options=(-max_len=4096 -timeout=30 -rss_limit_mb=4096 -close_fd_mask=2
  -dict="$root/tools/fuzz/tokens.dict" -artifact_prefix="$artifacts/" "$@")

regressions=("$root"/tools/fuzz/regressions/*)
if [[ -e ${regressions[0]} ]]; then
  echo "=== replaying ${#regressions[@]} regression inputs ==="
  "$fuzzer" "${options[@]}" "${regressions[@]}" </dev/null
fi

((seconds > 0)) || exit 0
echo "=== fuzzing for $seconds s with $workers worker(s) ==="
if ((workers > 1)); then
  "$fuzzer" "${options[@]}" -fork="$workers" -max_total_time="$seconds" \
    "$corpus" "$seeds" "$root/tools/fuzz/regressions" </dev/null
else
  "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "$seeds" "$root/tools/fuzz/regressions" </dev/null
fi
