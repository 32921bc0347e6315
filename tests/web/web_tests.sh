#!/bin/sh
# The web page's tests, run by ctest: builds the page for the browser from this source tree (into WEB_BUILD, beside
# the native build that is being tested), then runs one suite against the native lobeview:
#   node     the WebAssembly core under node, page dumps and value bits held against the native build
#   browser  the page in headless Chromium, canvas and text held against the native pages
# Exits 77 (skipped) only when a tool the suite needs is not installed.
# usage: web_tests.sh node|browser SOURCE_DIR NATIVE_BUILD_DIR
set -eu
suite=$1 source=$2 native=$3
web=$native/web
skip() {
  echo "SKIPPED: $1 is not installed (scripts/web-packages.txt and scripts/web-test-packages.txt list it)"
  exit 77
}
command -v emcmake >/dev/null || skip emscripten
command -v node >/dev/null || skip nodejs
if [ "$suite" = browser ]; then
  command -v chromium >/dev/null || skip chromium
  command -v npm >/dev/null || skip npm
fi
# Debian's node does not look in the folder where Debian installs node modules; emscripten needs acorn from there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Both suites build the same folder: one at a time, the second finds it up to date.
(
  flock 9
  if [ ! -f "$web/build/build.ninja" ]; then
    emcmake cmake -S "$source/src/web" -B "$web/build" -G Ninja -DLOBEVIEW_WEB_OUTPUT="$web/site" >"$web.configure.log" 2>&1 || { cat "$web.configure.log"; exit 1; }
  fi
  cmake --build "$web/build" -j4
) 9>"$web.lock"
case "$suite" in
  node) exec node "$source/tests/web/node_golden_test.js" "$source" "$native/lobeview" "$web/site" ;;
  browser) exec sh "$source/tests/web/browser_test.sh" "$source" "$native" "$web/site" ;;
esac
