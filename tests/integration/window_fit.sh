#!/bin/sh
# On an 800x600 screen without a window manager the window opens at
# 640x480 (the largest whole multiple of 320x240 that fits), inside the
# screen and centred, showing the scene: nothing of it is cut off.  Its
# title names the scene folder.
#   window_fit.sh VIEWER SCENE_DIR [SCREENSHOT]   (SCREENSHOT: where to keep the screen)
set -u
SCREEN=800x600
. "$(dirname "$0")/window_lib.sh"
VIEWER=$1
cp -r "$2" "$TMP/scene"

# Pixels of the screen's rectangle GEOMETRY that are not black.
lit() {
    import -window root "$TMP/root.png" 2>/dev/null
    convert "$TMP/root.png[$1]" -fill white +opaque black -fill black -opaque black -format '%[fx:int(mean*w*h)]' info: 2>/dev/null
}
picture_shown() { [ "$(lit 640x480+80+60)" -gt 1000 ] 2>/dev/null; }

start_viewer "$TMP/scene"
find_window
within $WAIT is_geometry 640x480+80+60 || fail "the window is $(geometry), not 640x480+80+60"
within $WAIT picture_shown || fail "the window shows no scene"
[ "$(title)" = "shpview - scene" ] || fail "the title is '$(title)', not the scene folder's"
[ "$(lit 80x600+0+0)" = 0 ] && [ "$(lit 80x600+720+0)" = 0 ] || fail "something is drawn outside the window"
[ -n "${3:-}" ] && cp "$TMP/root.png" "$3"
xdotool key --window "$WID" Return 2>/dev/null
wait_exit "Enter" "$(printf '31\n8')"
echo "ok"
