#!/usr/bin/env bash
# Builds the Debian package from this tree and tries it on this machine:
#
#   tools/package-test.sh [--keep]
#
# 1. builds it with dpkg-buildpackage -us -uc -b in a copy of the tree (the
#    repository stays clean), checks it with lintian and the man page with
#    groff and man; builds the engine with the top-level Makefile there too;
# 2. installs it with apt-get install ./zerdo_*.deb;
# 3. runs /usr/games/zerdo in an empty folder with the installed book and a
#    log folder of its own: it must answer e2e4 with a move of the book and
#    write its log there and nothing into its working folder;
# 4. runs the command that xboard's engine-list entry starts (its -fcp; no folder in it)
#    in an empty folder, as xboard does, and checks that it answers "xboard"
#    and "protover 2" with a move of the installed book, and so does UCI:
#    both find the book themselves and log into the user's state folder
#    (a HOME of the test's own), nothing into the folder they run in;
# 5. removes (apt-get remove) and purges the package and checks that none of its files is left.
#
# Steps 2-5 change the system and need root (CI runs as root); without it
# the script stops after step 1 (with CI=true that is a failure). Missing
# tools are installed with apt-get as root. --keep keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
keep=false
for arg in "$@"; do
  case $arg in
    --keep) keep=true ;;
    *) echo "usage: tools/package-test.sh [--keep]" >&2; exit 2 ;;
  esac
done

fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}

# shellcheck source=.ci/packages.sh
source .ci/packages.sh
zerdo_ensure_packaging || fail "the packaging tools are missing"

