#!/bin/sh
# The folders of the program include only their own headers and those of
# the folders below them, in this order (docs/architecture.md):
#   platform textdoc image scene display render draw2d check driver
# with tools/, demo/ and web/ above them all; and no file includes, through
# any chain of the project's headers, a file that includes it back.
# Usage: layering.sh SOURCE_DIR
cd "${1:?source directory}" || exit 2
order="platform textdoc image scene display render draw2d check driver"
folders="$order tools demo web"

rank() {
    i=0
    for f in $order; do
        [ "$f" = "$1" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo 99
}

# "file included" pairs for every #include "folder/..." of the program.
edges=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/[^"]+"' \
            --include='*.cpp' --include='*.h' $folders |
        sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/ /; s/"$//')

status=0
upward=$(echo "$edges" | while read -r file included; do
    [ -n "$file" ] || continue
    own=$(rank "${file%%/*}")
    other=$(rank "${included%%/*}")
    [ "$other" -le "$own" ] || echo "$file includes $included"
done)
if [ -n "$upward" ]; then
    echo "includes of a higher folder:"
    echo "$upward"
    status=1
fi

if ! loops=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "files that include themselves back:"
    echo "$loops"
    status=1
fi
[ $status -eq 0 ] && echo "every folder includes only itself and lower ones; no include loops"
exit $status
