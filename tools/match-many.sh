#!/usr/bin/env bash
# Runs several matches of tools/match.sh at once and sums them: W-D-L, the
# score and the Elo difference with its 95 % interval, and every fault.
#
#   tools/match-many.sh [-j JOBS] [-n GAMES] [--openings FILE] [--out DIR] [MATCH OPTIONS...]
#
#   -j, --jobs N       matches at once (default: the cores less one, at most 10)
#   -n, --games N      games in all (default 100), shared out evenly; each
#                      match gets an even number, so every opening is played
#                      with both colours
#   --openings FILE    PGN of opening lines (default tools/match-openings.pgn,
#                      balanced lines cut from Scid's ECO file); each match
#                      starts at its own share of the lines
#   --out DIR          where each match's folder (match-1, ...) and the
#                      summary go (default: a new directory under ${TMPDIR:-/tmp})
#   other options go to every match.sh (-o, --uci, --tc, --inc, --zerdo-options, ...)
#
# Exit status: 0 when no game had a fault, 1 otherwise, 2 for bad usage.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cores=$(nproc 2>/dev/null || echo 2)
jobs=$((cores > 2 ? cores - 1 : 1))
((jobs > 10)) && jobs=10
games=100
openings=$here/match-openings.pgn
out=
pass=()

while [[ $# -gt 0 ]]; do
  case $1 in
    -j | --jobs) jobs=$2; shift 2 ;;
    -n | --games) games=$2; shift 2 ;;
    --openings) openings=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ && $games =~ ^[1-9][0-9]*$ ]] || { echo "match-many.sh: -j and -n want numbers" >&2; exit 2; }
[[ -f $openings ]] || { echo "match-many.sh: no openings file $openings" >&2; exit 2; }
[[ -n $out ]] || out=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-matches.XXXXXX")
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Games per match, even, and the lines of each match's share.
per=$(((games + jobs - 1) / jobs))
((per % 2)) && per=$((per + 1))
((jobs * per > games + per)) && jobs=$(((games + per - 1) / per))
lines=$(grep -c '^\[Event ' "$openings")
share=$((per / 2))
echo "$jobs matches of $per games at once (${cores} cores), openings: $openings ($lines lines)"

pids=()
for ((k = 1; k <= jobs; k++)); do
  dir=$out/match-$k
  mkdir -p "$dir"
  # This match's lines: its own stretch of the file, wrapping round.
  first=$(((k - 1) * share % lines))
  awk -v first="$first" -v count="$share" -v total="$lines" '
    /^\[Event / { game++ }
    { games[game] = games[game] $0 "\n" }
    END {
      for (i = 0; i < count; i++) printf "%s", games[(first + i) % total + 1]
    }' "$openings" >"$dir/openings.pgn"
  "$here/match.sh" -n "$per" --openings "$dir/openings.pgn" --out "$dir" "${pass[@]}" >"$dir/match.out" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# The sum, and faults of either side from the games' own endings.
cat "$out"/match-*/report.txt >"$out/reports.txt" 2>/dev/null
awk '
  /^score vs / {
    match($0, /wins [0-9]+/); w += substr($0, RSTART + 5, RLENGTH - 5)
    match($0, /losses [0-9]+/); l += substr($0, RSTART + 7, RLENGTH - 7)
    match($0, /draws [0-9]+/); d += substr($0, RSTART + 6, RLENGTH - 6)
  }
  /<==/ { faults[++nf] = $0 }
  /^  game [0-9]+: / { faults[++nf] = $0 }
  END {
    n = w + d + l
    if (n == 0) { print "no games"; exit 1 }
    s = (w + d / 2) / n
    var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
    e = 1.96 * sqrt(var / n)
    lo = s - e; hi = s + e
    printf "games %d: zerdo W-D-L %d-%d-%d, score %.1f%%", n, w, d, l, 100 * s
    if (s > 0 && s < 1) {
      elo = -400 * log(1 / s - 1) / log(10)
      printf ", Elo %+.0f", elo
      if (lo > 0 && hi < 1)
        printf " +- %.0f (95 %%: %+.0f ... %+.0f)", (-400 * log(1 / hi - 1) / log(10) + 400 * log(1 / lo - 1) / log(10)) / 2,
          -400 * log(1 / lo - 1) / log(10), -400 * log(1 / hi - 1) / log(10)
    }
    printf "\n"
    if (nf == 0) print "faults: none"
    else { print "faults:"; for (i = 1; i <= nf; i++) print faults[i] }
  }' "$out/reports.txt" | tee "$out/summary.txt"
# The opponent may fault too: a game either side lost by the clock, a crash or an illegal move.
grep -hoE '\{[^}]*(on time|[Ii]llegal|crash|exited|[Ee]rror)[^}]*\}' "$out"/match-*/games.pgn 2>/dev/null | sort | uniq -c |
  sed 's/^/  endings: /' | tee -a "$out/summary.txt"
echo "summary: $out/summary.txt"
exit "$status"
