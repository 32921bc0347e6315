#!/bin/sh
# Installs the browser test's pinned node packages (package-lock.json, with npm ci) beside the web build, once per
# change of the lock file, then runs the browser test.
# usage: browser_test.sh SOURCE_DIR NATIVE_BUILD_DIR SITE_DIR
set -eu
source=$1 native=$2 site=$3
npmdir=$native/web/npm
mkdir -p "$npmdir"
if ! cmp -s "$source/tests/web/package-lock.json" "$npmdir/package-lock.json" || [ ! -d "$npmdir/node_modules" ]; then
  cp "$source/tests/web/package.json" "$source/tests/web/package-lock.json" "$npmdir/"
  (cd "$npmdir" && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH="$npmdir/node_modules" exec node "$source/tests/web/browser_test.js" "$source" "$native" "$site" "$native/web"
