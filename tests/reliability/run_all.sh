#!/usr/bin/env bash
# Everything that proves no input can crash, hang or hurt the viewer, in one command:
#   1. the reliability suite (hostile input, the user's directory, signals, the pen's regressions) built with
#      AddressSanitizer and UndefinedBehaviorSanitizer (g++, build-rel/);
#   2. the scripted session over every example under valgrind's memcheck (a build without sanitizers);
#   3. the fuzzers, FUZZ_SECONDS each (clang, build-fuzz/).
#
#   tests/reliability/run_all.sh            FUZZ_SECONDS=300 tests/reliability/run_all.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

cmake -S "$root" -B "$root/build-rel" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOBEVIEW_SANITIZE=ON >/dev/null
cmake --build "$root/build-rel" --target test_reliability
(cd "$root" && "$root/build-rel/test_reliability")

"$root/tests/reliability/valgrind_session.sh"
"$root/fuzz/run"
