#!/bin/sh
# F11 on an X server without a window manager: the 1280x960 window (the
# largest multiple of 320x240 the 1280x1024 screen takes, centred) goes full
# screen, letterboxed at 4:3, pixel for pixel what `shprender --scale 4`
# writes for the frame shown; F11 again gives back the window where it was.
#   window_fullscreen.sh VIEWER SHPRENDER SCENE_DIR
set -u
. "$(dirname "$0")/window_lib.sh"
VIEWER=$1
SHPRENDER=$2
cp -r "$3" "$TMP/scene"

# The differing pixels of the screen's rectangle GEOMETRY and picture FILE.
differences() {
    import -window root "$TMP/root.png" 2>/dev/null
    compare -metric AE "$TMP/root.png[$1]" "$2" null: 2>&1
}
same_picture() { [ "$(differences "$1" "$2")" = 0 ]; }
# Waits for the screen's rectangle GEOMETRY ($2) to show picture FILE ($3).
expect_picture() {
    within $WAIT same_picture "$2" "$3" || fail "$1: $(differences "$2" "$3") pixels of $2 differ from $(basename "$3")"
}

T0=$(date +%s.%N)
start_viewer "$TMP/scene"
find_window
xdotool key --window "$WID" q 2>/dev/null       # the frame shown stays
within $WAIT title_says_enter || fail "q did not stop the scene: the title says $(title)"
T1=$(date +%s.%N)
WINDOWED=1280x960+0+32
within $WAIT is_geometry "$WINDOWED" || fail "the window is $(geometry), not $WINDOWED"

# Which frame is shown: F12's screenshot is the frame as shprender writes it.
keys_handled "the stopped scene"
[ -f "$TMP/scene/shpview-0000.png" ] || fail "F12 saved no screenshot in the scene"
FRAMES=$(awk -v a="$T0" -v b="$T1" 'BEGIN {print int((b - a) * 70) + 10}')
"$SHPRENDER" --scale 3 --frames "$FRAMES" --out "$TMP/frames" "$TMP/scene" > "$TMP/counts" || fail "shprender"
K=""
for f in "$TMP"/frames/frame-*.png; do
    cmp -s "$f" "$TMP/scene/shpview-0000.png" && { K=${f##*frame-}; K=$((1${K%.png} - 100000)); break; }
done
[ -n "$K" ] || fail "the screenshot is none of the first $FRAMES frames"
"$SHPRENDER" --scale 4 --start "$K" --out "$TMP/big" "$TMP/scene" > /dev/null || fail "shprender --scale 4"
BIG=$(ls "$TMP"/big/frame-*.png)
convert -size 1280x32 xc:black "$TMP/bar.png" 2>/dev/null || fail "ImageMagick"

expect_picture "the window" "$WINDOWED" "$BIG"

xdotool key --window "$WID" F11 2>/dev/null
within $WAIT is_geometry 1280x1024+0+0 || fail "full screen: the window is $(geometry)"
expect_picture "full screen" 1280x960+0+32 "$BIG"
expect_picture "the bar above" 1280x32+0+0 "$TMP/bar.png"
expect_picture "the bar below" 1280x32+0+992 "$TMP/bar.png"

xdotool key --window "$WID" F11 2>/dev/null
within $WAIT is_geometry "$WINDOWED" || fail "after full screen: the window is $(geometry), was $WINDOWED"
expect_picture "the window again" "$WINDOWED" "$BIG"

xdotool key --window "$WID" Return 2>/dev/null
wait_exit "Enter" "$(cat "$TMP/counts")"
echo "ok"
