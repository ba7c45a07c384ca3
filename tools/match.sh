#!/usr/bin/env bash
# Plays Zerdo against another engine through Debian's xboard as the referee,
# headless (Xvfb, xboard -noGUI), colours alternating, and checks the games.
#
#   tools/match.sh [options]
#
#   -n, --games N        games to play (default 2)
#   -o, --opponent NAME  hoichess (default), sjeng or phalanx (xboard engines),
#                        stockfish or toga2 (UCI engines, run through polyglot),
#                        or zerdo: a second Zerdo as a UCI engine (--opponent-engine)
#   --opponent-options S the opponent's options for xboard's -secondOptions
#                        (stockfish's default: UCI_LimitStrength=1,UCI_Elo=1350;
#                        a check box takes 1 or 0; -o zerdo: Search=classic)
#   --opponent-engine CMD  the second Zerdo's command line for -o zerdo
#                        (default: the engine's own)
#   --zerdo-options S    Zerdo's own options for xboard's -firstOptions
#                        (UCI: Search=classic, Hash=64, ...)
#   --uci                Zerdo plays as a UCI engine, through polyglot
#   --threads N          with --uci: Zerdo searches on N threads, whatever
#                        xboard's "cores" says (tools/fixed-threads.sh)
#   --opponent-threads N the same for -o zerdo
#   --opponent-x         -o zerdo speaks protocol 2 (its option -x) rather
#                        than UCI through polyglot, which passes no increment
#                        below a second on to a UCI engine
#   --tc TC              time per control, minutes or min:sec (default 1)
#   --mps N              moves per control (default 40)
#   --inc SECS           an increment per move instead of moves per control
#                        (--tc 0:10 --inc 0.1: 10 s and 0.1 s a move)
#   --openings FILE      the games start after the moves of the PGN games of
#                        FILE, each played with both colours (xboard's
#                        -lgf FILE -lgi -2)
#   --out DIR            where games.pgn, xb.debug and the reports go
#                        (default: a new directory under ${TMPDIR:-/tmp})
#   --engine CMD         the engine's command line (default: $ZERDO_ENGINE,
#                        else build/zerdo of this tree)
#   -x                   start the engine with its option -x (xboard protocol 2)
#   --ponder             both engines think on the opponent's time (xboard's
#                        -ponder: "hard"; by default -xponder: "easy")
#   --fen FEN            every game starts from this position (xboard sends it
#                        by setboard with -x, by edit without); a FEN without
#                        castling rights also checks that Zerdo never castles
#   --analysis SECS      no match: Zerdo alone in xboard's Analysis Mode for
#                        SECS seconds; reports the lines it showed before any move
#   --book DIR           copy DIR/book.bin and DIR/bookc.bin to the engine
#   --timeout SECS       wall-clock limit for the whole match (default: from
#                        the games and the control)
#   --keep-logs          keep the engine's game.NNN logs in DIR/zerdo-logs
#   --short              CI mode: 2 games at 40 moves in 20 seconds
#
# Every run reports the handshake from xb.debug: when xboard sent "protover 2"
# and when Zerdo's "feature ... done=1" came (xboard waits for it, or for a
# time-out of several seconds).
#
# The engine runs in a fresh temporary directory, so its game logs never land
# in the repository. Missing packages (xboard, xvfb, the opponent) are
# installed with apt-get when run as root; otherwise the script names them.
#
# Exit status: 0 when every game ended without a fault; 1 when a game ended by
# an illegal move, a crash, a hang or a loss on time by Zerdo, when Zerdo
# refused a move xboard sent, or when the match hit the wall-clock limit;
# 2 for bad usage; 3 when something needed is missing.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

games=2
opponent=hoichess
opponent_options=
uci=
tc=1
mps=40
out=
engine=${ZERDO_ENGINE:-}
book=
limit=
keep_logs=
protocol2=
opponent_protocol2=
fen=
analysis=
increment=
openings=
zerdo_options=
opponent_engine=
ponder_arg=-xponder
threads=
opponent_threads=

usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

