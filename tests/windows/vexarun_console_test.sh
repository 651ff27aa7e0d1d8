#!/usr/bin/env bash
# vexarun.exe's console front end under Wine, in a tmux window of 80 x 25
# as a user types: the welcome screen in colour, the directory edited with
# the PC keys, the installation to its end, and Ctrl-C, which stops a run
# and gives the console back. Wine's console decodes the terminal's keys
# itself: Home and End only as ESC [ H and ESC [ F, and a lone Esc only
# when more follows, so those are typed in that form. Exit 77 (skipped)
# without tmux or the Linux build's vexapack.
# Use: vexarun_console_test.sh WINDOWS-BUILD LINUX-BUILD SOURCE
set -uo pipefail
win=$1 linux=$2 source=$3
command -v tmux >/dev/null || { echo "skipped: tmux is not installed"; exit 77; }
[ -x "$linux/vexapack" ] && [ -f "$linux/demo/CONFIG.EXE" ] || { echo "skipped: no Linux build to pack the demo"; exit 77; }
dir=$(mktemp -d "$win/vexarun-console-XXXXXX")
socket=vexarun-console-$$
# tmux takes the terminal's text as UTF-8 in a UTF-8 locale only.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux() { command tmux -L "$socket" "$@"; }
# A new server with the run in a window of 80 x 25 (tries again when a
# server that was just ended has not yet let go of the socket).
start() {
  for _ in 1 2 3 4 5; do
    tmux new-session -d -x 80 -y 25 "env TERM=tmux-256color $run" 2>/dev/null && return 0
    sleep 0.5
  done
  echo "tmux does not start"
  exit 1
}
trap 'tmux kill-server 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$linux/vexapack" build -f "$source/examples/demo/vexa.toml" -o DEMO.EXE >/dev/null || exit 1
mkdir c
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
run="WINEDEBUG=-all WINEPREFIX='$win/wine' '$wine' '$win/vexarun.exe' --drive C=c DEMO.EXE; echo EXIT=\$?; sleep 600"
failed=0
fail() { echo "$1"; tmux capture-pane -p -t 0; failed=1; }
# Waits up to 20 s for text on the screen.
wait_for() {
  for _ in $(seq 200); do
    tmux capture-pane -p -t 0 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

start
wait_for "Welcome to VEXA 1.0 installation program." || fail "no welcome screen"
# White on blue in the window, the shade in light grey around it.
tmux capture-pane -e -p -t 0 | sed -n 8p | grep -q $'\e\\[[0-9;]*44m' || fail "the window is not blue"
tmux capture-pane -p -t 0 | sed -n 2p | grep -qx '▒\{80\}' || fail "row 2 is not the shade"
tmux send-keys -t 0 Enter
wait_for "Please edit the directory" || fail "no directory screen"
tmux send-keys -t 0 BSpace BSpace BSpace BSpace
tmux send-keys -t 0 -l dmo
tmux send-keys -t 0 Left Left
tmux send-keys -t 0 -l e
tmux send-keys -t 0 -l $'\e[H'
tmux send-keys -t 0 -l $'\e[F'
wait_for '  C:\DEMO   ' || fail "the directory is not C:\\DEMO"
[ "$(tmux display -p -t 0 '#{cursor_x},#{cursor_y}')" = 24,12 ] || fail "the cursor is not behind the text"
tmux send-keys -t 0 Enter
wait_for "copying files to the specified directory." || fail "no confirmation"
tmux send-keys -t 0 Enter
wait_for "VEXA is now installed in the specified" || fail "no final screen"
tmux send-keys -t 0 -l $'\e\e'
wait_for "EXIT=0" || fail "the run did not end with 0"
[ -f c/DEMO/README.TXT ] || fail "nothing was installed: $(ls -R c)"
tmux kill-server
sleep 0.5

start
wait_for "Welcome to VEXA 1.0 installation program." || fail "no welcome screen"
tmux send-keys -t 0 C-c
wait_for "EXIT=130" || fail "Ctrl-C did not end the run with 130"
wait_for "vexarun: interrupted" || fail "Ctrl-C was not said"
tmux capture-pane -p -t 0 | grep -q "▒" && fail "the installer's screen is left on the console"
[ $failed = 0 ] && echo "the console front end works"
exit $failed
