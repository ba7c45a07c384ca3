#!/usr/bin/env bash
# Builds and tests Zerdo: the 64-bit build (build/), the 32-bit build
# (build32/) and the 64-bit build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); on request, the tests that drive
# searches on several threads built with ThreadSanitizer (build-tsan/).
#
#   tools/run-tests.sh [64] [32] [asan] [tsan]     (default: 64, 32 and asan)
#
# Missing packages are installed with apt-get when run as root. Without the
# 32-bit toolchain the 32-bit leg is skipped with a warning, or fails the run
# when CI=true. Test switches such as ZERDO_DEEP_PERFT=1 pass through to the
# tests; extra ctest arguments can be given in ZERDO_CTEST_ARGS.
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$(pwd)

usage() {
  echo "usage: tools/run-tests.sh [64] [32] [asan] [tsan]" >&2
  exit 2
}

legs=()
for arg in "$@"; do
  case $arg in
    64 | 32 | asan | tsan) legs+=("$arg") ;;
    -h | --help) usage ;;
    *) echo "tools/run-tests.sh: unknown leg '$arg'" >&2; usage ;;
  esac
done
[[ ${#legs[@]} -gt 0 ]] || legs=(64 32 asan)

jobs=$(nproc 2>/dev/null || echo 2)

# shellcheck source=.ci/packages.sh
source "$source_dir/.ci/packages.sh"
if ! zerdo_ensure_base; then
  echo "tools/run-tests.sh: cmake, make, g++ and the GoogleTest sources (Debian package googletest) are needed" >&2
  exit 1
fi

skipped=()
failed=()

run_leg() {
  local leg=$1 dir
  local -a config
  case $leg in
    64)
      dir=build
      config=(-DCMAKE_BUILD_TYPE=Release -DZERDO_SANITIZE=OFF -DZERDO_TESTS=ON)
      ;;
    32)
      dir=build32
      config=(-DCMAKE_BUILD_TYPE=Release -DZERDO_SANITIZE=OFF -DZERDO_TESTS=ON
        -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_C_FLAGS=-m32
        -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 -DCMAKE_MODULE_LINKER_FLAGS=-m32)
      ;;
    asan)
      dir=build-asan
      config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERDO_SANITIZE=ON -DZERDO_TESTS=ON)
      ;;
    tsan)
      dir=build-tsan
      config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERDO_SANITIZE=OFF -DZERDO_THREAD_SANITIZE=ON -DZERDO_TESTS=ON)
      ;;
  esac
  echo "=== $leg: $dir ==="
  cmake -S "$source_dir" -B "$source_dir/$dir" "${config[@]}" || return 1
  cmake --build "$source_dir/$dir" -j "$jobs" || return 1
  if [[ $leg == tsan ]]; then
    # The tests whose searches run on several threads, and the shared table;
    # a report of the sanitizer makes the engine exit with 66, which fails them.
    TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$source_dir/$dir/zerdo_tests" \
      --gtest_filter='UciThreads.*:Protocol2.CoresSearchOnSeveralThreads:TournamentTable.*' || return 1
    return 0
  fi
  # shellcheck disable=SC2086
  ctest --test-dir "$source_dir/$dir" --output-on-failure --no-tests=error -j "$jobs" ${ZERDO_CTEST_ARGS:-} || return 1
}

for leg in "${legs[@]}"; do
  if [[ $leg == 32 ]] && ! zerdo_ensure_32bit; then
    if [[ ${CI:-} == true ]]; then
      echo "tools/run-tests.sh: ERROR: the 32-bit toolchain is missing (g++ -m32 cannot build and run a program; install g++-multilib); CI requires the 32-bit build" >&2
      failed+=(32)
    else
      echo "tools/run-tests.sh: WARNING: the 32-bit toolchain is missing (install g++-multilib); skipping the 32-bit build and its tests" >&2
      skipped+=(32)
    fi
    continue
  fi
  if ! run_leg "$leg"; then failed+=("$leg"); fi
done

# Both builds must behave the same: the same sessions give the same output.
if [[ " ${legs[*]} " == *" 64 "* && " ${legs[*]} " == *" 32 "* ]] &&
  [[ " ${failed[*]:-} ${skipped[*]:-} " != *" 64 "* && " ${failed[*]:-} ${skipped[*]:-} " != *" 32 "* ]]; then
  echo "=== parity: build and build32 ==="
  if ! "$source_dir/tools/parity-test.sh" build build32; then failed+=(parity); fi
  legs+=(parity)
fi

echo "=== summary ==="
for leg in "${legs[@]}"; do
  status=passed
  [[ " ${skipped[*]:-} " == *" $leg "* ]] && status="SKIPPED (no 32-bit toolchain)"
  [[ " ${failed[*]:-} " == *" $leg "* ]] && status=FAILED
  echo "$leg: $status"
done
[[ ${#failed[@]} -eq 0 ]]
