#!/usr/bin/env bash
# Builds the token fuzzer, build-fuzz/fuzz_tokens: the engine's sources and
# the target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer;
# and from the same target the UCI entry point, build-fuzz/fuzz_uci.
# Installs Debian's clang when it is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
out_dir="$source_dir/build-fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq clang >/dev/null
  else
    echo "tools/fuzz/build.sh: clang++ is needed (apt-get install clang)" >&2
    exit 1
  fi
fi

flags=(-std=c++17 -O2 -g -fno-omit-frame-pointer -Wall -Wextra
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fsanitize-coverage-ignorelist="$source_dir/tools/fuzz/coverage-ignore.txt"
  -fsanitize-ignorelist="$source_dir/tools/fuzz/sanitize-ignore.txt" -I "$source_dir"
  # No installed book: the targets run the front ends in a folder of their own.
  -DZERDO_INSTALLED_BOOK_DIR='"/nonexistent/zerdo-fuzz"')
mkdir -p "$out_dir/obj"

sources=()
for f in log/*.cpp board/*.cpp eval/*.cpp search/*.cpp book/*.cpp notation/*.cpp \
    engine/*.cpp console/*.cpp xboard2/*.cpp uci/*.cpp startup/*.cpp tools/fuzz/fuzz_tokens.cpp; do
  [[ $f == startup/main.cpp ]] && continue
  sources+=("$f")
done

objects=()
for f in "${sources[@]}"; do objects+=("$out_dir/obj/${f//\//_}.o"); done

# Everything is compiled each time: a few seconds, and no stale object
# survives a change of flags or of the ignore lists.
compile() { clang++ "${flags[@]}" -c "$1" -o "$2"; }
jobs=$(nproc 2>/dev/null || echo 2)
pids=()
status=0
for i in "${!sources[@]}"; do
  compile "${sources[$i]}" "${objects[$i]}" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
uci_object=$out_dir/obj/fuzz_uci.o
clang++ "${flags[@]}" -DZERDO_FUZZ_UCI -c tools/fuzz/fuzz_tokens.cpp -o "$uci_object" || status=1
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
((status == 0)) || { echo "tools/fuzz/build.sh: compilation failed" >&2; exit 1; }

# Linked beside and renamed, so that fuzzers still running keep their binary.
clang++ "${flags[@]}" "${objects[@]}" -o "$out_dir/fuzz_tokens.new"
mv -f "$out_dir/fuzz_tokens.new" "$out_dir/fuzz_tokens"
engine_objects=("${objects[@]:0:${#objects[@]}-1}")  # all but the token target's own
clang++ "${flags[@]}" "${engine_objects[@]}" "$uci_object" -o "$out_dir/fuzz_uci.new"
mv -f "$out_dir/fuzz_uci.new" "$out_dir/fuzz_uci"
echo "built $out_dir/fuzz_tokens and $out_dir/fuzz_uci"
