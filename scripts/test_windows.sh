#!/bin/sh
# test_windows.sh NATIVE_BUILD WINDOWS_BUILD
#
# The Windows programs under wine against the native ones, in an Xvfb of
# their own: shprender's raw frames of the demo and the fixture scenes and
# the viewer's counts (scripts/compare_frames.sh); shprender's animated
# WebP and GIF, shpexport's .glb and what shpimport makes of it, byte for
# byte; shpcheck, shpdump and pcxinfo with the same lines and exit codes;
# then shpview.exe in a real window: the demo, its F12 screenshot equal to
# the native viewer's of the same frame, a key then Enter with the counts,
# and --watch following a save.  Each .exe needs only Windows' own DLLs and
# carries the manifest.  Prints one line per check and "N passed, N failed".
#
# What wine here cannot show, and how it is held instead: per-monitor DPI
# (Xvfb has one fixed DPI; the manifest and the window's DPI handling are
# checked as built and read in review), Ctrl-C and the console of a double
# click (the programs run on pipes, with no console: the interrupt table
# is tested on Linux, its Windows twin only builds), MP4 and WebM through
# ffmpeg.exe (Debian has no Windows ffmpeg: the quoting of the child's
# command line is a unit test, and the message for a missing ffmpeg is
# checked here).  Wine ignores letter case in names as Windows does, so
# shpcheck's "found only by letter case" is left out of its comparison.
set -u
[ $# -eq 2 ] || { echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD" >&2; exit 2; }
native=$(cd "$1" && pwd) win=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$(cd "$here/../tests/fixtures" && pwd)
demo=$native/demo/scene
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX="$win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
XVFB=""
trap '[ -n "$XVFB" ] && kill $XVFB 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0
pass() { echo "ok:      $*"; passed=$((passed + 1)); }
fail() { echo "FAILED:  $*"; failed=$((failed + 1)); }

# Runs CMD... every 0.1 s until it succeeds, at most SECONDS.
within() {
    limit=$(( $1 * 10 )); shift
    while [ "$limit" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        limit=$((limit - 1))
    done
    return 1
}

Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
XVFB=$!
within 30 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
$wine wineboot -i >/dev/null 2>&1

# The programs as built: Windows' own DLLs only, and the manifest inside.
for exe in "$win"/driver/shpview.exe "$win"/tools/*.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' |
           grep -vxE 'kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|msvcrt.dll|advapi32.dll|shcore.dll' | tr '\n' ' ')
    if [ -z "$dlls" ] && grep -q 'activeCodePage' "$exe"; then pass "$(basename "$exe"): system DLLs and the manifest"
    else fail "$(basename "$exe"): needs $dlls or lacks the manifest"; fi
done

# Frames and viewer counts.
EMULATOR=$wine "$here/compare_frames.sh" "$native/tools/shprender" "$win/tools/shprender.exe" "$demo" \
    "$native/driver/shpview" "$win/driver/shpview.exe" > "$work/frames.txt"
frames_rc=$?
grep -v ' passed, ' "$work/frames.txt"
p=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$work/frames.txt")
f=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$work/frames.txt")
passed=$((passed + ${p:-0})) failed=$((failed + ${f:-1}))
[ "$frames_rc" = 0 ] || [ "${f:-1}" != 0 ] || failed=$((failed + 1))
cmp -s "$demo/SCENE.SHP" "$win/demo/scene/SCENE.SHP" && diff -r "$demo" "$win/demo/scene" >/dev/null &&
    pass "the demo scene the Windows build generated" || fail "the demo scene the Windows build generated"

# same_run NAME DIR TOOL ARGS...: both builds' TOOL in DIR; the same
# standard output, standard error and exit code.
same_run() {
    name=$1 dir=$2 tool=$3
    shift 3
    (cd "$dir" && "$native/tools/$tool" "$@" > "$work/n.out" 2> "$work/n.err" < /dev/null; echo $? > "$work/n.rc")
    # Windows' file system ignores letter case: a name found only by its
    # letter case is no finding there.
    if [ "$tool" = shpcheck ]; then grep -v '(letter case differs)$' "$work/n.out" > "$work/n.cased"; mv "$work/n.cased" "$work/n.out"; fi
    (cd "$dir" && $wine "$win/tools/$tool.exe" "$@" > "$work/w.out" 2> "$work/w.err" < /dev/null; echo $? > "$work/w.rc")
    if cmp -s "$work/n.out" "$work/w.out" && cmp -s "$work/n.err" "$work/w.err" && cmp -s "$work/n.rc" "$work/w.rc"; then
        pass "$name (exit code $(cat "$work/n.rc"))"
    else
        fail "$name: exit codes $(cat "$work/n.rc") and $(cat "$work/w.rc")"
        diff "$work/n.out" "$work/w.out" | head -5
        diff "$work/n.err" "$work/w.err" | head -5
    fi
}
# same_file NAME FILE_NATIVE FILE_WINDOWS
same_file() {
    if [ -s "$2" ] && cmp -s "$2" "$3"; then pass "$1 ($(wc -c < "$2") bytes)"; else fail "$1"; fi
}

for scene in "$demo" "$fixtures/render/castle" "$fixtures/render/faults" "$fixtures/scenes/house" \
             "$fixtures/scenes/counts" "$fixtures/scenes/cycle" "$fixtures/scenes/missing"; do
    same_run "shpcheck $(basename "$scene")" "$scene" shpcheck
done
same_run "shpdump SCENE.SHP" "$demo" shpdump SCENE.SHP
same_run "shpdump - (standard input)" "$demo" shpdump -
(cd "$demo" && "$native/tools/shpdump" - < SCENE.SHP > "$work/n.dump" 2>&1)
(cd "$demo" && $wine "$win/tools/shpdump.exe" - < SCENE.SHP > "$work/w.dump" 2>&1)
same_file "shpdump - of the demo's CR LF lines" "$work/n.dump" "$work/w.dump"
# Ctrl-Z and a lone CR on standard input are bytes like any other.
printf '#object\r\n point 1 (0, 0, 0) // \032 then\r\n\r#end\n' > "$work/ctrlz.shp"
"$native/tools/shpdump" - < "$work/ctrlz.shp" > "$work/n.dump" 2>&1
$wine "$win/tools/shpdump.exe" - < "$work/ctrlz.shp" > "$work/w.dump" 2>&1
same_file "shpdump - with Ctrl-Z and a lone CR" "$work/n.dump" "$work/w.dump"
same_run "shpdump of a missing file" "$demo" shpdump NOSUCH.SHP
same_run "pcxinfo" "$demo" pcxinfo GRAPHICS/HOUSE.PCX
same_run "pcxinfo of a folder" "$demo" pcxinfo GRAPHICS

mkdir -p "$work/n" "$work/w"
"$native/tools/shprender" -q --frames 140 --video "$work/n/demo.webp" --gif "$work/n/demo.gif" "$demo" > /dev/null
$wine "$win/tools/shprender.exe" -q --frames 140 --video "$work/w/demo.webp" --gif "$work/w/demo.gif" "$demo" > /dev/null
same_file "shprender --video .webp" "$work/n/demo.webp" "$work/w/demo.webp"
same_file "shprender --gif" "$work/n/demo.gif" "$work/w/demo.gif"
"$native/tools/shpexport" -q "$demo" "$work/n/demo.glb" 2> /dev/null
$wine "$win/tools/shpexport.exe" -q "$demo" "$work/w/demo.glb" 2> /dev/null
same_file "shpexport .glb" "$work/n/demo.glb" "$work/w/demo.glb"
"$native/tools/shpimport" -q "$work/n/demo.glb" "$work/n/imported" > /dev/null 2>&1
$wine "$win/tools/shpimport.exe" -q "$work/n/demo.glb" "$work/w/imported" > /dev/null 2>&1
if [ -s "$work/n/imported/SCENE.SHP" ] && diff -r "$work/n/imported" "$work/w/imported" > /dev/null; then
    pass "shpimport of the .glb ($(ls "$work/n/imported" | wc -l) entries)"
else
    fail "shpimport of the .glb"; diff -rq "$work/n/imported" "$work/w/imported" | head -5
fi
# A model that is not a scene set: the whole import, with the mesh
# simplified (libmeshoptimizer).
mkdir -p "$work/obj"
"$native/tools/shpexport" -q "$demo" "$work/obj/demo.obj" 2> /dev/null
"$native/tools/shpimport" -q --faces 60 "$work/obj/demo.obj" "$work/n/from-obj" > /dev/null 2>&1
$wine "$win/tools/shpimport.exe" -q --faces 60 "$work/obj/demo.obj" "$work/w/from-obj" > /dev/null 2>&1
if [ -s "$work/n/from-obj/SCENE.SHP" ] && diff -r "$work/n/from-obj" "$work/w/from-obj" > /dev/null; then
    pass "shpimport --faces 60 of an OBJ ($(wc -c < "$work/n/from-obj/SCENE.SHP") bytes of SCENE.SHP)"
else
    fail "shpimport --faces 60 of an OBJ"; diff -rq "$work/n/from-obj" "$work/w/from-obj" | head -5
fi
leftover=$( (ls -A "$work/w" | grep -v '^demo\.\(webp\|gif\|glb\)$\|^imported$\|^from-obj$'; ls -A "$demo" | grep '^\.') )
[ -z "$leftover" ] && pass "no scratch files left by the Windows tools" || fail "left behind: $leftover"

# Without ffmpeg, MP4 says what to install on Windows.
$wine "$win/tools/shprender.exe" --video "$work/w/x.mp4" "$demo" > /dev/null 2> "$work/w.err"
rc=$?
if [ "$rc" = 1 ] && grep -q 'Windows: install ffmpeg' "$work/w.err" && [ ! -e "$work/w/x.mp4" ]; then
    pass "shprender.exe --video .mp4 without ffmpeg says what to get"
else
    fail "shprender.exe --video .mp4 without ffmpeg: exit code $rc: $(cat "$work/w.err")"
fi

# Names that are not ASCII: a scene folder and an output folder.
cp -r "$demo" "$work/Szene-ä"
"$native/tools/shprender" -q --frames 2 --out "$work/n/Bilder-ö" "$work/Szene-ä" > /dev/null
$wine "$win/tools/shprender.exe" -q --frames 2 --out "$work/w/Bilder-ö" "$work/Szene-ä" > /dev/null
same_file "shprender in Szene-ä into Bilder-ö" "$work/n/Bilder-ö/frame-00001.png" "$work/w/Bilder-ö/frame-00001.png"
rm -rf "$work/n/Bilder-ö" "$work/w/Bilder-ö"

# The viewer in a window.  start VIEWER DIR ARGS...: standard input a FIFO
# held open on fd 3; its exit code into $work/rc.
start() {
    viewer=$1 dir=$2
    shift 2
    rm -f "$work/in" "$work/rc" "$work/out" "$work/err"
    mkfifo "$work/in"
    (cd "$dir" && timeout 300 $viewer "$@" < "$work/in" > "$work/out" 2> "$work/err"; echo $? > "$work/rc") &
    exec 3> "$work/in"
}
window() { WID=$(xdotool search --name '^shpview' 2>/dev/null | head -1); [ -n "$WID" ]; }
ended() { [ -e "$work/rc" ]; }
said() { grep -q "$1" "$work/out" "$work/err" 2>/dev/null; }
gone() { ! window; }

# shot VIEWER NAME: the viewer with --watch on a copy of the demo, paused at
# frame 0, F12; the screenshot as $work/NAME.png.  Then a save of the
# scene file is followed, and Escape quits.
shot() {
    rm -rf "$work/scene"
    cp -r "$demo" "$work/scene"
    start "$1" "$work/scene" --watch
    within 60 window || { fail "$2: no window"; cat "$work/err"; exec 3>&-; return; }
    within 30 said "loaded" || true
    xdotool key --window "$WID" space Home F12 2>/dev/null
    if within 30 said "screenshot saved as"; then
        cp "$work/scene"/shpview-0000.png "$work/$2.png" 2>/dev/null
    fi
    printf '// saved again\r\n' >> "$work/scene/SCENE.SHP"
    within 30 said "reloaded:" && pass "$2 --watch follows a save" || fail "$2 --watch did not follow a save"
    xdotool key --window "$WID" Escape 2>/dev/null
    within 30 ended || { fail "$2: Escape did not end it"; kill "$(pgrep -f -n "$1")" 2>/dev/null; }
    exec 3>&-
    within 30 gone || true
}
shot "$native/driver/shpview" native
shot "$wine $win/driver/shpview.exe" windows
if [ -s "$work/native.png" ] && cmp -s "$work/native.png" "$work/windows.png"; then
    pass "shpview.exe's F12 screenshot of frame 0 ($(wc -c < "$work/native.png") bytes)"
else
    fail "shpview.exe's F12 screenshot of frame 0"
fi

start "$wine $win/driver/shpview.exe" "$demo"
if within 60 window; then
    import -window root "$win/shpview-wine.png" 2>/dev/null
    xdotool key --window "$WID" q 2>/dev/null
    within 30 sh -c "xdotool getwindowname $WID | grep -q 'Enter or close'" || fail "the title does not say Enter quits"
    xdotool key --window "$WID" Return 2>/dev/null
    within 30 ended
    printf 'q\n' | SDL_VIDEODRIVER=dummy "$native/driver/shpview" "$demo" > "$work/counts" 2>/dev/null
    if [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] && cmp -s "$work/out" "$work/counts"; then
        pass "shpview.exe: a key, then Enter in the window: the counts $(tr '\n' ' ' < "$work/out")"
    else
        fail "shpview.exe: a key then Enter: exit code $(cat "$work/rc" 2>/dev/null), out $(cat "$work/out")"
    fi
else
    fail "shpview.exe: no window"
fi
exec 3>&-

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
