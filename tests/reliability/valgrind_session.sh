#!/usr/bin/env bash
# A scripted headless session over every example under valgrind's memcheck: the listing and the file prompt in the
# text phase, then every key (both cuts, both plot kinds, both scales, cutoffs accepted, kept and refused, the help
# panel, the hint, a listing and a comparison on the graphics page, relative gain, the flip, a replaced antenna,
# Esc), the ends that are not Esc: "File not found", "Error in plot file", the quit question, and a bad file at the
# comparison prompt, asked again. Any memcheck error (invalid read or write, use of an uninitialised value, a
# definite leak) fails the run.
#
#   tests/reliability/valgrind_session.sh [LOBEVIEW]
#
# LOBEVIEW is a lobeview built without the sanitizers (valgrind cannot run them) and linked with the shared C library:
# in a static program memcheck cannot see malloc and free, so it would check no heap at all and report glibc's own
# start-up. Without it the script builds one (RelWithDebInfo, so that valgrind's reports name the lines, and
# LOBEVIEW_STATIC=OFF) in ${VALGRIND_BUILD:-build-valgrind}.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
command -v valgrind >/dev/null || { echo "valgrind_session: valgrind is needed (Debian: valgrind)" >&2; exit 2; }

binary="${1:-}"
if [ -z "$binary" ]; then
  build="${VALGRIND_BUILD:-$root/build-valgrind}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOBEVIEW_TESTS=OFF \
    -DLOBEVIEW_SANITIZE=OFF -DLOBEVIEW_FUZZ=OFF -DLOBEVIEW_STATIC=OFF >/dev/null
  cmake --build "$build" --target lobeview
  binary="$build/lobeview"
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
if nm -D "$binary" 2>/dev/null | grep -q __asan_init || ldd "$binary" 2>/dev/null | grep -q libasan; then
  echo "valgrind_session: $binary is built with AddressSanitizer; give a build without it" >&2
  exit 2
fi
if ! readelf -l "$binary" 2>/dev/null | grep -q 'Requesting program interpreter'; then
  echo "valgrind_session: $binary is linked statically; give one linked with the shared C library" \
    "(-DLOBEVIEW_STATIC=OFF), or no argument to build one" >&2
  exit 2
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lobeview-valgrind.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/plots" "$scratch/empty"
cp "$root"/examples/*.plt "$scratch/plots/"
printf 'Broken\r\nafter\r\nthree\r\nheader lines\r\n1\r\n2\r\n' >"$scratch/plots/broken.plt"

failures=0
runs=0
# check NAME EXPECTED_STATUS DIRECTORY STDIN ARGS...
check() {
  local name="$1" expected="$2" directory="$3" input="$4"
  shift 4
  local log="$scratch/$name.log" status=0
  runs=$((runs + 1))
  (cd "$directory" && printf '%b' "$input" |
    timeout 600 valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --show-leak-kinds=definite \
      --errors-for-leak-kinds=definite --track-origins=yes --log-file="$log" \
      "$binary" --driver=headless "$@" >"$scratch/$name.out" 2>&1) || status=$?
  local summary
  summary="$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log" | tail -1)"
  if [ "$summary" != "ERROR SUMMARY: 0 errors" ] || [ "$status" -ne "$expected" ]; then
    echo "valgrind_session: $name: status $status (expected $expected), ${summary:-no summary}" >&2
    cat "$log" >&2
    failures=$((failures + 1))
  else
    echo "valgrind_session: $name: clean"
  fi
}

mapfile -t examples < <(cd "$scratch/plots" && ls ./*.plt | sed -e 's|^\./||' -e 's|\.plt$||' | grep -v '^broken$')
for i in "${!examples[@]}"; do
  example="${examples[$i]}"
  other="${examples[$(((i + 1) % ${#examples[@]}))]}"
  keys="{Enter}L{Enter}LP{Enter}Y30{Enter}Y-0{Enter}Y1e40{Enter}25{Enter}{Enter}{F1}x{F5}{Up}"
  keys+="A{Enter}$other{Enter}N{Space}{Enter}P{F1}{Space}{Space}L{Enter}NA$example{Enter}N{Space}{Esc}"
  # The text phase: Enter lists the plot files, then the example is named.
  check "session-$example" 0 "$scratch/plots" "\n$example\n" "--keys=$keys"
done
# The other ends of a run.
check "file-not-found" 1 "$scratch/plots" "" "no-such-file"
check "error-in-plot-file" 1 "$scratch/plots" "" "broken"
check "quit-question" 0 "$scratch/empty" "\ny\n"
# At the comparison prompt a file that cannot be read is asked again, and the session goes on.
check "comparison-error-in-plot-file" 0 "$scratch/plots" "" "--keys=Abroken{Enter}${examples[1]}{Enter}{Space}{Esc}" \
  "${examples[0]}"

if [ "$failures" -ne 0 ]; then
  echo "valgrind_session: $failures of $runs runs not clean" >&2
  exit 1
fi
echo "valgrind_session: all $runs runs clean"
