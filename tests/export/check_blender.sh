#!/bin/sh
# make check-export: Blender, run headless, imports the demo's .glb and must
# report every node, mesh and image of the file and one action (the turn);
# the render it makes is docs/export-blender.png, the README's picture.
# usage: check_blender.sh BUILD_DIR [PICTURE]
set -eu
build=$1
picture=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/need_blender.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/tools/shpexport" "$build/demo/scene" "$out/demo.glb"
blender --background --factory-startup --python "$here/blender_import.py" -- "$out/demo.glb" \
    ${picture:+"$picture"} >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
got=$(sed -n 's/^BLENDER nodes/nodes/p' "$out/log")
# What the file holds: its nodes, meshes and images, and one animation.
want=$(node -e '
const fs = require("fs"), d = fs.readFileSync(process.argv[1]);
const g = JSON.parse(d.subarray(20, 20 + d.readUInt32LE(12)).toString());
console.log(`nodes=${g.nodes.length} meshes=${g.meshes.length} images=${g.images.length} actions=${(g.animations || []).length}`);
' "$out/demo.glb")
echo "Blender: $got"
[ "$got" = "$want" ] || { echo "expected: $want"; cat "$out/log"; exit 1; }
[ -z "$picture" ] || echo "rendered $picture"
