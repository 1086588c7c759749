#!/bin/sh
# F12 never writes into installed data: on a demo installed below
# PREFIX/share, the screenshot goes into the user's pictures folder as the
# XDG user-dirs file names it, and the title and standard error say where;
# when it cannot be saved, standard error says why.
#   window_screenshots.sh VIEWER
set -u
. "$(dirname "$0")/window_lib.sh"
# The layout of an install: PREFIX/bin/shpview, PREFIX/share/shpview/demo.
VIEWER=$TMP/prefix/bin/shpview
DEMO=$TMP/prefix/share/shpview/demo
mkdir -p "$TMP/prefix/bin" "$DEMO/GRAPHICS" "$TMP/home/Bilder" "$TMP/config"
cp "$1" "$VIEWER"
printf '#object\r\n point 1 (0, 0, 0)\r\n#end\r\n' > "$DEMO/SCENE.SHP"
head -c 896 /dev/zero > "$DEMO/GRAPHICS/HOUSE.PCX"
cat > "$TMP/config/user-dirs.dirs" <<'END'
# written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/Schreibtisch"
XDG_PICTURES_DIR="$HOME/Bilder"
END
SHOT=$TMP/home/Bilder/shpview-0000.png
shot_saved() { [ -f "$SHOT" ]; }

start_viewer "$DEMO" HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config"
find_window
xdotool key --window "$WID" F12 2>/dev/null
within $WAIT shot_saved || fail "no screenshot in the pictures folder: $(ls "$TMP/home/Bilder")"
[ -z "$(find "$TMP/prefix" -name 'shpview-*.png')" ] || fail "a screenshot in the installed data"
within $WAIT sh -c "xdotool getwindowname $WID | grep -qF 'saved $SHOT'" || fail "the title says: $(title)"
grep -qF "$SHOT" "$TMP/err" || fail "standard error does not say where the screenshot went"
xdotool key --window "$WID" Return 2>/dev/null
wait_exit "the installed demo" "$(printf '1\n0')"

# No folder to write in: the reason on standard error.
start_viewer "$DEMO" HOME="$TMP/no-such-home" XDG_CONFIG_HOME="$TMP/config"
find_window
xdotool key --window "$WID" F12 2>/dev/null
within $WAIT grep -q "screenshot" "$TMP/err" || fail "nothing said about the failed screenshot"
grep -q "no-such-home.*no such file" "$TMP/err" || fail "no reason: $(cat "$TMP/err")"
xdotool key --window "$WID" Return 2>/dev/null
wait_exit "no folder to write in" "$(printf '1\n0')"
echo "ok"
