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
expect_picture() {
    d=$(differences "$2" "$3")
    [ "$d" = 0 ] || fail "$1: $d pixels of $2 differ from $(basename "$3")"
}

T0=$(date +%s.%N)
start_viewer "$TMP/scene"
find_window
xdotool key --window "$WID" q 2>/dev/null       # the frame shown stays
T1=$(date +%s.%N)
sleep 0.5
WINDOWED=$(geometry)
[ "$WINDOWED" = 1280x960+0+32 ] || fail "the window is $WINDOWED"

# Which frame is shown: F12's screenshot is the frame as shprender writes it.
xdotool key --window "$WID" F12 2>/dev/null
within 5 test -f "$TMP/scene/shpview-0000.png" || fail "F12 saved no screenshot"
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
within 5 is_geometry 1280x1024+0+0 || fail "full screen: the window is $(geometry)"
sleep 0.5
expect_picture "full screen" 1280x960+0+32 "$BIG"
expect_picture "the bar above" 1280x32+0+0 "$TMP/bar.png"
expect_picture "the bar below" 1280x32+0+992 "$TMP/bar.png"

xdotool key --window "$WID" F11 2>/dev/null
within 5 is_geometry "$WINDOWED" || fail "after full screen: the window is $(geometry), was $WINDOWED"
sleep 0.5
expect_picture "the window again" "$WINDOWED" "$BIG"

xdotool key --window "$WID" Return 2>/dev/null
wait_exit "Enter" "$(cat "$TMP/counts")"
echo "ok"
