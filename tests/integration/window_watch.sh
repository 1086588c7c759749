#!/bin/sh
# shpview --watch in a real X window (its own Xvfb), driven with xdotool.
# Keys on a paused scene with particles: Space, Right, Left (with Shift),
# Home show the frames shprender writes for those numbers (F12's
# screenshots compared byte for byte); F1's readout is in the window, never
# in the frame.  Saves: the scene file in place and by rename, a texture, a
# sub-object file each reload, and the window shows the new files' frame; a
# broken save keeps the picture, stderr names the file and line, the viewer
# runs on; Escape prints the counts.
#   window_watch.sh VIEWER SHPRENDER SCENE_DIR
set -u
SCREEN=1024x768   # the window opens at 960x720, as the --scale 3 frames
. "$(dirname "$0")/window_lib.sh"
VIEWER=$1
SHPRENDER=$2
VIEWER_ARGS=--watch

SHOTS=0
# F12, then the path of the screenshot it saved (once the viewer says so,
# the file is whole; every key before F12 has been handled).
screenshot() {
    name=$(printf 'shpview-%04d.png' "$SHOTS")
    keys_handled "$name"
    [ -s "$SCENE/$name" ] || fail "F12 saved no $name"
    SHOTS=$((SHOTS + 1))
    SHOT="$SCENE/$name"
}
frame_png() { printf '%s/frame-%05d.png' "$1" "$2"; }
# KEY (xdotool's name), then the frame shprender wrote as FRAME in DIR.
expect_key() {
    xdotool key --window "$WID" "$1" 2>/dev/null
    screenshot
    cmp -s "$SHOT" "$(frame_png "$2" "$3")" || fail "$1: the window does not show frame $3"
}
window_differences() {
    import -window root "$TMP/root.png" 2>/dev/null
    compare -metric AE "$TMP/root.png[$(geometry)]" "$1" null: 2>&1
}
window_same() { [ "$(window_differences "$1")" = 0 ]; }
window_differs() { [ "$(window_differences "$1")" != 0 ]; }
loads_seen() { [ "$(grep -c "$1" "$TMP/err")" -ge "$2" ]; }
convert -size 960x720 xc:black "$TMP/black.png" 2>/dev/null || fail "ImageMagick"

# --- Keys, on the house with its smoke ------------------------------------
SCENE=$TMP/scene
cp -r "$3" "$SCENE"
T0=$(date +%s.%N)
start_viewer "$SCENE"
find_window
within $WAIT loads_seen '^loaded: ' 1 || fail "no 'loaded:' line"
within $WAIT window_differs "$TMP/black.png" || fail "the window shows no frame"
xdotool key --window "$WID" space 2>/dev/null
screenshot
T1=$(date +%s.%N)
# The frames that can have been shown by then, and the ten steps on.
FRAMES=$(awk -v a="$T0" -v b="$T1" 'BEGIN {print int((b - a) * 70) + 20}')
"$SHPRENDER" --scale 3 --frames "$FRAMES" --out "$TMP/run" "$SCENE" > /dev/null || fail "shprender"
N=""
for f in "$TMP"/run/frame-*.png; do
    cmp -s "$f" "$SHOT" && { N=${f##*frame-}; N=$((1${N%.png} - 100000)); break; }
done
[ -n "$N" ] || fail "paused: the screenshot is none of the first $FRAMES frames"
expect_key shift+Right "$TMP/run" $((N + 10))
expect_key Right "$TMP/run" $((N + 11))
expect_key Left "$TMP/run" $((N + 10))
expect_key shift+Left "$TMP/run" "$N"
expect_key Home "$TMP/run" 0
expect_key Right "$TMP/run" 1
expect_key shift+Right "$TMP/run" 11
# The readout is over the picture in the window, and only there.
xdotool key --window "$WID" F1 2>/dev/null
within $WAIT window_differs "$(frame_png "$TMP/run" 11)" || fail "F1 shows no readout"
screenshot
cmp -s "$SHOT" "$(frame_png "$TMP/run" 11)" || fail "the readout got into the frame"
xdotool key --window "$WID" F1 2>/dev/null
within $WAIT window_same "$(frame_png "$TMP/run" 11)" ||
    fail "F1 again: $(window_differences "$(frame_png "$TMP/run" 11)") pixels of the window differ from frame 11"
xdotool key --window "$WID" Escape 2>/dev/null
wait_exit "Escape" "$(printf '18\n8')"

# --- Saves, on the house without smoke, paused at frame 40 ------------------
SCENE=$TMP/still
SHOTS=0
cp -r "$3" "$SCENE"
grep -v pixelcyl "$3/SCENE.SHP" > "$SCENE/SCENE.SHP"
start_viewer "$SCENE"
find_window
within $WAIT loads_seen '^loaded: ' 1 || fail "no 'loaded:' line"
"$SHPRENDER" --scale 3 --start 40 --out "$TMP/old" "$SCENE" > /dev/null || fail "shprender"
xdotool key --window "$WID" space Home shift+Right shift+Right shift+Right shift+Right 2>/dev/null
screenshot
cmp -s "$SHOT" "$(frame_png "$TMP/old" 40)" || fail "Space, Home and four times Shift+Right: not frame 40"
LOADS=0
# After a save: stderr says reloaded, the window shows the new files' frame 40.
expect_reload() {
    LOADS=$((LOADS + 1))
    within $WAIT loads_seen '^reloaded: ' "$LOADS" || fail "$1: no 'reloaded:' line"
    rm -rf "$TMP/new"
    "$SHPRENDER" --scale 3 --start 40 --out "$TMP/new" "$SCENE" > "$TMP/counts" || fail "$1: shprender"
    screenshot
    cmp -s "$SHOT" "$(frame_png "$TMP/new" 40)" || fail "$1: the window does not show the new scene's frame 40"
    cmp -s "$SHOT" "$LAST" && fail "$1: the picture did not change"
    LAST=$SHOT
}
LAST=$SHOT
sed 's/( 40,  30, -40)/( 60,  50, -40)/' "$SCENE/SCENE.SHP" > "$TMP/edit"
cat "$TMP/edit" > "$SCENE/SCENE.SHP"
expect_reload "SCENE.SHP written in place"
sed 's/(-40, -30,  40)/(-70, -30,  40)/' "$SCENE/SCENE.SHP" > "$SCENE/SCENE.SHP.new"
mv "$SCENE/SCENE.SHP.new" "$SCENE/SCENE.SHP"
expect_reload "SCENE.SHP replaced by a rename"
cp "$SCENE/PARTS/ROOF.PCX" "$SCENE/WALL.PCX"
expect_reload "a texture"
sed 's/(  0, 30, -45)/(  0, 80, -45)/; s/(  0, 30,  45)/(  0, 80,  45)/' "$3/PARTS/ROOF.SHP" > "$SCENE/PARTS/ROOF.SHP"
expect_reload "a sub-object file"
printf '#object\n    subobj 1 (0, 0, 0) "GONE.SHP"\n#end\n' > "$SCENE/PARTS/ROOF.SHP"
within $WAIT grep -q 'cannot be shown: PARTS\\ROOF.SHP:2: "GONE.SHP": no such file' "$TMP/err" ||
    fail "a broken save: stderr does not name the file and line"
screenshot
cmp -s "$SHOT" "$LAST" || fail "a broken save: the last good picture did not stay"
has_ended && fail "a broken save ended the viewer"
xdotool key --window "$WID" Escape 2>/dev/null
wait_exit "Escape after a broken save" "$(cat "$TMP/counts")"
echo "ok"
