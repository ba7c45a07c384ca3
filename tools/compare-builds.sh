#!/usr/bin/env bash
# Compares the speed of two builds of Zerdo in one run, and checks that they
# print the same: the bench at a fixed depth and perft from the start position
# and Kiwipete, each run several times with the builds taking turns (A B, then
# B A, ...), timed by processor time (user + system). Prints the median and the
# spread (lowest-highest) of every measurement and the ratio B/A of medians.
#
#   tools/compare-builds.sh [options] BUILD_A BUILD_B
#     -n RUNS           runs of each measurement per build (default 5)
#     -d DEPTH          bench depth (default 8)
#     -p DEPTH          perft depth from the start position (default 6);
#                       Kiwipete is counted one ply less
#     --perft-a ARGS    extra arguments for BUILD_A's zerdo-perft (e.g. --make-unmake)
#     --perft-b ARGS    the same for BUILD_B
#     --stockfish PATH  also time Stockfish's "go perft" on the same positions
#     --no-bench, --no-perft
#
# Exit status: 0 when every output matched, 1 when one differed, 2 on bad use.
set -euo pipefail

runs=5
bench_depth=8
perft_depth=6
perft_args_a=""
perft_args_b=""
stockfish=""
do_bench=1
do_perft=1

usage() {
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

positional=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -n) runs=${2:?}; shift 2 ;;
    -d) bench_depth=${2:?}; shift 2 ;;
    -p) perft_depth=${2:?}; shift 2 ;;
    --perft-a) perft_args_a=${2?}; shift 2 ;;
    --perft-b) perft_args_b=${2?}; shift 2 ;;
    --stockfish) stockfish=${2:?}; shift 2 ;;
    --no-bench) do_bench=0; shift ;;
    --no-perft) do_perft=0; shift ;;
    -h | --help) usage ;;
    -*) echo "compare-builds: unknown option $1" >&2; usage ;;
    *) positional+=("$1"); shift ;;
  esac
