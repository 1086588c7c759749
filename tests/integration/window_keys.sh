#!/bin/sh
# The viewer in a real X window (its own Xvfb), driven with xdotool:
# a modifier alone, F11 and F12 do not end the loop (F12 saves a
# screenshot); another key ends it and the viewer waits for Enter, with the
# title saying so; Enter quits with the counts on standard output.
#   window_keys.sh VIEWER
set -u
if [ -z "${SHP_IN_XVFB:-}" ]; then
    export SHP_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
VIEWER=$1
TMP=$(mktemp -d)
trap 'exec 3>&-; kill $PID 2>/dev/null; rm -rf "$TMP"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- viewer stdout:"; cat "$TMP/out" 2>/dev/null
    echo "--- viewer stderr:"; cat "$TMP/err" 2>/dev/null
    exit 1
}

mkdir -p "$TMP/scene/GRAPHICS"
printf '#object\r\n point 1 (0, 0, 0)\r\n#end\r\n' > "$TMP/scene/SCENE.SHP"
head -c 896 /dev/zero > "$TMP/scene/GRAPHICS/HOUSE.PCX"
mkfifo "$TMP/in"
(cd "$TMP/scene" && SDL_VIDEODRIVER=x11 timeout 60 "$VIEWER" < "$TMP/in" > "$TMP/out" 2> "$TMP/err"; echo $? > "$TMP/rc") &
PID=$!
exec 3> "$TMP/in"

WID=""
for i in $(seq 50); do
    WID=$(xdotool search --name '^shpview$' 2>/dev/null | head -1)
    [ -n "$WID" ] && break
    sleep 0.2
done
[ -n "$WID" ] || fail "no window"

xdotool key --window "$WID" shift F11 F11 F12 2>/dev/null
sleep 1
[ -e "$TMP/rc" ] && fail "a modifier, F11 or F12 ended the loop"
[ -f "$TMP/scene/shpview-0000.png" ] || fail "F12 saved no screenshot"

xdotool key --window "$WID" q 2>/dev/null
sleep 1
[ -e "$TMP/rc" ] && fail "the viewer did not wait for Enter"
xdotool getwindowname "$WID" | grep -q "Enter" || fail "the title does not say that Enter quits"

xdotool key --window "$WID" Return 2>/dev/null
for i in $(seq 50); do
    [ -e "$TMP/rc" ] && break
    sleep 0.2
done
[ -e "$TMP/rc" ] || fail "Enter did not end the viewer"
[ "$(cat "$TMP/rc")" = 0 ] || fail "exit code $(cat "$TMP/rc")"
[ "$(cat "$TMP/out")" = "$(printf '1\n0')" ] || fail "counts: $(cat "$TMP/out")"
echo "ok"
