#!/bin/sh
# The viewer in a real X window (its own Xvfb), driven with xdotool:
# a modifier alone, F11 and F12 do not end the loop (F12 saves a
# screenshot); another key ends it and the viewer waits for Enter, with the
# title saying so; Enter quits with the counts on standard output.
#   window_keys.sh VIEWER
set -u
. "$(dirname "$0")/window_lib.sh"
VIEWER=$1

mkdir -p "$TMP/scene/GRAPHICS"
printf '#object\r\n point 1 (0, 0, 0)\r\n#end\r\n' > "$TMP/scene/SCENE.SHP"
head -c 896 /dev/zero > "$TMP/scene/GRAPHICS/HOUSE.PCX"
start_viewer "$TMP/scene"
find_window

xdotool key --window "$WID" shift F11 F11 F12 2>/dev/null
sleep 1
has_ended && fail "a modifier, F11 or F12 ended the loop"
[ -f "$TMP/scene/shpview-0000.png" ] || fail "F12 saved no screenshot"

xdotool key --window "$WID" q 2>/dev/null
sleep 1
has_ended && fail "the viewer did not wait for Enter"
title | grep -q "Enter" || fail "the title does not say that Enter quits"

xdotool key --window "$WID" Return 2>/dev/null
wait_exit "Enter in the window" "$(printf '1\n0')"
echo "ok"
