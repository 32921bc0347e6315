# shellcheck shell=bash
# Shared by scripts/run-example, scripts/test and .ci/run (sourced, not run): the packages lobeview needs and the
# build of build/.

LOBEVIEW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The packages of the given lists (scripts/NAME.txt); building needs "packages", the tests also "test-packages".
lobeview_packages() {
  local list
  for list in "$@"; do
    grep -v -e '^#' -e '^[[:space:]]*$' "$LOBEVIEW_ROOT/scripts/$list.txt"
  done
}

# Installs the missing packages of the lists named (default: scripts/packages.txt), with apt-get (through sudo
# when not root).
# Nothing is asked for when all are there.
install_packages() {
  local missing=() package
  for package in $(lobeview_packages "${@:-packages}"); do
    # Installed, or installed with its triggers still to run (while another dpkg is at work).
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -Eq 'install ok (installed|triggers-)'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "lobeview needs these Debian packages: ${missing[*]}; install them as root (sudo is not available)" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing ${missing[*]}"
  # Another apt or dpkg at work (a fresh machine's daily update, a package being installed) holds dpkg's lock for a
  # while: wait for it instead of failing at once.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
    --no-install-recommends "${missing[@]}"
}

# Configures and builds build/ (Release); extra arguments go to the build (e.g. --target lobeview). With
# LOBEVIEW_WERROR=ON (as CI sets it) every compiler warning is an error.
build_release() {
  cmake -S "$LOBEVIEW_ROOT" -B "$LOBEVIEW_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLOBEVIEW_WERROR="${LOBEVIEW_WERROR:-OFF}"
  cmake --build "$LOBEVIEW_ROOT/build" "$@"
}

# npm for the tests' pinned node packages: some builds of nodejs bring their own, which Debian's package would
# conflict with; Debian's is installed only where there is none.
install_npm() {
  command -v npm >/dev/null && return 0
  install_packages web-npm-packages
}
