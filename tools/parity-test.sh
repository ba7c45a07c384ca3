#!/usr/bin/env bash
# Runs the same scripted sessions through two builds of the engine (by
# default build/ and build32/) and requires identical output apart from
# timing figures: evaluations of many positions, the fixed-depth bench and
# the tournament search's, a book build, and a game in force mode.
#
#   tools/parity-test.sh [BUILD_A] [BUILD_B] [BENCH_DEPTH]
set -euo pipefail
cd "$(dirname "$0")/.."
a=${1:-build}
b=${2:-build32}
depth=${3:-6}
fixtures=tests/parity
for build in "$a" "$b"; do
  for program in zerdo zerdo-bench; do
    [[ -x $build/$program ]] || { echo "parity: $build/$program is missing" >&2; exit 2; }
  done
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-parity.XXXXXX")
[[ -n ${ZERDO_KEEP_TMP:-} ]] || trap 'rm -rf "$work"' EXIT

# One session: evaluations, a book build and a force-mode game, in a fresh directory.
session() {
  local build=$1 dir=$2
  mkdir -p "$dir"
  # Each game three times, so that shared positions pass the more-than-five rule.
  cat "$fixtures/games.txt" "$fixtures/games.txt" "$fixtures/games.txt" >"$dir/games.txt"
  local n=0 input=""
  while read -r placement side; do
    n=$((n + 1))
    printf '%s %s\n' "$placement" "$side" >"$dir/pos$n"
    input+="loadpos pos$n"$'\n'"eval"$'\n'"board"$'\n'
  done <"$fixtures/positions.txt"
  input+="new"$'\n'"createbook games.txt"$'\n'
  input+="new"$'\n'"force"$'\n'"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 e8g8"$'\n'
  input+="eval"$'\n'"undo"$'\n'"undo"$'\n'"eval"$'\n'"board"$'\n'"quit"$'\n'
  (cd "$dir" && printf '%s' "$input" | "$OLDPWD/$build/zerdo" >stdout 2>stderr)
  (cd "$dir" && od -An -tx1 book.bin >book.hex && od -An -tx1 bookc.bin >keys.hex)
}

status=0
compare() {
  local what=$1 first=$2 second=$3
  if cmp -s "$first" "$second"; then
    echo "parity: $what: identical"
  else
    echo "parity: $what: DIFFERENT" >&2
    diff "$first" "$second" | head -20 >&2
    status=1
  fi
}

session "$a" "$work/a"
session "$b" "$work/b"
for file in stdout stderr game.001 book.hex keys.hex; do
  compare "session $file" "$work/a/$file" "$work/b/$file"
done

# The bench fingerprint: nodes, scores and variations (time and speed differ).
"$a/zerdo-bench" "$depth" | grep -v -E '^(time|nps) ' >"$work/bench-a"
"$b/zerdo-bench" "$depth" | grep -v -E '^(time|nps) ' >"$work/bench-b"
compare "bench depth $depth" "$work/bench-a" "$work/bench-b"
# The tournament search's fingerprint.
"$a/zerdo-bench" --tournament 11 | grep -v -E '^(time|nps) ' >"$work/tournament-a"
"$b/zerdo-bench" --tournament 11 | grep -v -E '^(time|nps) ' >"$work/tournament-b"
compare "tournament bench depth 11" "$work/tournament-a" "$work/tournament-b"
exit $status
