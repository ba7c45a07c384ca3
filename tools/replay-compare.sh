#!/usr/bin/env bash
# Replays the fuzz corpora, the regression inputs and scripted sessions of
# every mode through two engine binaries and compares their output, logs and
# files, times masked (tools/replay_compare.py says how).
#
#   tools/replay-compare.sh [-l] [-k] [-o NAME] [-j JOBS] OLD_ENGINE NEW_ENGINE
#
# Exit status: 0 when every session matched, 1 when one differed, 2 on bad use.
set -euo pipefail
exec python3 "$(dirname "$0")/replay_compare.py" "$@"