work=$(mktemp -d "${TMPDIR:-/tmp}/zerdo-package.XXXXXX")
installed=false
cleanup() {
  # A failed run leaves no package behind on the machine.
  if [[ $installed == true ]]; then
    dpkg --purge zerdo > /dev/null 2>&1 || true
  fi
  if [[ $keep == true ]]; then
    echo "package-test: work folder $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

echo "=== package: build ==="
mkdir "$work/src"
# The tree as it is, without its builds and git's data.
tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude=./debian/build \
  --exclude=./debian/zerdo --exclude=./debian/.debhelper -cf - . | tar -C "$work/src" -xf -
(cd "$work/src" && dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; fail "dpkg-buildpackage"; }
grep '^check-book-move:' "$work/build.log" || true
deb=$(echo "$work"/zerdo_[0-9]*.deb)

echo "=== package: lintian ==="
status=0
lintian --fail-on error,warning --display-info --show-overrides "$work"/zerdo_*.changes > "$work/lintian.raw" 2>&1 || status=$?
# Lintian also warns that it runs as root; its findings are what is shown.
grep -v '^running with root privileges' "$work/lintian.raw" > "$work/lintian.txt" || true
cat "$work/lintian.txt"
[[ $status -eq 0 ]] || fail "lintian found errors or warnings (exit status $status)"
[[ -s $work/lintian.txt ]] || echo "(no tags)"

echo "=== package: man page ==="
groff -ww -man -Tutf8 zerdo.6 > /dev/null 2> "$work/groff.txt"
[[ ! -s $work/groff.txt ]] || { cat "$work/groff.txt" >&2; fail "groff warns about zerdo.6"; }
MANWIDTH=80 man --warnings -l zerdo.6 > /dev/null 2> "$work/man.txt"
[[ ! -s $work/man.txt ]] || { cat "$work/man.txt" >&2; fail "man warns about zerdo.6"; }
echo "zerdo.6 renders without warnings"

echo "=== package: make EXE= ==="
# The top-level Makefile as engine-testing tools call it, in the copy.
make -C "$work/src" -j 2 EXE=zerdo-from-make > "$work/make.log" 2>&1 ||
  { tail -20 "$work/make.log" >&2; fail "make EXE=zerdo-from-make"; }
total=$("$work/src/zerdo-from-make" bench 1 2> /dev/null | tail -1)
[[ $total =~ ^[0-9]+\ nodes\ [0-9]+\ nps$ ]] || fail "zerdo-from-make bench 1 ended with '$total'"
echo "make built zerdo-from-make; its bench ends with: $total"

echo "=== package: contents ==="
dpkg-deb -c "$deb"

if [[ $(id -u) -ne 0 ]]; then
  if [[ ${CI:-} == true ]]; then fail "installing the package needs root"; fi
  echo "package-test: not root: the package is built; install, play and removal are skipped" >&2
  exit 0
fi
if dpkg-query -W -f='${Status}' zerdo 2> /dev/null | grep -q 'installed'; then
  fail "a zerdo package is installed already; remove it first (apt-get remove zerdo)"
fi

echo "=== package: install ==="
export DEBIAN_FRONTEND=noninteractive
installed=true
(cd "$work" && apt-get install -y -q "./$(basename "$deb")" < /dev/null) > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install"; }
dpkg -L zerdo > "$work/files.txt"
echo "installed files:"
sed 's/^/  /' "$work/files.txt"

echo "=== package: the installed engine plays from the installed book ==="
book=/usr/share/games/zerdo
[[ -s $book/book.bin && -s $book/bookc.bin ]] || fail "no book in $book"
mkdir "$work/play" "$work/logs"
cd "$work/play"
# Console dialect: the reply to e2e4 is a book move and the log says so.
printf 'e2e4\nquit\n' | /usr/games/zerdo -b "$book" -l "$work/logs" > "$work/console.txt" 2>&1 ||
  fail "zerdo exited with status $? in the console dialect"
reply=$(sed -n 's/^My move \([a-h][1-8][a-h][1-8][qrbn]\{0,1\}\)$/\1/p' "$work/console.txt")
[[ -n $reply ]] || { cat "$work/console.txt" >&2; fail "no reply to e2e4"; }
[[ -f $work/logs/game.001 ]] || fail "no game log in $work/logs"
grep -qx 'In book...' "$work/logs/game.001" || { cat "$work/logs/game.001" >&2; fail "the reply $reply is not a book move"; }
# The xboard dialect lists the book's moves: the one played is among them.
printf 'xboard\nnew\ne2e4\nquit\n' | /usr/games/zerdo -b "$book" -l "$work/logs" > "$work/xboard.txt" 2>&1 ||
  fail "zerdo exited with status $? in the xboard dialect"
candidates=$(sed -n 's/^0 0 0 0 Book - //p' "$work/xboard.txt")
played=$(sed -n 's/^move //p' "$work/xboard.txt")
[[ -n $candidates && -n $played && ", $candidates," == *", $played: "* ]] ||
  { cat "$work/xboard.txt" >&2; fail "the xboard reply is not one of the book's moves"; }
[[ -z $(ls -A "$work/play") ]] || fail "the engine wrote into its working folder: $(ls -A "$work/play")"
echo "console reply to e2e4: $reply (book move, logged in $work/logs); xboard reply: $played of: $candidates"

echo "=== package: xboard's engine-list entry ==="
entry=/usr/share/games/plugins/xboard/zerdo.eng
[[ $(sed -n 1p "$entry") == "plugin spec 0.0" && $(sed -n 3p "$entry") == chess ]] ||
  { cat "$entry" >&2; fail "$entry is not an engine-list entry for chess"; }
# xboard 4.9.1 makes of "cd DIR;NAME" the list line 'NAME -fd DIR': an entry
# named after NAME, whose DIR part carries the -fcp that starts the engine.
line=$(sed -n 2p "$entry")
re='^cd \. -fcp "([^"]+)";([^ ]+)$'
[[ $line =~ $re && ${BASH_REMATCH[2]} == Zerdo ]] ||
  fail "the entry's line '$line' is not 'cd . -fcp \"COMMAND\";Zerdo': xboard would not list it as Zerdo"
command_line=${BASH_REMATCH[1]}
[[ $command_line != */* ]] || fail "the entry's command '$command_line' names a folder: it should run the engine from PATH"
mkdir "$work/entry" "$work/home"
cd "$work/entry"
state=$work/home/.local/state/zerdo
# As xboard runs it: the words of the line, the program found on PATH.
# shellcheck disable=SC2086
printf 'xboard\nprotover 2\nnew\ne2e4\nquit\n' | HOME="$work/home" PATH="/usr/games:$PATH" timeout 30 $command_line \
  > "$work/entry.txt" 2>&1 || { cat "$work/entry.txt" >&2; fail "'$command_line' exited with status $?"; }
# The entry starts protocol 2, whose feature list ends the handshake at once.
grep -q '^feature .*done=1' "$work/entry.txt" || { cat "$work/entry.txt" >&2; fail "'$command_line' ends no feature list with done=1"; }
played=$(sed -n 's/^move //p' "$work/entry.txt")
[[ -n $played && ", $candidates," == *", $played: "* ]] ||
  { cat "$work/entry.txt" >&2; fail "'$command_line' answered e2e4 with '$played', not one of the book's moves"; }
grep -qx 'In book...' "$state"/game.* 2> /dev/null || fail "'$command_line' logged no book move in $state"
[[ -z $(ls -A "$work/entry") ]] || fail "'$command_line' wrote into its working folder: $(ls -A "$work/entry")"
echo "'$command_line' answers xboard and protover 2 with $played from the installed book, logs in $state, leaves its folder alone"
rm -rf "$state"
# UCI, started as interfaces start it: no option at all.
printf 'uci\nisready\nposition startpos moves e2e4\ngo depth 1\nquit\n' | HOME="$work/home" timeout 30 /usr/games/zerdo \
  > "$work/uci.txt" 2>&1 || { cat "$work/uci.txt" >&2; fail "zerdo exited with status $? in UCI"; }
uci_candidates=$(sed -n 's/^info string Book - //p' "$work/uci.txt")
played=$(sed -n 's/^bestmove //p' "$work/uci.txt")
[[ $uci_candidates == "$candidates" && ", $candidates," == *", $played: "* ]] ||
  { cat "$work/uci.txt" >&2; fail "UCI answered e2e4 with '$played', not one of the book's moves"; }
grep -qx 'entree: uci' "$state/game.001" 2> /dev/null || fail "UCI wrote no log into $state"
[[ -z $(ls -A "$work/entry") ]] || fail "UCI wrote into its working folder: $(ls -A "$work/entry")"
echo "UCI answers e2e4 with $played from the installed book, logs in $state, leaves its folder alone"
cd "$work"

echo "=== package: removal ==="
apt-get remove -y -q zerdo < /dev/null > "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove"; }
# The removal took everything a package without configuration files has;
# dpkg --purge makes sure (apt no longer knows a package from a local file).
dpkg --purge zerdo >> "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg --purge"; }
installed=false
if dpkg-query -W -f='${Status}\n' zerdo 2> /dev/null | grep -qv 'not-installed'; then
  fail "dpkg still knows zerdo: $(dpkg-query -W -f='${Status}' zerdo)"
fi
left=0
while IFS= read -r path; do
  [[ $path == /. ]] && continue
  if [[ -d $path && ! -L $path ]]; then
    # Folders that other packages share (/usr/games, man6, ...) stay.
    dpkg-query -S "$path" > /dev/null 2>&1 && continue
    [[ -n $(ls -A "$path") ]] && continue
  fi
  if [[ -e $path || -L $path ]]; then
    echo "left behind: $path" >&2
    left=$((left + 1))
  fi
done < "$work/files.txt"
[[ $left -eq 0 ]] || fail "$left paths of the package are left after the purge"
echo "removed and purged: none of the $(wc -l < "$work/files.txt") paths is left"
echo "package-test: passed"
