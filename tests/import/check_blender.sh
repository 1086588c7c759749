#!/bin/sh
# make check-import: Blender, run headless, imports the demo's .glb and
# exports it again with its custom properties; shpimport must bring back the
# demo's scene set, with the demo's frames byte for byte; with one tree
# moved in Blender, SCENE.SHP has its point moved.  Then models made in
# Blender, each compared with what it must show: a textured cube with two
# children, in the demo's palette, one object whose frame shows the
# texture's colours; a house whose roof is parented to its walls, drawn as
# the same house with the roof's parent link cleared, the roof over the
# walls, and as its OBJ export (Kd, map_Kd without Kd, a picture with a
# blank in its name) in the same colours; the house's walls without
# texture coordinates, in the picture's mean colour and named in the
# summary; a million-triangle sphere, simplified, without pinholes.
# usage: check_blender.sh BUILD_DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/need_blender.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
demo=$build/demo/scene
blend() {
    blender --background --factory-startup --python "$here/blender_models.py" -- "$@" >"$out/blender.log" 2>&1 ||
        { cat "$out/blender.log"; exit 1; }
}

# The demo, through Blender and back.
"$build/tools/shpexport" "$demo" "$out/demo.glb" 2>/dev/null
blend reexport "$out/demo.glb" "$out/again.glb"
"$build/tools/shpimport" "$out/again.glb" "$out/back" 2>"$out/import.log" || { cat "$out/import.log"; exit 1; }
grep -q "the scene set shpexport wrote it from" "$out/import.log" || { cat "$out/import.log"; exit 1; }
for dir in "$demo" "$out/back"; do
    "$build/tools/shprender" --raw --out "$out/frames$(basename "$dir")" --frames 3 "$dir" >/dev/null
    "$build/tools/shprender" --raw --out "$out/frames$(basename "$dir")" --start 300 "$dir" >/dev/null
done
for f in "$out/framesscene"/*.raw; do
    cmp "$f" "$out/framesback/$(basename "$f")" || { echo "demo through Blender: $(basename "$f") differs"; exit 1; }
done
echo "demo through Blender and back: the same frames"

# One tree moved in Blender: the move lands in the point SCENE.SHP hangs it on.
blend move "$out/demo.glb" "$out/moved.glb" SCENE.15 5
"$build/tools/shpimport" "$out/moved.glb" "$out/moved" 2>"$out/import.log" || { cat "$out/import.log"; exit 1; }
grep -q "moved: SCENE.SHP: 1 point" "$out/import.log" || { cat "$out/import.log"; exit 1; }
diff "$demo/SCENE.SHP" "$out/moved/SCENE.SHP" | grep -q '^> *point 4 (-21, 16, -23)' ||
    { diff "$demo/SCENE.SHP" "$out/moved/SCENE.SHP"; echo "the tree's point did not move as in Blender"; exit 1; }
echo "a tree moved in Blender: SCENE.SHP has it where it went"

# A textured cube from Blender, in the demo's colours.
blend cube "$out/cube.glb"
"$build/tools/shpimport" --palette "$demo/GRAPHICS/HOUSE.PCX" "$out/cube.glb" "$out/cube" 2>"$out/import.log" ||
    { cat "$out/import.log"; exit 1; }
cat "$out/import.log"
"$build/tools/shpcheck" "$out/cube" >"$out/check.log" || { cat "$out/check.log"; exit 1; }
shp=$(ls "$out/cube" | grep -c '\.SHP$')
[ "$shp" -eq 1 ] || { echo "expected the cube and its children in 1 scene file, got $shp:"; ls "$out/cube"; exit 1; }
"$build/tools/shprender" --raw --out "$out/cubeframes" --start 20 "$out/cube" >/dev/null
# The entries the texture's four colours became, and how many of the frame's
# pixels show each.
colours=$(od -An -v -tu1 -w1 "$out/cubeframes/frame-00020.raw" | sort -n | uniq -c | awk '$2 != 0 && $1 > 200' | wc -l)
[ "$colours" -ge 2 ] || { echo "the cube shows $colours of the texture's colours"; exit 1; }
echo "textured cube from Blender: 1 scene file, $colours colours on screen, shpcheck clean"

# The frames of a scene at every 45th turn, for frame_check.py.
frames() {
    "$build/tools/shprender" --raw --out "$2" --start 0 "$1" >/dev/null
    for k in 45 90 135 180 225 270 315; do "$build/tools/shprender" --raw --out "$2" --start $k "$1" >/dev/null; done
}
look() { "$here/frame_check.py" "$@" || exit 1; }
bring() {
    "$build/tools/shpimport" "$@" 2>"$out/import.log" || { cat "$out/import.log"; exit 1; }
    "$build/tools/shpcheck" "$2" >"$out/check.log" || { cat "$out/check.log"; exit 1; }
}

mkdir "$out/house"
blend house "$out/house"
for model in parented.glb applied.glb house.obj nouv.glb; do
    bring "$out/house/$model" "$out/$model.scene"
    [ "$model" = nouv.glb ] && { grep -q "without texture coordinates: in the texture's mean colour" "$out/import.log" ||
        { cat "$out/import.log"; exit 1; }; }
    frames "$out/$model.scene" "$out/$model.frames"
done
look same "$out/parented.glb.frames" "$out/applied.glb.frames"
look pinholes "$out/parented.glb.frames"
# The roof's blue (0.1, 0.1, 0.6 linear) is on top.
look top-colour "$out/parented.glb.frames" 22 22 50
echo "the OBJ against the glTF: $(look oklab "$out/parented.glb.frames" "$out/house.obj.frames")"
look same "$out/parented.glb.frames" "$out/house.obj.frames"
echo "the walls without texture coordinates: $(look oklab "$out/parented.glb.frames" "$out/nouv.glb.frames")"
echo "house from Blender: parented as applied, the roof on top, the OBJ in the glTF's colours"

blend sphere "$out/sphere.glb"
bring "$out/sphere.glb" "$out/sphere"
grep "simplified to" "$out/import.log" || { cat "$out/import.log"; exit 1; }
"$build/tools/shprender" --raw --out "$out/sphere.frames" --start 0 "$out/sphere" >/dev/null
for k in $(seq 10 10 350); do "$build/tools/shprender" --raw --out "$out/sphere.frames" --start $k "$out/sphere" >/dev/null; done
look pinholes "$out/sphere.frames"
echo "a million-triangle sphere from Blender: simplified, no pinholes"
