#!/usr/bin/env bash
# The page of vexapack web in Chromium: makes the demo's installer, its page,
# and the host engine's pictures of the same keys, then drives the browser
# (web_page_test.mjs). Everything it made, screenshots included, stays in
# BUILD/web-test/. Exit code 77 (skipped) without chromium, node or the npm
# packages (npm ci).
#
#   tests/web/web_page_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$build/web-test
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then echo "chromium is not installed (apt-get install chromium): skipped"; exit 77; fi
if ! command -v node >/dev/null; then echo "node is not installed: skipped"; exit 77; fi
if [ ! -d "$root/node_modules/puppeteer-core" ]; then echo "the npm packages are not installed (npm ci): skipped"; exit 77; fi

rm -rf "$out"
mkdir -p "$out/host-c"
"$build/vexapack" build -o "$out/INSTALL.EXE" "$root/examples/demo" >/dev/null
"$build/vexapack" web -o "$out/site" "$out/INSTALL.EXE"
printf 'ENTER\nENTER\nENTER\nESC\n' >"$out/keys.txt"
"$build/vexarun" --keys "$out/keys.txt" --screens "$out/reference" --png --drive C="$out/host-c" --start 'C:\' \
  "$out/INSTALL.EXE"
node "$root/tests/web/web_page_test.mjs" "$out/site" "$out/reference" "$out/host-c" "$out/screenshots"
