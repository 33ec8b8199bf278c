#!/bin/sh
# What the window costs while paused: plays under Xvfb, pauses with P, then reports the CPU
# time the program's processes (the window's, the player's, the forker's and the snapshots')
# took over SECONDS of pause, and the player's resident size; OPTIONS go to the program (--inspect).
#   bench/window_paused.sh [SECONDS] [PROGRAM] [OPTIONS...]
set -eu
SECONDS_PAUSED=${1:-10}
PROGRAM=${2:-build/unchained}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
DISPLAY_NUMBER=:$(( 90 + $$ % 9 ))
Xvfb "$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null' EXIT
sleep 1
export DISPLAY="$DISPLAY_NUMBER"
"$PROGRAM" --at cube+2s "$@" PLAY >/dev/null 2>&1 &
SHOW=$!
WINDOW=$(xdotool search --sync --name "unchained - cube" | head -1)
xdotool key --window "$WINDOW" p
sleep 2
ticks() {  # user + system clock ticks of the program's processes
  for pid in $(pgrep -f "$PROGRAM --at cube"); do awk '{print $14 + $15}' /proc/"$pid"/stat 2>/dev/null; done | awk '{s += $1} END {print s}'
}
before=$(ticks)
sleep "$SECONDS_PAUSED"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "paused $SECONDS_PAUSED s: $(( after - before )) ticks of 1/$hz s in all processes: $(awk "BEGIN {printf \"%.3f\", 100 * ($after - $before) / $hz / $SECONDS_PAUSED}")% of one core"
for pid in $(pgrep -f "$PROGRAM --at cube"); do
  echo "process $pid: $(awk '/VmRSS/ {print $2 / 1024 " MB resident"}' /proc/"$pid"/status)"
done
kill -TERM $SHOW
wait $SHOW || true