need_value() { [[ $# -ge 2 && -n $2 ]] || { echo "match.sh: $1 needs a value" >&2; exit 2; }; }

while [[ $# -gt 0 ]]; do
  case $1 in
    -n | --games) need_value "$@"; games=$2; shift 2 ;;
    -o | --opponent) need_value "$@"; opponent=$2; shift 2 ;;
    --opponent-options) need_value "$@"; opponent_options=$2; shift 2 ;;
    --uci) uci=1; shift ;;
    --inc) need_value "$@"; increment=$2; shift 2 ;;
    --openings) need_value "$@"; openings=$2; shift 2 ;;
    --zerdo-options) need_value "$@"; zerdo_options=$2; shift 2 ;;
    --opponent-engine) need_value "$@"; opponent_engine=$2; shift 2 ;;
    --tc) need_value "$@"; tc=$2; shift 2 ;;
    --mps) need_value "$@"; mps=$2; shift 2 ;;
    --out) need_value "$@"; out=$2; shift 2 ;;
    --engine) need_value "$@"; engine=$2; shift 2 ;;
    --threads) need_value "$@"; threads=$2; shift 2 ;;
    --opponent-threads) need_value "$@"; opponent_threads=$2; shift 2 ;;
    --book) need_value "$@"; book=$2; shift 2 ;;
    --timeout) need_value "$@"; limit=$2; shift 2 ;;
    --keep-logs) keep_logs=1; shift ;;
    -x) protocol2=1; shift ;;
    --opponent-x) opponent_protocol2=1; shift ;;
    --ponder) ponder_arg=-ponder; shift ;;
    --fen) need_value "$@"; fen=$2; shift 2 ;;
    --analysis) need_value "$@"; analysis=$2; shift 2 ;;
    --short) games=2; tc=0:20; mps=40; shift ;;
    -h | --help) usage ;;
    *) echo "match.sh: unknown option '$1'" >&2; usage ;;
  esac
done

[[ $games =~ ^[1-9][0-9]*$ ]] || { echo "match.sh: --games wants a positive number, not '$games'" >&2; exit 2; }
[[ $mps =~ ^[1-9][0-9]*$ ]] || { echo "match.sh: --mps wants a positive number, not '$mps'" >&2; exit 2; }
if [[ $tc =~ ^([0-9]+)$ ]]; then
  tc_seconds=$((10#${BASH_REMATCH[1]} * 60))
elif [[ $tc =~ ^([0-9]+):([0-5][0-9])$ ]]; then
  tc_seconds=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
else
  echo "match.sh: --tc wants minutes or min:sec, not '$tc'" >&2
  exit 2
fi
((tc_seconds > 0)) || { echo "match.sh: --tc must be more than 0" >&2; exit 2; }
[[ -z $analysis || $analysis =~ ^[1-9][0-9]*$ ]] ||
  { echo "match.sh: --analysis wants a number of seconds, not '$analysis'" >&2; exit 2; }
if [[ -n $fen ]]; then
  fen_fields=($fen)
  [[ ${#fen_fields[@]} -eq 6 ]] || { echo "match.sh: --fen wants a FEN of six fields" >&2; exit 2; }
fi

opponent_uci=
opponent_name=
case $opponent in
  hoichess) opponent_cmd=/usr/games/hoichess ;;
  sjeng) opponent_cmd=/usr/games/sjeng ;;
  phalanx) opponent_cmd=/usr/games/phalanx ;;
  stockfish)
    opponent_cmd=/usr/games/stockfish
    opponent_uci=1
    [[ -n $opponent_options ]] || opponent_options="UCI_LimitStrength=1,UCI_Elo=1350"
    ;;
  toga2) opponent_cmd=/usr/games/toga2; opponent_uci=1 ;;
  zerdo)
    # A second Zerdo, as a UCI engine: by default the same program with the classic search.
    opponent_uci=1
    opponent_cmd=${opponent_engine:-${ZERDO_ENGINE:-$repo/build/zerdo}}
    [[ -n $opponent_options ]] || opponent_options="Search=classic"
    opponent_name=zerdo-2
    if [[ -n $opponent_protocol2 ]]; then
      opponent_uci=
      opponent_cmd="$opponent_cmd -x"
    fi
    ;;
  *) echo "match.sh: the opponent must be hoichess, sjeng, phalanx, stockfish, toga2 or zerdo, not '$opponent'" >&2; exit 2 ;;
