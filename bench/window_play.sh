#!/bin/sh
# Plays the show in a window under a virtual X display for SECONDS (default 60) and reports
# the player's CPU use as a fraction of one core, and how far presented frames lagged
# their ideal times.  Usage: bench/window_play.sh [SECONDS] [unchained options...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
binary="$here/build/unchained"
seconds=${1:-60}
[ $# -gt 0 ] && shift
display=":$((100 + $$ % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
report=$(mktemp)
DISPLAY=$display /usr/bin/time -f "%U %S %e" -o "$report.time" \
  timeout -s INT "$seconds" "$binary" "$@" PLAY 2>"$report" || true
times=$(tail -n 1 "$report.time")
user=${times%% *}; rest=${times#* }; system=${rest%% *}; wall=${rest#* }
awk -v u="$user" -v s="$system" -v w="$wall" 'BEGIN { printf "cpu: %.1f%% of one core (%.2f s user + %.2f s system in %.2f s)\n", 100 * (u + s) / w, u, s, w }'
grep "frames presented" "$report" | sed 's/^unchained: /frames: /'
rm -f "$report" "$report.time"
