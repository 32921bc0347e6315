#!/usr/bin/env bash
# The bash completion with the names a directory may hold: [, ], * and ? in a name are offered as they are (they
# were globbed again, so that "a[1].plt" became "a1.plt" and "*.plt" every plot file), a name with a line end stays
# one name (it was two), and no name is offered twice (a directory named like a plot file was).
#   tests/install/completion_names_test.sh [COMPLETION]    (default: data/lobeview.bash-completion)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
completion="${1:-$root/data/lobeview.bash-completion}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/lobeview-completion.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$scratch/files/d.plt" "$scratch/files/run.out"
touch "$scratch/files/"{'a[1].plt','a1.plt','*.plt','b]x.plt','q?.plt','qz.plt','yagi.out','e.txt'}
touch "$scratch/files/n"$'\n'"l.plt"

# The names offered for the words, NUL-separated, sorted, shown with each line end as \n.
complete_words() {
  (cd "$scratch/files" && bash -c '
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _lobeview
    printf "%s\0" "${COMPREPLY[@]}"' "$completion" lobeview "$@" | LC_ALL=C sort -z | tr '\0\n' '|~')
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': '$got', not '$want'"
}
expect 'a[1].plt|' 'a['
expect '*.plt|' '*'
expect 'b]x.plt|' 'b]'
expect 'q?.plt|' 'q?'
expect 'n~l.plt|' 'n'
expect 'd.plt|' 'd'
expect 'run.out|' 'r'
expect 'd.plt|run.out|yagi.out|' --from-nec ''  # directories on the way to files
expect 'e.txt|' --convert 'e'  # any file for --convert
expect '*.plt|a1.plt|a[1].plt|b]x.plt|d.plt|n~l.plt|q?.plt|qz.plt|run.out|yagi.out|' ''
if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "completion: every name as it is, once"
