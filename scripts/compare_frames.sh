#!/bin/sh
# compare_frames.sh NATIVE_SHPRENDER CROSS_SHPRENDER DEMO_DIR [NATIVE_SHPVIEW CROSS_SHPVIEW]
#
# Renders the demo scene and the test scenes with two shprender programs,
# the second run through ${EMULATOR:-qemu-aarch64}, and fails unless both
# write the same raw frames and palette byte for byte, print the same lines
# and end with the same exit code.  Given two viewers, runs both on the same
# scenes with SDL's dummy video driver, a key and Enter on standard input,
# and fails unless both print the same counts or run-time error and end
# with the same exit code.  Prints one line per run and "N passed, N failed"
# at the end.
set -u
[ $# -eq 3 ] || [ $# -eq 5 ] ||
    { echo "usage: $0 NATIVE_SHPRENDER CROSS_SHPRENDER DEMO_DIR [NATIVE_SHPVIEW CROSS_SHPVIEW]" >&2; exit 2; }
native=$1 cross=$2 demo=$3
native_viewer=${4:-} cross_viewer=${5:-}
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

# view NAME SCENE_DIR: the two viewers on SCENE_DIR.  A viewer that does not
# end within the limit (a minute, for qemu on a busy machine) counts as
# failed.
view() {
    name=$1 scene=$2
    printf 'q\n' | SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$native_viewer" "$scene" \
        >"$work/native.out" 2>&1
    native_rc=$?
    printf 'q\n' | SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 $emulator "$cross_viewer" "$scene" \
        >"$work/cross.out" 2>&1
    cross_rc=$?
    first=$(head -1 "$work/native.out")
    if [ "$native_rc" = 124 ] || [ "$cross_rc" = 124 ]; then
        echo "differs: viewer on $name: not ended within 60 s (exit codes $native_rc and $cross_rc)"
        failed=$((failed + 1))
    elif [ "$native_rc" = "$cross_rc" ] && cmp -s "$work/native.out" "$work/cross.out"; then
        echo "same:    viewer on $name (exit code $native_rc, first line '$first')"
        passed=$((passed + 1))
    else
        echo "differs: viewer on $name: exit codes $native_rc and $cross_rc"
        diff "$work/native.out" "$work/cross.out" | head -5
        failed=$((failed + 1))
    fi
}

if [ -n "$cross_viewer" ]; then
    view demo "$demo"
    for scene in castle faults; do view "$scene" "$fixtures/render/$scene"; done
    for scene in house counts cycle missing; do view "$scene" "$fixtures/scenes/$scene"; done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
