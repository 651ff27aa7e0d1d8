#!/usr/bin/env bash
# Thousands of tiny files: vexapack build of 5,000 files of 1 to 300 bytes
# (text-like, in 50 folders of 100) with the default parse, --fast and
# --store, wall-clock seconds of each (the best of three), and the default's
# time over --store's.
#   tests/bench/tiny_files.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
count=${2:-5000}
vexapack=$build/vexapack
if [ ! -x "$vexapack" ]; then
  echo "tiny_files.sh: $vexapack: not built" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/in"
awk -v dir="$dir/in" -v count="$count" 'BEGIN {
  srand(1)
  split("the of and to a in is it setup disk file drive sound card memory driver install program", words, " ")
  for (i = 0; i < count; i++) {
    folder = sprintf("%s/D%03d", dir, int(i / 100))
    if (i % 100 == 0) system("mkdir -p " folder)
    path = sprintf("%s/F%04d.TXT", folder, i)
    size = 1 + int(rand() * 300)
    text = ""
    while (length(text) < size) text = text words[1 + int(rand() * 18)] " "
    printf "%s", substr(text, 1, size) > path
    close(path)
  }
}'
best() {
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$vexapack" build -q --config-program none "$@" -o "$dir/SETUP.EXE" "$dir/in" >/dev/null
    end=$(date +%s.%N)
    best=$(awk -v a="$best" -v s="$start" -v e="$end" 'BEGIN { t = e - s; print (a == "" || t < a) ? t : a }')
  done
  echo "$best"
}
store=$(best --store)
default=$(best)
fast=$(best --fast)
bytes=$(find "$dir/in" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
printf '%d files, %d bytes: --store %.2f s, default %.2f s (%.1fx), --fast %.2f s (%.1fx)\n' \
  "$count" "$bytes" "$store" "$default" "$(awk -v a="$default" -v b="$store" 'BEGIN { print a / b }')" \
  "$fast" "$(awk -v a="$fast" -v b="$store" 'BEGIN { print a / b }')"
