#!/bin/sh
# Runs a UCI engine at a fixed number of threads, whatever its interface
# asks: xboard sends both engines of a match the same "cores N" (its
# -smpCores), which polyglot passes on as "setoption name Threads". Every
# such line is rewritten to N, and one more follows "uci".
#
#   tools/fixed-threads.sh N ENGINE [ARGUMENTS...]
#
# (tools/match.sh --threads N and --opponent-threads N wrap the engines in it.)
[ $# -ge 2 ] && [ "$1" -ge 1 ] 2>/dev/null || { echo "fixed-threads.sh: N ENGINE [ARGUMENTS...]" >&2; exit 2; }
threads=$1
shift
# Line by line, so that nothing waits in a buffer.
while IFS= read -r line; do
  case $line in
    "setoption name Threads value "*) printf 'setoption name Threads value %s\n' "$threads" ;;
    uci) printf 'uci\nsetoption name Threads value %s\n' "$threads" ;;
    *) printf '%s\n' "$line" ;;
  esac
done | "$@"