done
[[ ${#positional[@]} -eq 2 ]] || usage
a=${positional[0]}
b=${positional[1]}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "compare-builds: RUNS must be a positive number" >&2; exit 2; }
for build in "$a" "$b"; do
  for program in zerdo-bench zerdo-perft; do
    [[ -x $build/$program ]] || { echo "compare-builds: $build/$program is missing" >&2; exit 2; }
  done
done
[[ -z $stockfish || -x $stockfish ]] || { echo "compare-builds: $stockfish is not executable" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-compare.XXXXXX")
[[ -n ${ZERDO_KEEP_TMP:-} ]] || trap 'rm -rf "$work"' EXIT

start_fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
kiwipete_fen="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# timed OUTFILE COMMAND...: runs the command with its standard output in
# OUTFILE and prints its processor time in seconds.
timed() {
  local out=$1
  shift
  local TIMEFORMAT='%3U %3S' times
  times=$({ time "$@" >"$out" 2>/dev/null; } 2>&1)
  awk '{ printf "%.3f\n", $1 + $2 }' <<<"$times"
}

# Stockfish's processor time for "go perft DEPTH", less that of its start-up
# (the same session with "go perft 1").
stockfish_perft() {
  local out=$1 fen=$2 depth=$3 full startup
  full=$(timed "$out" bash -c "printf 'position fen %s\ngo perft %s\nquit\n' '$fen' $depth | '$stockfish'")
  startup=$(timed /dev/null bash -c "printf 'position fen %s\ngo perft 1\nquit\n' '$fen' | '$stockfish'")
  awk -v f="$full" -v s="$startup" 'BEGIN { t = f - s; if (t < 0.001) t = 0.001; printf "%.3f\n", t }'
}

# summary FILE: median, lowest and highest of the numbers in FILE.
summary() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

status=0
same_output() {
  local what=$1 first=$2 second=$3
  if cmp -s "$first" "$second"; then
    echo "  $what: outputs identical"
  else
    echo "  $what: OUTPUTS DIFFER" >&2
    diff "$first" "$second" | head -10 >&2
    status=1
  fi
}

# report NAME UNITS COUNT: medians, spreads and their ratio for one measurement,
# and the speeds, COUNT being the nodes or leaves it counted.
report() {
  local name=$1 units=$2 count=$3
  local sa sb ma mb
  read -r ma la ha <<<"$(summary "$work/$name.a.times")"
  read -r mb lb hb <<<"$(summary "$work/$name.b.times")"
  printf '  %-22s A %7.3f s (%.3f-%.3f)  B %7.3f s (%.3f-%.3f)  B/A %.3f\n' \
    "$name" "$ma" "$la" "$ha" "$mb" "$lb" "$hb" "$(awk -v a="$ma" -v b="$mb" 'BEGIN { print b / a }')"
  sa=$(awk -v n="$count" -v t="$ma" 'BEGIN { printf "%.0f", n / t }')
  sb=$(awk -v n="$count" -v t="$mb" 'BEGIN { printf "%.0f", n / t }')
  printf '  %-22s A %s %s/s  B %s %s/s\n' "" "$sa" "$units" "$sb" "$units"
  if [[ -s $work/$name.s.times ]]; then
    local ms ls hs
    read -r ms ls hs <<<"$(summary "$work/$name.s.times")"
    printf '  %-22s Stockfish %.3f s (%.3f-%.3f)  %s %s/s  B/Stockfish speed %.3f\n' "" \
      "$ms" "$ls" "$hs" "$(awk -v n="$count" -v t="$ms" 'BEGIN { printf "%.0f", n / t }')" "$units" \
      "$(awk -v a="$ms" -v b="$mb" 'BEGIN { print a / b }')"
  fi
}

echo "compare-builds: A = $a, B = $b, $runs runs each, processor time: median (lowest-highest)"

if [[ $do_bench == 1 ]]; then
  : >"$work/bench.a.times"
  : >"$work/bench.b.times"
  for ((i = 1; i <= runs; i++)); do
    order=(a b)
    ((i % 2)) || order=(b a)
    for which in "${order[@]}"; do
      build=$a
      [[ $which == b ]] && build=$b
      timed "$work/bench.$which.out" "$build/zerdo-bench" "$bench_depth" >>"$work/bench.$which.times"
      grep -v -E '^(time|nps) ' "$work/bench.$which.out" >"$work/bench.$which.lines"
      if [[ $i -gt 1 ]]; then
        cmp -s "$work/bench.$which.lines" "$work/bench.$which.first" ||
          { echo "  bench: build $which printed different lines in run $i" >&2; status=1; }
      else
        cp "$work/bench.$which.lines" "$work/bench.$which.first"
      fi
    done
  done
  echo "bench depth $bench_depth:"
  same_output "bench lines" "$work/bench.a.first" "$work/bench.b.first"
  report bench nodes "$(awk '/^nodes /{ print $2 }' "$work/bench.a.first")"
fi

if [[ $do_perft == 1 ]]; then
  for position in start kiwipete; do
    fen=$start_fen
    depth=$perft_depth
    if [[ $position == kiwipete ]]; then
      fen=$kiwipete_fen
      depth=$((perft_depth - 1))
    fi
    name="perft-$position-$depth"
    : >"$work/$name.a.times"
    : >"$work/$name.b.times"
    : >"$work/$name.s.times"
    for ((i = 1; i <= runs; i++)); do
      order=(a b)
      ((i % 2)) || order=(b a)
      for which in "${order[@]}"; do
        if [[ $which == a ]]; then
          # shellcheck disable=SC2086
          timed "$work/$name.a.out" "$a/zerdo-perft" $perft_args_a "$depth" "$fen" >>"$work/$name.a.times"
        else
          # shellcheck disable=SC2086
          timed "$work/$name.b.out" "$b/zerdo-perft" $perft_args_b "$depth" "$fen" >>"$work/$name.b.times"
        fi
      done
      if [[ -n $stockfish ]]; then
        stockfish_perft "$work/$name.s.out" "$fen" "$depth" >>"$work/$name.s.times"
      fi
    done
    echo "$name (A: zerdo-perft $perft_args_a, B: zerdo-perft $perft_args_b):"
    same_output "perft count" "$work/$name.a.out" "$work/$name.b.out"
    if [[ -n $stockfish ]]; then
      stockfish_count=$(awk '/^Nodes searched/ { print $3 }' "$work/$name.s.out")
      if [[ $stockfish_count != "$(cat "$work/$name.b.out")" ]]; then
        echo "  perft count: Stockfish counts $stockfish_count" >&2
        status=1
      fi
    fi
    report "$name" leaves "$(cat "$work/$name.a.out")"
  done
fi
exit $status
