#!/usr/bin/env bash
# vexapack.exe's progress line under Wine, in a tmux window of 80 x 25:
# while a build of some megabytes runs, the line is redrawn with the
# console's own cursor and fill, so no screen shows an escape sequence as
# text, and when the build ends its last line stands alone, with nothing
# of the longer progress text after it: the screen at the end holds what
# the Linux build prints for the same build, and nothing more. Exit 77
# (skipped) without tmux or the Linux build.
# Use: vexapack_progress_console_test.sh WINDOWS-BUILD LINUX-BUILD
set -uo pipefail
win=$1 linux=$2
command -v tmux >/dev/null || { echo "skipped: tmux is not installed"; exit 77; }
stub=$linux/dos/VEXASTUB.EXE
[ -x "$linux/vexapack" ] && [ -f "$stub" ] || { echo "skipped: no Linux build to compare with"; exit 77; }
dir=$(mktemp -d "$win/vexapack-progress-XXXXXX")
socket=vexapack-progress-$$
# tmux takes the terminal's text as UTF-8 in a UTF-8 locale only.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux() { command tmux -L "$socket" "$@"; }
trap 'tmux kill-server 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# Some megabytes that pack slowly enough on one job for the line to show
# (it is first drawn half a second into the work): text of many words, so
# the compressor has matches to look for, in volumes of 1000K.
mkdir data linux
for i in 1 2 3 4 5 6; do
  seq -f "line %g of the generated file $i, with words enough to pack" 1 60000 >"data/FILE$i.TXT"
done
args="build --jobs 1 --volume-size 1000K --config-program none --stub '$stub' -o OUT.EXE"
(cd linux && eval "'$linux/vexapack' $args ../data") >expected 2>&1 || { cat expected; exit 1; }
echo EXIT=0 >>expected
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A first run makes the Wine prefix, whose messages would be on the screen.
WINEDEBUG=-all WINEPREFIX=$win/wine "$wine" "$win/vexapack.exe" --version >/dev/null 2>&1
run="WINEDEBUG=-all WINEPREFIX='$win/wine' '$wine' '$win/vexapack.exe' $args data; echo EXIT=\$?; sleep 600"
for _ in 1 2 3 4 5; do
  tmux new-session -d -x 80 -y 25 "env TERM=tmux-256color $run" 2>/dev/null && break
  sleep 0.5
done
failed=0
fail() { echo "$1"; failed=1; }
# Screens as the build runs, until it ends (at most 120 s).
screens=0 shown=0 last=
for _ in $(seq 2400); do
  last=$(tmux capture-pane -p -t 0) || { echo "tmux does not start"; exit 1; }
  screens=$((screens + 1))
  grep -q 'building  ' <<<"$last" && shown=1
  if [ $failed = 0 ] && grep -q $'\e\\|\\[K' <<<"$last"; then
    fail "an escape sequence shows as text:"
    printf '%s\n' "$last" | cat -v
  fi
  grep -q '^EXIT=' <<<"$last" && break
  sleep 0.05
done
grep -q '^EXIT=0' <<<"$last" || fail "the build did not end with 0: $last"
[ $shown = 1 ] || fail "no progress line was seen in $screens screens"
# The screen at the end: the Linux build's lines, each alone on its row.
if [ "$(grep . <<<"$last" | sed 's/ *$//')" != "$(cat expected)" ]; then
  fail "the last screen is not the Linux build's lines:"
  printf '%s\n' "$last" | cat -A
  echo "expected:"
  cat expected
fi
[ $failed = 0 ] && echo "the progress line is redrawn cleanly in $screens screens"
exit $failed
