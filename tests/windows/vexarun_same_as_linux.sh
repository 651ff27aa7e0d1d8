#!/usr/bin/env bash
# vexarun.exe under Wine against the Linux build's vexarun: the demo
# product's installer run headless with the same key script, once onto a
# folder and once from a floppy image, gives the same captures (.scr, .txt),
# the same pictures (.png, byte for byte, so pixel for pixel) and the same
# installed files. Exit 77 (skipped) without the Linux build's programs.
# Use: vexarun_same_as_linux.sh WINDOWS-BUILD LINUX-BUILD SOURCE
set -uo pipefail
win=$1 linux=$2 source=$3
for program in "$linux/vexarun" "$linux/vexapack" "$linux/demo/CONFIG.EXE"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "skipped: $program: no Linux build to compare with"; exit 77; }
done
run_win() { WINEPREFIX="$win/wine" "$source/scripts/wine-run" "$win/vexarun.exe" "$@"; }
dir=$(mktemp -d "$win/vexarun-same-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$linux/vexapack" build -f "$source/examples/demo/vexa.toml" -o DEMO.EXE >/dev/null || exit 1
"$linux/vexapack" image DEMO.EXE -o demo.img >/dev/null || exit 1
# Welcome, the directory edited with the PC keys, the copy, the end.
printf 'ENTER\nBACKSPACE BACKSPACE BACKSPACE BACKSPACE "DMO" LEFT LEFT "E" END\nENTER\nENTER\nENTER\nESC\n' > keys.txt
failed=0
for side in linux win; do
  mkdir -p "$side/c" "$side/c2"
  if [ $side = linux ]; then run=("$linux/vexarun"); else run=(run_win); fi
  "${run[@]}" --keys keys.txt --screens "$side/s" --png --drive C="$side/c" --start 'C:\' DEMO.EXE \
    >"$side/out" 2>"$side/err"
  echo $? >"$side/code"
  "${run[@]}" --keys keys.txt --screens "$side/s2" --png --drive A=demo.img --drive C="$side/c2" 'A:\DEMO.EXE' \
    >>"$side/out" 2>>"$side/err"
  echo $? >>"$side/code"
done
[ "$(ls linux/s | wc -l)" -gt 3 ] || { echo "the Linux run made no captures: $(cat linux/err)"; exit 1; }
for what in code err s s2 c c2; do
  if ! diff -r "linux/$what" "win/$what" >"diff-$what"; then
    echo "vexarun.exe differs from vexarun in $what:"
    head -20 "diff-$what"
    failed=1
  fi
done
[ $failed = 0 ] && echo "the same: $(ls win/s win/s2 | grep -c png) pictures, $(ls win/s win/s2 | grep -c scr) captures"
exit $failed
