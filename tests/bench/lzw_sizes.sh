#!/usr/bin/env bash
# The LZW encoder's output per benchmark corpus file beside compress -b 12
# (Debian's ncompress): tests/bench/lzw_sizes.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench="$build/tests/bench/lzw_bench"
if [ ! -x "$bench" ]; then
  echo "lzw_sizes.sh: $bench: not built" >&2
  exit 1
fi
if ! command -v compress >/dev/null; then
  echo "lzw_sizes.sh: compress: not installed (apt-get install ncompress)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '%-7s %8s %9s %7s %11s %7s %9s\n' corpus bytes ours ratio "compress" ratio "ours/cmp"
"$bench" --write-corpus="$dir" | while read -r name size ours; do
  # compress exits with 2 when its output is larger than its input.
  theirs=$( (compress -b 12 -c <"$dir/$name" || [ $? -eq 2 ]) | wc -c)
  awk -v n="$name" -v s="$size" -v o="$ours" -v t="$theirs" 'BEGIN {
    printf "%-7s %8d %9d %7.3f %11d %7.3f %9.3f\n", n, s, o, o / s, t, t / s, o / t }'
done
