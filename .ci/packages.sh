# shellcheck shell=bash
# Sourced by .ci/run and tools/run-tests.sh: finds what the build needs and,
# as root, installs what is missing with apt-get (Debian 12). Nothing is
# reinstalled on a machine that has it.

# Prints the Debian packages that the 64-bit build and the tests lack.
zerdo_missing_base_packages() {
  local missing=()
  command -v cmake >/dev/null 2>&1 || missing+=(cmake)
  command -v make >/dev/null 2>&1 || missing+=(make)
  command -v g++ >/dev/null 2>&1 || missing+=(g++)
  [[ -f /usr/src/googletest/CMakeLists.txt ]] || missing+=(googletest)
  # The ECO book converter and its test are Python 3.
  command -v python3 >/dev/null 2>&1 || missing+=(python3)
  echo "${missing[@]}"
}

# True when g++ can build and run a 32-bit program.
zerdo_have_32bit_toolchain() {
  local dir status=0
  dir=$(mktemp -d)
  printf '#include <cstdio>\nint main() { return sizeof(void*) == 4 ? 0 : 1; }\n' > "$dir/probe.cpp"
  g++ -m32 "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1 && "$dir/probe" || status=1
  rm -rf "$dir"
  return $status
}

zerdo_apt_updated=false
# Installs the given Debian packages when running as root; false otherwise.
zerdo_install() {
  [[ $# -gt 0 ]] || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "zerdo: missing packages: $*; install them with: sudo apt-get install -y $*" >&2
    return 1
  fi
  echo "zerdo: installing $*" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [[ $zerdo_apt_updated == false ]]; then
    apt-get update -q </dev/null || return 1
    zerdo_apt_updated=true
  fi
  apt-get install -y -q "$@" </dev/null
}

# The 64-bit toolchain, CMake and the GoogleTest sources; fails without them.
zerdo_ensure_base() {
  local missing
  missing=$(zerdo_missing_base_packages)
  [[ -z $missing ]] && return 0
  # shellcheck disable=SC2086
  zerdo_install $missing || return 1
  missing=$(zerdo_missing_base_packages)
  if [[ -n $missing ]]; then
    echo "zerdo: still missing after install: $missing" >&2
    return 1
  fi
}

# The 32-bit toolchain (g++-multilib); false when it is missing and cannot
# be installed.
zerdo_ensure_32bit() {
  zerdo_have_32bit_toolchain && return 0
  zerdo_install g++-multilib || return 1
  zerdo_have_32bit_toolchain
}

# What tools/package-test.sh needs to build, check and try the Debian
# package: Debian's packaging tools, the book's source (scid-data) and the
# man page's renderers.
zerdo_missing_packaging_packages() {
  local missing=()
  command -v dpkg-buildpackage >/dev/null 2>&1 || missing+=(dpkg-dev)
  command -v dh >/dev/null 2>&1 || missing+=(debhelper)
  dpkg-query -W -f='${Status}' build-essential 2>/dev/null | grep -q 'ok installed' || missing+=(build-essential)
  command -v lintian >/dev/null 2>&1 || missing+=(lintian)
  command -v groff >/dev/null 2>&1 || missing+=(groff-base)
  command -v man >/dev/null 2>&1 || missing+=(man-db)
  [[ -f /usr/share/scid/data/scid.eco ]] || missing+=(scid-data)
  echo "${missing[@]}"
}

zerdo_ensure_packaging() {
  zerdo_ensure_base || return 1
  local missing
  missing=$(zerdo_missing_packaging_packages)
  [[ -z $missing ]] && return 0
  # shellcheck disable=SC2086
  zerdo_install $missing || return 1
  missing=$(zerdo_missing_packaging_packages)
  if [[ -n $missing ]]; then
    echo "zerdo: still missing after install: $missing" >&2
    return 1
  fi
}
