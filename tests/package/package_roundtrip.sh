#!/usr/bin/env bash
# The Debian package's round trip on this machine (as root, in CI): build it with scripts/package (lintian: no
# error), install it with dpkg -i, run the installed program (--version, a headless snapshot of an installed
# example), find its manual page with man -w, and remove it again with dpkg -r. The version is the same in CMake's
# project, the package, --version and the manual page.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "the package round trip installs into /usr: run it as root" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' lobeview 2>/dev/null | grep -q 'install ok installed'; then
  echo "a lobeview package is installed already; the round trip would remove it" >&2
  exit 1
fi
package=$(bash "$root/scripts/package" | tail -n 1)
version=$(sed -n 's/^project(lobeview VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] || { echo "the package is not version $version" >&2; exit 1; }

scratch=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 0 ] || dpkg -r lobeview >/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

dpkg -i "$package"
installed=1
said=$(/usr/bin/lobeview --version)
[ "$said" = "lobeview $version" ] || { echo "--version says '$said', not 'lobeview $version'" >&2; exit 1; }
(cd "$scratch" && /usr/bin/lobeview --driver=headless --keys=P --snapshot=installed.png \
  /usr/share/doc/lobeview/examples/yagi3_20m_fs.plt >/dev/null)
(cd "$scratch" && "$root/build-package/lobeview" --driver=headless --keys=P --snapshot=built.png \
  "$root/examples/yagi3_20m_fs.plt" >/dev/null)
cmp "$scratch/installed.png" "$scratch/built.png" || { echo "the installed example shows differently" >&2; exit 1; }
page=$(man -w lobeview)
[ "$page" = /usr/share/man/man1/lobeview.1.gz ] || { echo "man -w lobeview found '$page'" >&2; exit 1; }
zcat "$page" | grep -q "^\.TH LOBEVIEW 1 .*\"lobeview $version\"" || { echo "the manual page is not of $version" >&2; exit 1; }

dpkg -r lobeview
installed=0
[ ! -e /usr/bin/lobeview ] || { echo "dpkg -r left /usr/bin/lobeview" >&2; exit 1; }
echo "package round trip: $(basename "$package") installed, run and removed"
