#!/usr/bin/env bash
# Win at Chess, the 300 positions, through polyglot's epd-test:
#
#   tools/wac-test.sh [-j JOBS] [-t SECONDS] [-s tournament|classic] [-T THREADS] [ENGINE]
#
# (defaults: 4 jobs, 1 s a position, the tournament search, one thread,
# build/zerdo).
# The positions are split into JOBS runs of polyglot at once, each on
# THREADS cores; it prints the positions not solved and a "solved N/300" line.
#
# The file is tests/wac.epd of Debian's source package of Sjeng, fetched
# with apt-get into a cache (or taken from $ZERDO_WAC) and used only if its
# SHA-256 is the one below, so that every figure is over the same 300.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 3
repo=$(pwd)
jobs=4 seconds=1 search=tournament threads=1
while getopts "j:t:s:T:" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    t) seconds=$OPTARG ;;
    s) search=$OPTARG ;;
    T) threads=$OPTARG ;;
    *) echo "usage: tools/wac-test.sh [-j JOBS] [-t SECONDS] [-s tournament|classic] [-T THREADS] [ENGINE]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
engine=${1:-$repo/build/zerdo}
[[ $jobs =~ ^[1-9][0-9]*$ && $jobs -le 300 ]] || { echo "wac-test.sh: -j takes 1 to 300" >&2; exit 2; }
[[ $seconds =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "wac-test.sh: -t takes a number of seconds" >&2; exit 2; }
[[ $search == tournament || $search == classic ]] || { echo "wac-test.sh: -s takes tournament or classic" >&2; exit 2; }
[[ $threads =~ ^[1-9][0-9]*$ && $threads -le 256 ]] || { echo "wac-test.sh: -T takes 1 to 256" >&2; exit 2; }
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
[[ -x $engine ]] || { echo "wac-test.sh: no engine at $engine; build it first" >&2; exit 3; }
[[ -x /usr/games/polyglot ]] || { echo "wac-test.sh: polyglot is missing: apt-get install polyglot" >&2; exit 3; }

wac_sha256=b2552f371d487c48255b8ca76236f8b180ae91ef8f6c336727d3470cf8acaa41
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zerdo
wac=${ZERDO_WAC:-$cache/wac.epd}
work=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-wac.XXXXXX") || exit 3
trap 'rm -rf "$work"' EXIT

if [[ ! -f $wac && -z ${ZERDO_WAC:-} ]]; then
  echo "wac-test.sh: fetching Debian's source of sjeng for its tests/wac.epd"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || { echo "wac-test.sh: no Debian release named in /etc/os-release; set ZERDO_WAC" >&2; exit 3; }
  mkdir -p "$work/apt/lists/partial" "$work/src" "$cache"
  echo "deb-src http://deb.debian.org/debian $codename main" >"$work/apt/sources.list"
  apt_options=(-o "Dir::Etc::sourcelist=$work/apt/sources.list" -o Dir::Etc::sourceparts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists" -q)
  if ! apt-get "${apt_options[@]}" update </dev/null >/dev/null 2>&1 ||
    ! (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only sjeng </dev/null >/dev/null 2>&1); then
    echo "wac-test.sh: could not fetch the source of sjeng; set ZERDO_WAC to a copy of wac.epd" >&2
    exit 3
  fi
  tar -xzf "$work"/src/sjeng_*.orig.tar.gz -C "$work/src" --wildcards '*/tests/wac.epd' --strip-components 2 ||
    { echo "wac-test.sh: no tests/wac.epd in the source of sjeng" >&2; exit 3; }
  cp "$work/src/wac.epd" "$wac.part" && mv "$wac.part" "$wac"
fi
[[ -f $wac ]] || { echo "wac-test.sh: no file at $wac" >&2; exit 3; }
if [[ $(sha256sum <"$wac" | cut -d' ' -f1) != "$wac_sha256" ]]; then
  echo "wac-test.sh: $wac is not the file of 300 positions these figures are over" >&2
  exit 3
fi

# One thread is the engine's default: polyglot is told only of more.
thread_option=()
((threads > 1)) && thread_option=(-uci "Threads=$threads")
split -n "l/$jobs" -d -a 3 "$wac" "$work/part"
for part in "$work"/part???; do
  dir=$part.run
  mkdir -p "$dir"
  # Polyglot writes its logs into the state folder of its home: here the run's folder.
  (cd "$dir" && HOME=$dir /usr/games/polyglot -noini -ec "$engine" -ed "$dir" epd-test -epd "$part" \
    -max-time "$seconds" -min-depth 1 -uci "Search=$search" "${thread_option[@]}" </dev/null >"$dir/out" 2>&1) &
done
wait

solved=0 total=0
for part in "$work"/part???; do
  score=$(grep -o 'score=[0-9]*/[0-9]*' "$part.run/out" | tail -n 1)
  [[ -n $score ]] || { echo "wac-test.sh: polyglot's epd-test failed on $(basename "$part")" >&2; cat "$part.run/out" >&2; exit 1; }
  score=${score#score=}
  solved=$((solved + ${score%/*})) total=$((total + ${score#*/}))
  grep '"WAC\.[0-9]*" *-- ' "$part.run/out" | sed -E 's/^ *[0-9]+: //; s/ +--  +[0-9]+ / not solved, /' | cut -c1-120
done
shown_threads=
((threads > 1)) && shown_threads=", $threads threads each"
echo "solved $solved/$total, $search search, $seconds s a position, $jobs at once$shown_threads"
