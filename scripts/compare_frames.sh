#!/bin/sh
# compare_frames.sh NATIVE_SHPRENDER CROSS_SHPRENDER DEMO_DIR
#
# Renders the demo scene and the test scenes with two shprender programs,
# the second run through ${EMULATOR:-qemu-aarch64}, and fails unless both
# write the same raw frames and palette byte for byte, print the same lines
# and end with the same exit code.  Prints one line per run and
# "N passed, N failed" at the end.
set -u
[ $# -eq 3 ] || { echo "usage: $0 NATIVE_SHPRENDER CROSS_SHPRENDER DEMO_DIR" >&2; exit 2; }
native=$1 cross=$2 demo=$3
emulator=${EMULATOR:-qemu-aarch64}
fixtures=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
# compare NAME SCENE_DIR SHPRENDER_OPTIONS...
compare() {
    name=$1 scene=$2
    shift 2
    mkdir -p "$work/native" "$work/cross"
    "$native" --raw --out "$work/native" "$@" "$scene" >"$work/native.out" 2>&1 </dev/null
    native_rc=$?
    $emulator "$cross" --raw --out "$work/cross" "$@" "$scene" >"$work/cross.out" 2>&1 </dev/null
    cross_rc=$?
    frames=$(ls "$work/native" | grep -c '^frame-')
    if [ "$native_rc" = "$cross_rc" ] && cmp -s "$work/native.out" "$work/cross.out" &&
        diff -r "$work/native" "$work/cross" >/dev/null; then
        echo "same:    $name ($* : $frames frames, exit code $native_rc)"
        passed=$((passed + 1))
    else
        echo "differs: $name ($*): exit codes $native_rc and $cross_rc"
        diff "$work/native.out" "$work/cross.out" | head -5
        diff -rq "$work/native" "$work/cross" | head -5
        failed=$((failed + 1))
    fi
    rm -rf "$work/native" "$work/cross"
}

compare demo "$demo" --frames 360
compare demo "$demo" --start 32760 --frames 16
for scene in castle faults; do
    compare "$scene" "$fixtures/render/$scene" --frames 360
done
for scene in house counts cycle missing; do
    compare "$scene" "$fixtures/scenes/$scene" --frames 8
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
