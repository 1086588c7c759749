#!/bin/sh
# Measures the viewer's CPU use and peak memory while it shows a scene in an
# X server for a while (default: the demo, 10 seconds, under Xvfb).
#   scripts/idle_cpu.sh [BUILD_DIR] [SCENE_DIR] [SECONDS]
# Prints the CPU share of one core and the peak resident memory; fails when
# the CPU share is 10% or more or the peak memory 64 MB or more.
set -e
BUILD=${1:-build}
SCENE=${2:-$BUILD/demo/scene}
SECONDS_TO_RUN=${3:-10}
VIEWER=$(cd "$BUILD/driver" && pwd)/shpview
SCENE=$(cd "$SCENE" && pwd)

if [ -z "$DISPLAY" ] && [ -z "$SHP_IN_XVFB" ]; then
    export SHP_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD" "$SCENE" "$SECONDS_TO_RUN"
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkfifo "$TMP/in"
(cd "$SCENE" && exec "$VIEWER" < "$TMP/in" > "$TMP/out" 2> "$TMP/err") &
PID=$!
exec 3> "$TMP/in"          # keep standard input open and silent
sleep 1                    # start-up and loading are not part of the figure
TICKS=$(getconf CLK_TCK)
read_cpu() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
START_CPU=$(read_cpu)
START_T=$(date +%s.%N)
sleep "$SECONDS_TO_RUN"
END_CPU=$(read_cpu)
END_T=$(date +%s.%N)
PEAK_KB=$(awk '/^VmHWM:/ {print $2}' "/proc/$PID/status")
echo >&3                   # Enter: the viewer ends and prints its counts
exec 3>&-
wait $PID || { echo "viewer failed:"; cat "$TMP/out" "$TMP/err"; exit 1; }
awk -v c0="$START_CPU" -v c1="$END_CPU" -v t0="$START_T" -v t1="$END_T" -v hz="$TICKS" -v kb="$PEAK_KB" '
BEGIN {
    cpu = (c1 - c0) / hz / (t1 - t0) * 100
    printf "cpu: %.1f%% of one core over %.1f s\n", cpu, t1 - t0
    printf "peak memory: %.1f MB\n", kb / 1024
    if (cpu >= 10 || kb >= 65536) { print "FAIL: over 10% CPU or 64 MB"; exit 1 }
}'
