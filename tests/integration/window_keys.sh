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

xdotool key --window "$WID" shift F11 F11 2>/dev/null
keys_handled "after a modifier and F11"
[ -f "$TMP/scene/shpview-0000.png" ] || fail "F12 saved no screenshot in the scene"
# Once the note of the screenshot has gone, the title is the running one,
# which names the scene folder.
RUNNING="shpview - scene"
title_settled() { t=$(title); [ "$t" = "$RUNNING" ] || title_says_enter; }
within $WAIT title_settled || fail "the title kept the note: $(title)"
[ "$(title)" = "$RUNNING" ] || fail "a modifier, F11 or F12 ended the loop: the title says $(title)"
has_ended && fail "a modifier, F11 or F12 ended the viewer"

xdotool key --window "$WID" q 2>/dev/null
within $WAIT title_says_enter || fail "the title does not say that Enter quits: $(title)"
keys_handled "waiting for Enter"
has_ended && fail "the viewer did not wait for Enter"

xdotool key --window "$WID" Return 2>/dev/null
wait_exit "Enter in the window" "$(printf '1\n0')"
echo "ok"
