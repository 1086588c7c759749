#!/bin/sh
# windows_zip.sh WINDOWS_BUILD ZIP
# The zip to hand out: the programs (stripped), the demo scene, the licence,
# README-Windows.txt and each program's manual page as text.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 WINDOWS_BUILD ZIP" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
name=$(basename "$zip" .zip)
stage=$build/zip/$name
rm -rf "$build/zip" "$zip"
mkdir -p "$stage/doc"
for prog in shpview shprender shpcheck shpdump pcxinfo shpexport shptex shpimport; do
    exe=$(find "$build/driver" "$build/tools" -name "$prog.exe" | head -n 1)
    [ -n "$exe" ] || { echo "windows_zip.sh: $prog.exe is not built" >&2; exit 1; }
    x86_64-w64-mingw32-strip -o "$stage/$prog.exe" "$exe"
    # The manual page, as text: Windows has no man.
    page=$(find "$here/driver" "$here/tools" -name "$prog.1" | head -n 1)
    if [ -n "$page" ] && command -v man >/dev/null 2>&1; then
        MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx | sed 's/$/\r/' > "$stage/doc/$prog.txt"
    fi
done
cp -r "$build/demo/scene" "$stage/demo"
sed 's/$/\r/' "$here/LICENSE" > "$stage/LICENSE.txt"
sed 's/$/\r/' "$here/packaging/windows/README-Windows.txt" > "$stage/README-Windows.txt"
(cd "$build/zip" && zip -qr -X "$zip" "$name")
echo "windows_zip.sh: $zip, $(wc -c < "$zip") bytes"