esac
[[ -n $opponent_name ]] || opponent_name=$opponent
[[ -z $opponent_protocol2 || $opponent == zerdo ]] || { echo "match.sh: --opponent-x is for -o zerdo" >&2; exit 2; }
[[ -z $increment || $increment =~ ^[0-9]+(\.[0-9]+)?$ ]] ||
  { echo "match.sh: --inc wants seconds, not '$increment'" >&2; exit 2; }
[[ -z $openings || -f $openings ]] || { echo "match.sh: no openings file $openings" >&2; exit 2; }

# --- what the match needs ---------------------------------------------------
missing=()
[[ -x /usr/games/xboard ]] || missing+=(xboard)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
[[ $opponent == zerdo || -x $opponent_cmd ]] || missing+=("$opponent")
# xboard runs UCI engines through polyglot, which it finds on the PATH.
[[ -z $uci$opponent_uci || -x /usr/games/polyglot ]] || missing+=(polyglot)
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "match.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -q "${missing[@]}" >/dev/null 2>&1; then
      apt-get update -q >/dev/null 2>&1
      apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
        { echo "match.sh: apt-get install ${missing[*]} failed" >&2; exit 3; }
    fi
  else
    echo "match.sh: missing ${missing[*]}; install them with: apt-get install ${missing[*]}" >&2
    exit 3
  fi
fi

if [[ -z $engine ]]; then
  engine=$repo/build/zerdo
