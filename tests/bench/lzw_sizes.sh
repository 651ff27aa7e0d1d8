#!/usr/bin/env bash
# The LZW encoder's output, greedy (vexapack build --fast) and tight (the
# default), beside compress -b 12 (Debian's ncompress), for each benchmark
# corpus file and for real data of this machine: the licence texts, the C
# headers of /usr/include and /usr/bin/ls, each as one file.
#   tests/bench/lzw_sizes.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
for tool in lzw_bench lzw_encode_bench; do
  if [ ! -x "$build/tests/bench/$tool" ]; then
    echo "lzw_sizes.sh: $build/tests/bench/$tool: not built" >&2
    exit 1
  fi
done
if ! command -v compress >/dev/null; then
  echo "lzw_sizes.sh: compress: not installed (apt-get install ncompress)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
names=$("$build/tests/bench/lzw_bench" --write-corpus="$dir" | cut -d' ' -f1)
files=()
for n in $names; do files+=("$dir/$n"); done
# Real data, where this machine has it.
licences=(/usr/share/common-licenses/*)
headers=(/usr/include/*.h)
[ -f "${licences[0]}" ] && cat "${licences[@]}" >"$dir/licences" 2>/dev/null && files+=("$dir/licences")
[ -f "${headers[0]}" ] && cat "${headers[@]}" >"$dir/headers" && files+=("$dir/headers")
[ -f /usr/bin/ls ] && cp /usr/bin/ls "$dir/ls" && files+=("$dir/ls")
printf '%-9s %9s %9s %9s %7s %9s %9s\n' data bytes greedy tight /greedy compress tight/cmp
"$build/tests/bench/lzw_encode_bench" --sizes "${files[@]}" | while read -r path size greedy tight; do
  # compress exits with 2 when its output is larger than its input.
  theirs=$( (compress -b 12 -c <"$path" || [ $? -eq 2 ]) | wc -c)
  awk -v n="$(basename "$path")" -v s="$size" -v g="$greedy" -v t="$tight" -v c="$theirs" 'BEGIN {
    printf "%-9s %9d %9d %9d %7.3f %9d %9.3f\n", n, s, g, t, t / g, c, t / c }'
done
