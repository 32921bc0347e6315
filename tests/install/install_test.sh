#!/usr/bin/env bash
# An install of the build given (default build/) into a scratch prefix: every file in its place and valid as the
# desktop's own tools see it, the installed program running an installed example, and --help, the manual page and
# the completion agreeing on the options and the version.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

for file in bin/lobeview share/man/man1/lobeview.1 share/applications/lobeview.desktop \
  share/mime/packages/lobeview.xml share/icons/hicolor/256x256/apps/lobeview.png \
  share/icons/hicolor/scalable/apps/lobeview.svg share/bash-completion/completions/lobeview \
  share/doc/lobeview/examples/yagi3_20m_fs.plt share/doc/lobeview/examples/yagi3_20m_fs.nec; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/lobeview" ] || fail "bin/lobeview is not executable"

# The program from the prefix, on an example from the prefix.
version=$("$prefix/bin/lobeview" --version)
[[ $version =~ ^lobeview\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says '$version'"
(cd "$scratch" && "$prefix/bin/lobeview" --driver=headless --keys= --snapshot=shot.png \
  "$prefix/share/doc/lobeview/examples/yagi3_20m_fs" >/dev/null) || fail "the installed example does not show"
[ -s "$scratch/shot.png" ] || fail "no snapshot of the installed example"

# The manual page: clean under groff's warnings, found by man, the version of --version.
man_page=$prefix/share/man/man1/lobeview.1
groff_said=$(groff -ww -man -z "$man_page" 2>&1) || fail "groff failed"
[ -z "$groff_said" ] || fail "groff -ww: $groff_said"
found=$(MANPATH="$prefix/share/man" man -w lobeview 2>&1) || fail "man -w: $found"
[ "$found" = "$man_page" ] || fail "man -w found '$found'"
grep -q "^\.TH LOBEVIEW 1 .*\"$version\"" "$man_page" || fail "the manual page's version is not '$version'"
rendered=$(MANWIDTH=100 man -l "$man_page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "PLOT FILE FORMAT" "NEC WORKFLOW" "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section\$" <<<"$rendered" || fail "the manual page has no section $section"
done
grep -q "share/doc/lobeview/examples/" <<<"$rendered" || fail "the manual page does not name the examples' place"

# Desktop entry and MIME type: valid, and the .plt glob registered for the type the entry opens.
desktop-file-validate "$prefix/share/applications/lobeview.desktop" >"$scratch/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
grep -q '^MimeType=text/x-lobeview-plot;$' "$prefix/share/applications/lobeview.desktop" || fail "no MimeType"
grep -q '^Exec=lobeview %f$' "$prefix/share/applications/lobeview.desktop" || fail "Exec does not take the file"
xmllint --noout "$prefix/share/mime/packages/lobeview.xml" || fail "the MIME xml is not well-formed"
update-mime-database "$prefix/share/mime" 2>"$scratch/mime.log" || fail "update-mime-database: $(cat "$scratch/mime.log")"
grep -q '^50:text/x-lobeview-plot:\*\.plt$' "$prefix/share/mime/globs2" || fail ".plt is not text/x-lobeview-plot"

# Icons: a 256 x 256 PNG and an SVG that renders.
read -r width height < <(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/256x256/apps/lobeview.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
[ "$width x $height" = "256 x 256" ] || fail "the PNG icon is $width x $height"
rsvg-convert "$prefix/share/icons/hicolor/scalable/apps/lobeview.svg" -o "$scratch/svg.png" ||
  fail "the SVG icon does not render"

# Completion: valid bash, and a run of it for option names, option values and the files it offers.
completion=$prefix/share/bash-completion/completions/lobeview
bash -n "$completion" || fail "the completion is not valid bash"
mkdir -p "$scratch/files/sub"
touch "$scratch/files/"{yagi.plt,DIPOLE.PLT,yagi.out,yagi.nec,shot.png,notes.txt}
complete_words() {
  (cd "$scratch/files" && bash -c '
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _lobeview
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' "$completion" lobeview "$@")
}
expect_completion() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': '$got', not '$want'"
}
expect_completion '--driver= --dump-text= --dump= ' --d
expect_completion 'auto headless terminal window ' --driver ''
expect_completion 'headless ' --driver = he
expect_completion 'green ' --phosphor g
expect_completion 'csv json text ' --report --format = ''
expect_completion '1 2 3 4 5 6 7 8 ' --scale ''
expect_completion 'DIPOLE.PLT sub yagi.out yagi.plt ' ''
expect_completion 'yagi.out yagi.plt ' y
expect_completion 'yagi.plt ' --report yagi.p
expect_completion 'sub yagi.out ' --from-nec ''
expect_completion 'shot.png sub ' --picture ''
expect_completion '- DIPOLE.PLT sub yagi.plt ' --from-nec yagi.out --output ''
# compgen as bash's own completion runs it: the function is the one registered for lobeview.
registered=$(bash -c 'source "$0"; complete -p lobeview' "$completion")
[ "$registered" = "complete -F _lobeview lobeview" ] || fail "registered as '$registered'"

# Every option of --help is in the manual page and in the completion.
options=$("$prefix/bin/lobeview" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$(wc -l <<<"$options")" -ge 15 ] || fail "--help names too few options: $options"
for option in $options; do
  grep -q -- "${option//-/\\\\-}" "$man_page" || fail "the manual page does not describe $option"
  grep -q -- "$option" "$completion" || fail "the completion does not offer $option"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installed and valid: $(cd "$prefix" && find . -type f | wc -l) files"