fi
engine_program=${engine%% *}
if [[ $engine_program != */* ]]; then
  engine_program=$(command -v "$engine_program" || echo "$engine_program")
fi
if [[ ! -x $engine_program ]]; then
  echo "match.sh: no engine at $engine_program; build it first:" >&2
  echo "  cmake -S $repo -B $repo/build && cmake --build $repo/build -j" >&2
  exit 3
fi
engine_program=$(cd "$(dirname "$engine_program")" && pwd)/$(basename "$engine_program")
engine="$engine_program${engine#"${engine%% *}"}"
[[ -n $protocol2 ]] && engine="$engine -x"
for count in "$threads" "$opponent_threads"; do
  [[ -z $count || $count =~ ^[1-9][0-9]*$ ]] || { echo "match.sh: --threads wants a number, not '$count'" >&2; exit 2; }
done
[[ -z $threads ]] || engine="$here/fixed-threads.sh $threads $engine"
[[ -z $opponent_threads ]] || opponent_cmd="$here/fixed-threads.sh $opponent_threads $opponent_cmd"

# --- where things go --------------------------------------------------------
tmp_root=${TMPDIR:-/tmp}
if [[ -z $out ]]; then
  out=$(mktemp -d "$tmp_root/zerdo-match.XXXXXX") || exit 3
else
  mkdir -p "$out" || exit 3
  out=$(cd "$out" && pwd)
  rm -f "$out/games.pgn" "$out/xb.debug" "$out/xboard.out" "$out/report.txt"
fi
work=$(mktemp -d "$tmp_root/zerdo-match-work.XXXXXX") || exit 3
mkdir -p "$work/zerdo" "$work/opponent" "$work/home"
match_pid=
cleanup() {
  # Stopped early: the match (timeout's own process group) goes too.
  if [[ -n $match_pid ]] && kill -0 "$match_pid" 2>/dev/null; then
    kill -TERM -- "-$match_pid" 2>/dev/null
    wait "$match_pid" 2>/dev/null
  fi
  if [[ -n $keep_logs ]]; then
    mkdir -p "$out/zerdo-logs"
    cp -p "$work"/zerdo/game.* "$out/zerdo-logs/" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [[ -n $book ]]; then
  cp "$book/book.bin" "$book/bookc.bin" "$work/zerdo/" ||
    { echo "match.sh: --book $book lacks book.bin or bookc.bin" >&2; exit 3; }
fi

pgn=$out/games.pgn
debug=$out/xb.debug
# A game of 160 moves at the full control for both sides, plus the start.
[[ -n $limit ]] || limit=$((games * (2 * tc_seconds * (160 / mps + 1) + 30) + 30))

# When xboard sent "protover 2" and when the engine's features were done.
handshake_report() {
  awk '
    $1 ~ /^[0-9]+$/ { now = $1 }
    / >first : xboard$/ && sent == "" { sent = now }
    / <first : feature .*done=1/ && done == "" { done = now }
    / >first : (new|memory|ping|analyze)/ && next_cmd == "" { next_cmd = now }
    END {
      if (sent == "") { print "handshake: no \"xboard\" sent to zerdo"; exit }
      if (done != "") printf "handshake: xboard/protover 2 sent at %d ms, feature done=1 at %d ms (%d ms)\n", sent, done, done - sent
      else if (next_cmd != "") printf "handshake: no feature done=1; xboard sent zerdo its next command at %d ms, %d ms after protover\n", next_cmd, next_cmd - sent
      else printf "handshake: no feature done=1, and xboard sent nothing more after protover (at %d ms)\n", sent
    }
  ' "$1" 2>/dev/null
}

if [[ -n $analysis ]]; then
  debug=$out/xb.debug
  echo "Zerdo alone in xboard's Analysis Mode for $analysis s (headless)"
  echo "  engine: $engine"
  echo "  output: $out"
  HOME=$work/home timeout --kill-after=10 "$analysis" \
    xvfb-run -a -n $((100 + RANDOM % 4000)) /usr/games/xboard \
    -fcp "$engine -l $work/zerdo" -fd "$work/zerdo" -fn zerdo -mode Analysis -xponder \
    -debug -nameOfDebugFile "$debug" \
    -popupExitMessage false -saveSettingsOnExit false -soundProgram true \
    -noGUI >"$out/xboard.out" 2>&1
  handshake_report "$debug" | tee "$out/report.txt"
  # Thinking lines (DEPTH SCORE TIME NODES PV) that came before any move or
  # "Impossible move" complaint of xboard.
  awk '
    $1 ~ /^[0-9]+$/ { now = $1 }
    / >first : analyze$/ && start == "" { start = now }
    / <first : move / { moved = 1 }
    # xboard itself logs "Impossible move , type = 0" (no move) on entering the mode.
    /Impossible move [^,]|[Ii]llegal move/ { bad++ }
    / <first : [0-9]+ -?[0-9]+ [0-9]+ [0-9]+ / && start != "" && !moved {
      lines++; if (first == "") first = now; line = $0; sub(/^[0-9]+ <first : /, "", line); last = line
    }
    / <first : stat01: / { status++ }
    END {
      if (start == "") { print "analysis: xboard never sent analyze"; exit 1 }
      printf "analysis: analyze sent at %d ms; %d thinking lines before any move, the first at %d ms\n", start, lines, first
      printf "analysis: %d stat01 answers to \".\"; last line: %s\n", status, last
      if (moved) print "analysis: zerdo sent a move"
      if (bad) printf "analysis: %d impossible or illegal moves seen\n", bad
      exit (lines > 0 && !moved && !bad) ? 0 : 1
    }
  ' "$debug" | tee -a "$out/report.txt"
  exit "${PIPESTATUS[0]}"
fi

position_args=()
no_castling=
if [[ -n $fen ]]; then
  [[ ${fen_fields[2]} == - ]] && no_castling=1
  echo "$fen" >"$work/start.fen"
  position_args=(-loadPositionFile "$work/start.fen" -loadPositionIndex 1)
elif [[ -n $openings ]]; then
  position_args=(-loadGameFile "$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")" -loadGameIndex -2)
fi
clock_args=(-tc "$tc" -mps "$mps")
[[ -n $increment ]] && clock_args=(-tc "$tc" -inc "$increment")

protocol_args=()
[[ -n $uci ]] && protocol_args+=(-fUCI)
[[ -n $opponent_uci ]] && protocol_args+=(-sUCI)
[[ -n $opponent_options ]] && protocol_args+=(-secondOptions "$opponent_options")
[[ -n $zerdo_options ]] && protocol_args+=(-firstOptions "$zerdo_options")

if [[ -n $increment ]]; then control="$tc_seconds s + $increment s a move"; else control="$mps moves in $tc_seconds s"; fi
echo "Zerdo${uci:+ (UCI, through polyglot)}${zerdo_options:+ ($zerdo_options)} vs $opponent${opponent_options:+ ($opponent_options)}: $games games at $control, xboard as referee (headless)"
[[ -n $openings ]] && echo "  openings: $openings (each with both colours)"
[[ -n $fen ]] && echo "  from: $fen"
echo "  engine: $engine"
echo "  output: $out"
echo "  wall-clock limit: $limit s"

# --- the match --------------------------------------------------------------
# A Zerdo in UCI or protocol 2 logs into the state folder of its home, which
# both would share: -l keeps each one's logs in its own working folder.
opponent_command=$opponent_cmd
[[ $opponent == zerdo ]] && opponent_command="$opponent_cmd -l $work/opponent"
# xboard keeps its settings in $HOME; a private one leaves the user's alone.
# Its sounds would only fail without a sound card.
PATH=$PATH:/usr/games HOME=$work/home timeout --kill-after=20 "$limit" \
  xvfb-run -a -n $((100 + RANDOM % 4000)) /usr/games/xboard \
  -fcp "$engine -l $work/zerdo" -fd "$work/zerdo" -fn zerdo \
  -scp "$opponent_command" -sd "$work/opponent" -sn "$opponent_name" "${protocol_args[@]}" \
  -matchGames "$games" "${clock_args[@]}" "$ponder_arg" "${position_args[@]}" \
  -sgf "$pgn" -autoCallFlag true \
  -debug -nameOfDebugFile "$debug" \
  -popupExitMessage false -saveSettingsOnExit false -soundProgram true \
  -noGUI >"$out/xboard.out" 2>&1 &
match_pid=$!

shown=0
while kill -0 "$match_pid" 2>/dev/null; do
  sleep 5
  played=$(grep -c '^\[Event ' "$pgn" 2>/dev/null)
  if [[ ${played:-0} -gt $shown ]]; then
    shown=$played
    echo "  ... $shown/$games games played"
  fi
done
wait "$match_pid"
status=$?
timed_out=
[[ $status -eq 124 || $status -eq 137 ]] && timed_out=1

# --- the report -------------------------------------------------------------
# From xb.debug, by game number: Zerdo's colour, how the game ended, how long
# Zerdo (the first engine) had been silent when a game ended on time, every
# move of xboard's that it refused, and a dead engine.
debug_facts() {
  awk '
    $1 ~ /^[0-9]+$/ { now = $1 }
    /^New game \([0-9]+\): / {
      game = $3; gsub(/[^0-9]/, "", game)
      print "colour", game, ($NF == "(w)" ? "W" : "B")
    }
    / <first : / { last_out = now }
    / <first : Illegal move/ && !/Illegal move \(parsing\): computer$/ {
      sub(/^[0-9]+ <first : /, ""); print "refused", game + 0, $0
    }
    / <first : Error/ { sub(/^[0-9]+ <first : /, ""); print "error", game + 0, $0 }
    # An end after the game has ended belongs to the next one, which a dead
    # engine keeps from starting.
    /^GameEnds\([0-9]+, [^(]/ && (game > ended || /Error writing to first|first.*exited/) {
      k = game == ended ? game + 1 : game
      if (k > games) next
      ended = k
      code = $0; sub(/^GameEnds\(/, "", code); sub(/,.*/, "", code)
      reason = $0; sub(/^GameEnds\([0-9]+, /, "", reason); sub(/, [0-9]+\)$/, "", reason)
      if (reason ~ /on time/) print "silence", k, int((now - last_out) / 1000)
      print "end", k, code, reason
    }
    /exited unexpectedly|Error writing to first/ { print "crash", (game == ended ? game : game + 1), $0 }
  ' games="$games" "$debug" 2>/dev/null
}

