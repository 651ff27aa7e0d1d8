#!/usr/bin/env bash
# The page of vexapack web in Chromium: makes the demo's installer (with its
# configuration program), its page, the host engine's pictures of the same
# keys and DOSBox's pictures of the configuration program, run on the files
# the host engine installed, then drives the browser (web_page_test.mjs);
# then the same for the page of the same product cut into a set of
# volumes, which the page puts on A: together.
# Everything it made, screenshots included, stays in BUILD/web-test/. Exit
# code 77 (skipped) without chromium, node, the npm packages (npm ci) or
# DOSBox.
#
#   tests/web/web_page_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$build/web-test
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then echo "chromium is not installed (apt-get install chromium): skipped"; exit 77; fi
if ! command -v node >/dev/null; then echo "node is not installed: skipped"; exit 77; fi
if [ ! -d "$root/node_modules/puppeteer-core" ]; then echo "the npm packages are not installed (npm ci): skipped"; exit 77; fi
if ! command -v "${VEXA_DOSBOX:-dosbox}" >/dev/null; then echo "dosbox is not installed (apt-get install dosbox): skipped"; exit 77; fi

rm -rf "$out"
mkdir -p "$out/host-c"
"$build/vexapack" build -o "$out/INSTALL.EXE" "$root/examples/demo" "$build/demo/CONFIG.EXE" >/dev/null
"$build/vexapack" web -o "$out/site" "$out/INSTALL.EXE"
printf 'ENTER\nENTER\nENTER\nESC\n' >"$out/keys.txt"
"$build/vexarun" --keys "$out/keys.txt" --screens "$out/reference" --png --drive C="$out/host-c" --start 'C:\' \
  "$out/INSTALL.EXE"
# The configuration program as the page's run will start it: in the
# destination, with the interrupt changed and saved.
printf 'DOWN LEFT\nENTER\nENTER\n' >"$out/config-keys.txt"
"$build/vexarun" --dosbox --keys "$out/config-keys.txt" --screens "$out/config-reference" --png \
  --drive C="$out/host-c" --start 'C:\VEXA' "$build/demo/CONFIG.EXE" 2>/dev/null
node "$root/tests/web/web_page_test.mjs" "$out/site" "$out/reference" "$out/config-reference" "$out/host-c" \
  "$out/screenshots"
mkdir -p "$out/set"
"$build/vexapack" build --volume-size 64K -o "$out/set/INSTALL.EXE" "$root/examples/demo" "$build/demo/CONFIG.EXE" \
  >/dev/null
"$build/vexapack" web -o "$out/set-site" "$out/set/INSTALL.EXE"
grep -q 'data-volumes="INSTALL.002 INSTALL.003' "$out/set-site/index.html" || { echo "the set's page has no volumes"; exit 1; }
node "$root/tests/web/web_page_test.mjs" "$out/set-site" "$out/reference" "$out/config-reference" "$out/host-c" \
  "$out/set-screenshots"
