#!/bin/sh
# Whichever side stopped the turning scene (a byte in the FIFO on standard
# input, a key on a pseudo-terminal, a key in the window), while the viewer
# waits for the line: Enter on standard input, Enter in the window and
# closing the window each end it with the counts, and the title says how.
#   window_quit.sh VIEWER CLOSE_WINDOW
set -u
. "$(dirname "$0")/window_lib.sh"
VIEWER=$1
CLOSE_WINDOW=$2

mkdir -p "$TMP/scene/GRAPHICS"
printf '#object\r\n point 1 (0, 0, 0)\r\n point 2 (5, 0, 0)\r\n#end\r\n' > "$TMP/scene/SCENE.SHP"
head -c 896 /dev/zero > "$TMP/scene/GRAPHICS/HOUSE.PCX"

for stop in fifo pty window; do
    for end in line window-enter close; do
        case=" (stopped by $stop, ended by $end)"
        ON_PTY=0
        [ "$stop" = pty ] && ON_PTY=1
        start_viewer "$TMP/scene"
        find_window
        case $stop in
            window) xdotool key --window "$WID" q 2>/dev/null ;;
            *) printf q >&3 ;;
        esac
        within $WAIT title_says_enter || fail "the title does not say how to quit$case: $(title)"
        keys_handled "waiting for the line$case"
        has_ended && fail "the viewer did not wait for the line$case"
        case $end in
            line) echo >&3 ;;
            window-enter) xdotool key --window "$WID" Return 2>/dev/null ;;
            close) "$CLOSE_WINDOW" "$WID" ;;
        esac
        wait_exit "$case" "$(printf '2\n0')"
    done
done
echo "ok"
