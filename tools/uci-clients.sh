#!/usr/bin/env bash
# Runs Zerdo's UCI front end under two real UCI clients:
#   - Debian's polyglot in its epd-test mode (uci, ucinewgame, isready,
#     position fen, go movetime, stop, quit) on tools/uci-check/wac.epd;
#   - tools/uci-check/check.js: npm's node-uci drives the engine and npm's
#     chess.js checks its answers (handshake, options, isready during a
#     search, go infinite/stop, ponder/ponderhit, legal answers and
#     variations over a few hundred positions).
#
#   tools/uci-clients.sh [ENGINE [POSITIONS]]   (default build/zerdo, 300)
#
# As root it installs what is missing (polyglot, nodejs, npm); the npm
# packages come from tools/uci-check/package-lock.json with "npm ci".
# Exit status 0 when both runs pass, 1 when one fails, 3 when something
# needed is missing.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
engine=${1:-$repo/build/zerdo}
positions=${2:-300}
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
[[ -x $engine ]] || { echo "uci-clients.sh: no engine at $engine; build it first" >&2; exit 3; }

missing=()
[[ -x /usr/games/polyglot ]] || missing+=(polyglot)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "uci-clients.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "${missing[@]}" </dev/null >/dev/null 2>&1 ||
      { apt-get update -q </dev/null >/dev/null 2>&1 && apt-get install -y -q "${missing[@]}" </dev/null >/dev/null 2>&1; } ||
      { echo "uci-clients.sh: apt-get install ${missing[*]} failed" >&2; exit 3; }
  else
    echo "uci-clients.sh: missing ${missing[*]}; install them with: apt-get install ${missing[*]}" >&2
    exit 3
  fi
fi

status=0
work=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-uci-clients.XXXXXX") || exit 3
trap 'rm -rf "$work"' EXIT

echo "=== polyglot epd-test ==="
# Polyglot starts the engine in -ed; its game logs go into the state folder of
# its home, here that folder too.
HOME=$work timeout 300 /usr/games/polyglot -noini -ec "$engine" -ed "$work" epd-test \
  -epd "$repo/tools/uci-check/wac.epd" -max-time 1 -min-depth 1 </dev/null >"$work/epd.out" 2>&1
epd_status=$?
cat "$work/epd.out"
score=$(grep -o 'score=[0-9]*/[0-9]*' "$work/epd.out" | tail -n 1)
if [[ $epd_status -ne 0 || -z $score ]]; then
  echo "uci-clients.sh: polyglot's epd-test failed (status $epd_status)" >&2
  status=1
elif [[ ${score#score=} == 0/* ]]; then
  echo "uci-clients.sh: polyglot's epd-test found no solution at all" >&2
  status=1
fi

echo "=== node-uci and chess.js ==="
if (cd tools/uci-check && npm ci --no-audit --no-fund --loglevel=error </dev/null); then
  # node-uci has no time-outs of its own.
  timeout 600 node tools/uci-check/check.js "$engine" "$positions" </dev/null || status=1
else
  echo "uci-clients.sh: npm ci failed in tools/uci-check" >&2
  status=1
fi
exit $status