report() {
  awk -v facts="$(debug_facts)" -v games="$games" -v timed_out="$timed_out" -v opponent="$opponent_name" \
      -v nocastle="$no_castling" '
    function fault_of(reason, outcome, k) {
      if (reason ~ /[Ii]llegal|[Ii]nvalid move/) return "illegal move"
      if (reason ~ /Error writing to|exited unexpectedly|crash/ || crash[k] != "") return "crash"
      if (reason ~ /[Ff]alse .*claim/ && outcome == "loss") return "false claim"
      if (reason ~ /on time/ && outcome == "loss")
        return silent[k] >= 10 ? "hang (silent " silent[k] " s before the flag)" : "loss on time"
      if (outcome == "unfinished") return "unfinished game"
      return ""
    }
    # How often the side of colour ("W" or "B") castled in the movetext.
    function castles_of(movetext, colour,   n, t, i, mover, count) {
      n = split(movetext, t, /[ \t]+/)
      mover = "W"; count = 0
      for (i = 1; i <= n; i++) {
        if (t[i] ~ /^[0-9]+\.\.\.$/) { mover = "B"; continue }
        if (t[i] ~ /^[0-9]+\.$/) { mover = "W"; continue }
        if (t[i] ~ /^[0-9]+\.\.\./) { mover = "B"; sub(/^[0-9]+\.\.\./, "", t[i]) }
        else if (t[i] ~ /^[0-9]+\./) { mover = "W"; sub(/^[0-9]+\./, "", t[i]) }
        if (t[i] == "" || t[i] ~ /^(1-0|0-1|1\/2-1\/2|\*)$/) continue
        if (t[i] ~ /^O-O/ && mover == colour) count++
        mover = mover == "W" ? "B" : "W"
      }
      return count
    }
    function tally(k, white, black, result, moves, reason,   colour, other, outcome, fault, players) {
      if (white == "zerdo") { colour = "W"; other = black } else { colour = "B"; other = white }
      if (result == "1/2-1/2") { outcome = "draw"; draws++ }
      else if (result == "1-0" && colour == "W" || result == "0-1" && colour == "B") { outcome = "win"; wins++ }
      else if (result == "1-0" || result == "0-1") { outcome = "loss"; losses++ }
      else { outcome = "unfinished"; unfinished++ }
      played++
      fault = fault_of(reason, outcome, k)
      if (nocastle && castled[k] > 0 && fault == "") fault = "castled " castled[k] " time(s) without the right"
      if (fault != "") fault_line[k] = sprintf("game %d: %s: %s", k, fault, reason)
      players = colour == "W" ? "zerdo - " other : other " - zerdo"
      line[k] = sprintf("  %3d  %-36s %-7s  zerdo %-10s %4s moves  %s%s", k, players, result, outcome,
                        moves, reason, fault != "" ? "   <== " fault : "")
    }
    function flush(   reason, bare, s, i, j, moves, k) {
      if (!have) return
      have = 0
      reason = ""; bare = ""; s = text
      while ((i = index(s, "{")) > 0) {
        bare = bare substr(s, 1, i - 1)
        s = substr(s, i + 1)
        j = index(s, "}")
        if (j == 0) break
        reason = substr(s, 1, j - 1)
        s = substr(s, j + 1)
      }
      bare = bare s
      # A trailing search comment is no reason.
      if (reason ~ /^[-+]?[0-9.]+\/[0-9]+/) reason = ""
      moves = 0; s = bare
      while (match(s, /[0-9]+\./)) {
        moves = substr(s, RSTART, RLENGTH - 1) + 0
        s = substr(s, RSTART + RLENGTH)
      }
      k = round + 0 ? round + 0 : ++unnumbered
      inpgn[k] = 1
      castled[k] = castles_of(bare, white == "zerdo" ? "W" : "B")
      castled_total += castled[k]
      tally(k, white, black, result, moves, reason)
      if (k > last) last = k
      text = ""; white = black = result = round = ""
    }
    function tag(name,   v) { v = $0; sub("^\\[" name " \"", "", v); sub(/"\]$/, "", v); return v }
    BEGIN {
      m = split(facts, fact, "\n")
      for (i = 1; i <= m; i++) {
        split(fact[i], f, " ")
        rest = fact[i]; sub(/^[^ ]+ [^ ]+ /, "", rest)
        k = f[2] + 0
        if (f[1] == "silence") silent[k] = f[3] + 0
        else if (f[1] == "colour") colour_of[k] = f[3]
        else if (f[1] == "refused") refused[++nrefused] = sprintf("game %d: zerdo refused a move from xboard: %s", k, rest)
        else if (f[1] == "error") notes[++nnotes] = sprintf("game %d: zerdo answered: %s", k, rest)
        else if (f[1] == "crash") crash[k] = rest
        else if (f[1] == "end") { code[k] = f[3] + 0; sub(/^[^ ]+ /, "", rest); ending[k] = rest; if (k > ends) ends = k }
      }
    }
    /^\[Event / { flush(); have = 1; next }
    /^\[White "/ { white = tag("White"); next }
    /^\[Black "/ { black = tag("Black"); next }
    /^\[Result "/ { result = tag("Result"); next }
    /^\[Round "/ { round = tag("Round"); next }
    /^\[/ { next }
    { text = text " " $0 }
    END {
      flush()
      # xboard leaves a game without moves out of the PGN; xb.debug has its end.
      for (k = 1; k <= ends; k++) {
        if (inpgn[k] || !(k in ending)) continue
        result = code[k] == 26 ? "1-0" : code[k] == 27 ? "0-1" : code[k] == 28 ? "1/2-1/2" : "*"
        if (!(k in colour_of)) colour_of[k] = colour_of[k - 1] == "W" ? "B" : "W"
        white = colour_of[k] == "W" ? "zerdo" : opponent
        black = colour_of[k] == "W" ? opponent : "zerdo"
        tally(k, white, black, result, 0, ending[k] " (not in the PGN)")
        if (k > last) last = k
      }
      for (k = 1; k <= last; k++) {
        if (k in line) print line[k]
        if (k in fault_line) faults[++nfaults] = fault_line[k]
      }
      print ""
      printf "score vs %s: zerdo %g of %d (wins %d, losses %d, draws %d", opponent, wins + draws / 2, played, wins, losses, draws
      if (unfinished) printf ", unfinished %d", unfinished
      printf ")\n"
      if (played < games) faults[++nfaults] = sprintf("only %d of %d games were played%s", played, games,
                                                        timed_out ? ": the match hit the wall-clock limit (hang)" : "")
      else if (timed_out) faults[++nfaults] = "the match hit the wall-clock limit (hang)"
      for (k = 1; k <= nrefused; k++) faults[++nfaults] = refused[k]
      for (k = 1; k <= nnotes; k++) print "note: " notes[k]
      if (nocastle) printf "castling: zerdo castled %d times in games whose start gives no right to castle\n", castled_total
      if (nfaults == 0) { print "faults: none"; exit 0 }
      print "faults:"
      for (k = 1; k <= nfaults; k++) print "  " faults[k]
      exit 1
    }
  ' "$pgn"
}

echo
if [[ ! -s $pgn ]]; then
  : >"$pgn"
fi
report | tee "$out/report.txt"
verdict=${PIPESTATUS[0]}
handshake_report "$debug" | tee -a "$out/report.txt"
final=$(grep -m1 'final score' "$out/xboard.out")
[[ -n $final ]] && echo "($final)"
if [[ $status -ne 0 && -z $timed_out ]]; then
  echo "xboard ended with status $status; see $out/xboard.out" | tee -a "$out/report.txt"
  verdict=1
fi
if [[ -n $timed_out ]]; then
  echo "last exchange before the limit:" | tee -a "$out/report.txt"
  tail -n 12 "$debug" 2>/dev/null | sed 's/^/  | /' | tee -a "$out/report.txt"
fi
echo "games: $pgn   debug log: $debug"
exit "$verdict"
