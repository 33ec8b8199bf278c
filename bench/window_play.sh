#!/bin/sh
# Plays the show in a window under a virtual X display for SECONDS (default 60) and reports
# the CPU use of the program's processes (the window's and the show's runs) as a fraction of
# one core.  Usage: bench/window_play.sh [SECONDS] [unchained options...]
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
# The program leads a session of its own; its runs of the show are processes of that session.
DISPLAY=$display setsid "$binary" "$@" PLAY >/dev/null 2>&1 &
leader=$!
# Each process's CPU ticks, as "PID TICKS" lines.
ticks() {
  for stat in /proc/[0-9]*/stat; do
    awk -v s="$leader" '{ pid = $1; sub(/.*\) /, ""); if ($4 == s) print pid, $12 + $13 }' "$stat" 2>/dev/null || true
  done
}
sleep 2  # the window is up and the run has reached its first frame
before=$(ticks)
sleep "$seconds"
# What the processes there at the end took since the start (a process that ended meanwhile,
# as the survey of the timeline does, takes its ticks with it and counts for nothing).
spent=$(ticks | awk -v before="$before" 'BEGIN { n = split(before, b, "\n"); for (i = 1; i <= n; ++i) { split(b[i], f, " "); start[f[1]] = f[2] } }
  { t += $2 - ($1 in start ? start[$1] : 0) } END { print t + 0 }')
kill -INT "$leader" 2>/dev/null || true
wait "$leader" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v t="$spent" -v hz="$hz" -v w="$seconds" 'BEGIN { printf "cpu: %.1f%% of one core (%.2f s in %d s)\n", 100 * t / hz / w, t / hz, w }'
