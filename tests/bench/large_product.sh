#!/usr/bin/env bash
# Large products, side by side in one run: peak memory (RSS) and time of
# vexapack build, verify and extract for products of 4 MB and 256 MB (the
# corpus's prose, C source, x86 code, runs and random bytes in files of
# 8 MB, cut into volumes of 64 MB), then build of 64 MB on 1, 2, 4, 8 and
# all cores with the default parse and --fast (the same bytes each time),
# and the rate of verify on the 256 MB set.
#   tests/bench/large_product.sh [BUILD_DIR]
# Goals: RSS(256 MB) <= RSS(4 MB) + 32 MB for each command; --jobs 8 at
# least 5 times --jobs 1; verify of the 256 MB set at least 500 MB/s.
set -euo pipefail
build=${1:-build}
for tool in vexapack tests/bench/make_product; do
  if [ ! -x "$build/$tool" ]; then
    echo "large_product.sh: $build/$tool: not built" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "large_product.sh: /usr/bin/time: not installed (apt-get install time)" >&2
  exit 1
fi
vexapack=$(realpath "$build/vexapack")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SOURCE_DATE_EPOCH=777639074  # one date for every file: the same bytes each run
cores=$(nproc)

# Runs "$@" and prints "SECONDS KB" (wall clock, peak RSS).
measure() {
  /usr/bin/time -f '%e %M' -o "$dir/time" "$@" >/dev/null 2>&1
  cat "$dir/time"
}

for mb in 4 64 256; do "$build/tests/bench/make_product" "$dir/p$mb" "$mb"; done

echo "Peak RSS (KB) and seconds, default parse on $cores cores, volumes of 64 MB:"
printf '%-8s %8s %10s %8s %10s %8s %10s\n' product build KB verify KB extract KB
for mb in 4 256; do
  mkdir -p "$dir/s$mb"
  read -r bs bk < <(measure "$vexapack" build -q -o "$dir/s$mb/INSTALL.EXE" --volume-size 64M "$dir/p$mb")
  read -r vs vk < <(measure "$vexapack" verify "$dir/s$mb/INSTALL.EXE")
  read -r es ek < <(measure "$vexapack" extract "$dir/s$mb/INSTALL.EXE" -C "$dir/x$mb")
  printf '%-8s %8s %10s %8s %10s %8s %10s\n' "$mb MB" "$bs" "$bk" "$vs" "$vk" "$es" "$ek"
  rm -rf "$dir/x$mb"
  [ "$mb" = 4 ] && { b4=$bk; v4=$vk; e4=$ek; }
  [ "$mb" = 256 ] && { b256=$bk; v256=$vk; e256=$ek; vsec=$vs; }
done
goal() { [ "$1" -le $(($2 + 32768)) ] && echo met || echo "NOT met"; }
echo "RSS goal (256 MB <= 4 MB + 32 MB): build $(goal "$b256" "$b4"), verify $(goal "$v256" "$v4"), extract $(goal "$e256" "$e4")"
size=$(cat "$dir"/s256/* | wc -c)
input=$(du -sb "$dir/p256" | cut -f1)
echo "verify of the 256 MB set ($size bytes in its volumes): $(awk -v b="$input" -v s="$vsec" \
  'BEGIN { printf "%.0f", (s > 0) ? b / s / 1e6 : 0 }') MB/s of the product, $(awk -v b="$size" -v s="$vsec" \
  'BEGIN { printf "%.0f", (s > 0) ? b / s / 1e6 : 0 }') MB/s of the volumes"

echo
echo "build of 64 MB by cores (MB = 10^6 bytes):"
printf '%-6s %5s %8s %8s %9s %6s\n' parse jobs seconds MB/s speed-up bytes
jobs=(1 2 4 8)
[[ " ${jobs[*]} " == *" $cores "* ]] || jobs+=("$cores")
input=$(du -sb "$dir/p64" | cut -f1)
for parse in default fast; do
  flag=()
  [ "$parse" = fast ] && flag=(--fast)
  one=
  for j in "${jobs[@]}"; do
    rm -rf "$dir/j"
    mkdir "$dir/j"
    read -r s _ < <(measure "$vexapack" build -q "${flag[@]}" --jobs "$j" -o "$dir/j/INSTALL.EXE" --volume-size 64M "$dir/p64")
    cat "$dir"/j/* | sha256sum | cut -d' ' -f1 >"$dir/sum.$j"
    same=same
    cmp -s "$dir/sum.$j" "$dir/sum.1" || same=DIFFER
    [ -z "$one" ] && one=$s
    printf '%-6s %5s %8s %8s %8sx %6s\n' "$parse" "$j" "$s" \
      "$(awk -v b="$input" -v s="$s" 'BEGIN { printf "%.1f", b / s / 1e6 }')" \
      "$(awk -v a="$one" -v s="$s" 'BEGIN { printf "%.2f", a / s }')" "$same"
  done
done
