# window_lib.sh — sourced by the window tests: an X server of their own (its
# screen SCREEN, default 1280x1024), the
# viewer started in it with a FIFO on standard input, and waits with limits.
#   . window_lib.sh     (first thing in the test, before its own shifts)
# Then: start_viewer DIR [VAR=VALUE ...] (values without blanks), find_window, within SECONDS CMD...,
# keys_handled WHAT, wait_exit, fail MESSAGE, title, geometry, is_geometry GEOMETRY.  $TMP is a scratch folder removed at exit.
# Every wait is for something the viewer or the server does; $WAIT is the
# limit of one wait, generous for a busy machine.
WAIT=30
TMP=$(mktemp -d)
PID=""
XVFB=""
trap 'exec 3>&-; [ -n "$PID" ] && kill $PID 2>/dev/null; [ -n "$XVFB" ] && kill $XVFB 2>/dev/null; rm -rf "$TMP"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- viewer stdout:"; cat "$TMP/out" 2>/dev/null
    echo "--- viewer stderr:"; cat "$TMP/err" 2>/dev/null
    exit 1
}

# Runs CMD... every 0.1 s until it succeeds; after SECONDS says what it
# waited for and is false.
within() {
    seconds=$1
    limit=$(( $1 * 10 )); shift
    while [ "$limit" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        limit=$(( limit - 1 ))
    done
    echo "waited $seconds s for: $*"
    return 1
}

# The server picks a free display number itself and writes it when it is
# ready (tests running side by side cannot take the same number, as they
# can when the number is chosen before the server starts).
Xvfb -displayfd 1 -screen 0 "${SCREEN:-1280x1024}x24" -nolisten tcp > "$TMP/display" 2> "$TMP/xvfb.log" &
XVFB=$!
within $WAIT test -s "$TMP/display" || { echo "FAIL: Xvfb did not start"; cat "$TMP/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$TMP/display")"
unset WAYLAND_DISPLAY

# The viewer in DIR, standard input the FIFO $TMP/in held open on fd 3,
# killed after 5 minutes, its exit code into $TMP/rc when it ends; VIEWER_ARGS are its arguments.  With ON_PTY=1 it runs on a
# pseudo-terminal of `script` instead, whose keyboard is that FIFO.
start_viewer() {
    START_DIR=$1; shift
    START_ENV="$*"   # VAR=VALUE words without blanks
    launch_viewer
}
launch_viewer() {
    dir=$START_DIR
    set -- $START_ENV
    rm -f "$TMP/in" "$TMP/rc" "$TMP/out" "$TMP/err"
    mkfifo "$TMP/in"
    if [ "${ON_PTY:-0}" = 1 ]; then
        (cd "$dir" && env SDL_VIDEODRIVER=x11 "$@" timeout 300 script -q -e -c "$VIEWER ${VIEWER_ARGS:-}" /dev/null \
             < "$TMP/in" > "$TMP/out" 2> "$TMP/err"
         echo $? > "$TMP/rc") &
    else
        (cd "$dir" && env SDL_VIDEODRIVER=x11 "$@" timeout 300 "$VIEWER" ${VIEWER_ARGS:-} < "$TMP/in" > "$TMP/out" 2> "$TMP/err"
         echo $? > "$TMP/rc") &
    fi
    PID=$!
    exec 3> "$TMP/in"
}

window_shown() { WID=$(xdotool search --name '^shpview' 2>/dev/null | head -1); [ -n "$WID" ]; }
window_or_end() { window_shown || has_ended; }
# Waits for the viewer's window.  An X server whose last client has just
# gone resets, and refuses connections for that moment: a viewer that met
# it ends at once with "cannot connect to display", and starts again.
find_window() {
    for attempt in 1 2 3; do
        within $WAIT window_or_end || fail "no window"
        window_shown && return 0
        cat "$TMP/err" "$TMP/out" 2>/dev/null | grep -q "cannot connect to display" || fail "no window"
        exec 3>&-
        launch_viewer
    done
    fail "no window"
}
has_ended() { [ -e "$TMP/rc" ]; }
# Waits for the viewer to end with exit code 0 and the counts EXPECTED (on
# a pseudo-terminal: its last two lines, less the keys the terminal echoed
# in front of them).
wait_exit() {
    within $WAIT has_ended || fail "$1: the viewer did not end"
    [ "$(cat "$TMP/rc")" = 0 ] || fail "$1: exit code $(cat "$TMP/rc")"
    if [ "${ON_PTY:-0}" = 1 ]; then out=$(tr -d '\r' < "$TMP/out" | tail -2 | sed '1s/^q*//'); else out=$(cat "$TMP/out"); fi
    [ "$out" = "$2" ] || fail "$1: counts: $out"
    exec 3>&-
    PID=""
}
title() { xdotool getwindowname "$WID" 2>/dev/null; }
# The window's WIDTHxHEIGHT+X+Y on the screen.
geometry() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
is_geometry() { [ "$(geometry)" = "$1" ]; }
title_says_enter() { title | grep -q 'Enter or close'; }
# The screenshots the viewer has said it saved (on a pseudo-terminal its
# standard error is in $TMP/out).
shots_said() { cat "$TMP/err" "$TMP/out" 2>/dev/null | grep -c 'screenshot saved as '; }
more_shots_said() { [ "$(shots_said)" -gt "$1" ]; }
# F12, then its screenshot saved and said: every key sent before it has
# been handled.  WHAT names the moment in a failure.
keys_handled() {
    before=$(shots_said)
    xdotool key --window "$WID" F12 2>/dev/null
    within $WAIT more_shots_said "$before" || fail "$1: F12 saved no screenshot"
}
