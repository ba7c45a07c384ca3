#!/bin/sh
# Builds Zerdo's opening book from Scid's opening classification:
#
#   tools/eco-to-book.sh [--eco FILE] [--engine PROGRAM] [--list] DIR
#
# writes DIR/eco-book.txt (one game per opening line), runs the engine's
# "createbook" on it in DIR and leaves book.bin and bookc.bin there. The ECO
# file defaults to /usr/share/scid/data/scid.eco from Debian's scid-data
# package, installed here when it is missing and we are root. The engine
# defaults to $ZERDO_ENGINE, then build/zerdo of this tree, then zerdo on PATH.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
default_eco=/usr/share/scid/data/scid.eco
eco=$default_eco
engine=${ZERDO_ENGINE:-}
list=
folder=

usage() {
  echo "usage: $0 [--eco FILE] [--engine PROGRAM] [--list] DIR" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --eco) [ $# -ge 2 ] || usage; eco=$2; shift 2 ;;
    --engine) [ $# -ge 2 ] || usage; engine=$2; shift 2 ;;
    --list) list=--list; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) [ -z "$folder" ] || usage; folder=$1; shift ;;
  esac
done
[ -n "$folder" ] || usage

if ! command -v python3 >/dev/null 2>&1; then
  echo "eco-to-book: python3 is needed (apt-get install python3)" >&2
  exit 1
fi

if [ ! -r "$eco" ]; then
  if [ "$eco" = "$default_eco" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "eco-to-book: $eco is missing; installing Debian's scid-data package" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y scid-data >&2 ||
      { apt-get update >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y scid-data >&2; } || true
  fi
  if [ ! -r "$eco" ]; then
    if [ "$eco" = "$default_eco" ]; then
      echo "eco-to-book: $eco not found. It comes with Debian's scid-data package:" >&2
      echo "  sudo apt-get install scid-data" >&2
      echo "or give another ECO file in Scid's format with --eco FILE." >&2
    else
      echo "eco-to-book: cannot read $eco" >&2
    fi
    exit 1
  fi
fi

if [ -z "$engine" ]; then
  if [ -x "$here/../build/zerdo" ]; then
    engine=$here/../build/zerdo
  elif command -v zerdo >/dev/null 2>&1; then
    engine=$(command -v zerdo)
  else
    echo "eco-to-book: no engine found: build it (cmake -S . -B build && cmake --build build)" >&2
    echo "or give it with --engine PROGRAM" >&2
    exit 1
  fi
fi
if [ ! -x "$engine" ]; then
  echo "eco-to-book: $engine is not an executable program" >&2
  exit 1
fi

exec python3 "$here/eco_to_book.py" --eco "$eco" --engine "$engine" $list "$folder"
