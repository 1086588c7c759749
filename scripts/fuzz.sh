#!/bin/sh
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs each for SECONDS (default 300) from the
# project's seed corpora; the exporter also starts from what the scene
# target found.  Fails when a target finds a crash; the input is
# left in $FUZZ_BUILD/artifacts.  Given targets, only those run.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
set -e
SECONDS_EACH=${1:-300}
[ $# -gt 0 ] && shift
TARGETS=${*:-document pcx scene export gltf obj}
B=${FUZZ_BUILD:-build-fuzz}
mkdir -p "$B"
B=$(cd "$B" && pwd)   # the targets change directory; every path is absolute
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSHPVIEW_FUZZ=ON -DSHPVIEW_SANITIZE=ON -DSHPVIEW_TESTS=OFF -DSHPVIEW_BENCH=OFF >/dev/null
cmake --build "$B" -j "$JOBS" --target fuzz_document fuzz_pcx fuzz_scene fuzz_export fuzz_gltf fuzz_obj fuzz_seeds
"$B/fuzz/fuzz_seeds" "$B/seeds"
mkdir -p "$B/artifacts"
# The targets' scratch folders: inside the build tree, one per run (runs
# of different targets may go side by side), removed at the end.
export TMPDIR="$B/tmp-$$"
mkdir -p "$TMPDIR"
status=0
for t in $TARGETS; do
    mkdir -p "$B/corpus/$t"
    more=
    if [ $t = export ]; then more="$B/corpus/scene $B/seeds/scene"; fi
    echo "fuzzing $t for $SECONDS_EACH s"
    # shellcheck disable=SC2086  # $more is a list of directories
    if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        "$B/fuzz/fuzz_$t" "$B/corpus/$t" "$B/seeds/$t" $more \
        -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
        -artifact_prefix="$B/artifacts/$t-" -print_final_stats=1 > "$B/fuzz-$t.log" 2>&1; then
        echo "fuzz_$t found a problem:"; tail -60 "$B/fuzz-$t.log"; status=1
    else
        grep -E "stat::number_of_executed_units|Done" "$B/fuzz-$t.log" | head -2
    fi
done
rm -rf "$TMPDIR"
exit $status
