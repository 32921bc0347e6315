#!/bin/sh
# The examples round trip through the built binary: nec2c on each deck of examples/, "lobeview --from-nec" on its
# output, "lobeview --report" on the result (it must load), and its gains against the checked-in plot file's, to
# 0.01 dB (the examples came from the same simulator; their header lines may differ).
#
# Usage: tests/report/nec_roundtrip_test.sh BUILT_LOBEVIEW [SOURCE_DIR]
set -eu

lobeview=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
command -v nec2c > /dev/null || { echo "nec2c is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for deck in "$source_dir"/examples/*.nec; do
  name=$(basename "$deck" .nec)
  example="$source_dir/examples/$name.plt"
  nec2c -i "$deck" -o "$work/$name.out" > /dev/null
  if ! "$lobeview" --from-nec "$work/$name.out" --output="$work/$name.plt" > /dev/null; then
    echo "$name: conversion failed" >&2; failed=1; continue
  fi
  if ! "$lobeview" --report --format=csv "$work/$name.plt" > /dev/null; then
    echo "$name: the converted file does not load" >&2; failed=1; continue
  fi
  # Line 5 on holds the gains; the elevation caption (line 96) is text in both and may differ.
  if ! awk -v name="$name" '
      { sub(/\r$/, "") }
      FNR == NR { want[FNR] = $0; wantLines = FNR; next }
      { got[FNR] = $0; gotLines = FNR }
      END {
        if (gotLines != wantLines) { printf "%s: %d lines, the example has %d\n", name, gotLines, wantLines; exit 1 }
        for (i = 5; i <= wantLines; i++) {
          if (i == 96) continue
          d = (got[i] + 0) - (want[i] + 0)
          if (d > 0.01 || d < -0.01) { printf "%s: line %d is %s, the example has %s\n", name, i, got[i], want[i]; exit 1 }
        }
      }' "$example" "$work/$name.plt" >&2; then
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "nec2c round trip: all examples agree"
exit "$failed"
