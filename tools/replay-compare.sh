#!/usr/bin/env bash
# Replays the fuzz corpora, the regression inputs and scripted sessions of
# every mode through two engine binaries and compares their output, logs and
# files, times masked (tools/replay_compare.py says how).
#
#   tools/replay-compare.sh [-l] [-k] [-o NAME] [-j JOBS] [--classic | --both-classic] OLD_ENGINE NEW_ENGINE
#
# --classic: the NEW engine's UCI and protocol-2 sessions select the classic
# search first, and the lines that name the Search option are left out of
# its output and logs (against a build from before the option).
# --both-classic: both engines' sessions do so (two builds that have it).
#
# Exit status: 0 when every session matched, 1 when one differed, 2 on bad use.
set -euo pipefail
exec python3 "$(dirname "$0")/replay_compare.py" "$@"
