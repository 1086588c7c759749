#!/bin/sh
# Exports one scene as .glb, .gltf and .obj and has real clients read them:
# the Khronos glTF validator must find no error and no warning, and
# `assimp info` must see in each file what the file says it holds (nodes,
# meshes, faces, materials and embedded textures of the glTF files; for the
# OBJ, the triangles the glTF nodes show, one material per picture and a
# mask beside each picture that has texels to cut out) and write the .glb
# out again.
# usage: check_clients.sh SHPEXPORT VALIDATOR_DIR SCENE_DIR [OPTION...]
set -eu
exe=$1 validator=$2 scene=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for form in glb gltf obj; do
    if ! "$exe" "$@" "$scene" "$out/scene.$form" 2>"$out/log.$form"; then
        cat "$out/log.$form"
        exit 1
    fi
done
GLTF_VALIDATOR_DIR=$validator node "$here/validate.js" "$out/scene.glb" "$out/scene.gltf" >"$out/report" || {
    cat "$out/report"
    exit 1
}
cat "$out/report"

# One number of a COUNTS line, of assimp's report.
count() { grep "^COUNTS $out/$1 " "$out/report" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
assimp_count() { sed -n "s|^$2: *\([0-9]*\)\$|\1|p" "$out/assimp.$1" | head -1; }
fail=0
expect() {  # file, what, got, wanted
    if [ "$3" != "$4" ]; then
        echo "$1: assimp counts $2 $3, expected $4"
        fail=1
    else
        echo "$1: assimp counts $2 $3"
    fi
}
for form in glb gltf obj; do
    assimp info "$out/scene.$form" >"$out/assimp.$form" 2>&1 || { cat "$out/assimp.$form"; exit 1; }
done
# assimp writes the file out again (it cannot when an animation and a node
# have one name).
assimp export "$out/scene.glb" "$out/again.gltf" -fgltf2 >"$out/assimp.export" 2>&1 || {
    cat "$out/assimp.export"
    echo "scene.glb: assimp cannot write it out again"
    fail=1
}
for form in glb gltf; do
    expect "scene.$form" Nodes "$(assimp_count $form Nodes)" "$(count scene.$form nodes)"
    expect "scene.$form" Meshes "$(assimp_count $form Meshes)" "$(count scene.$form meshes)"
    expect "scene.$form" Faces "$(assimp_count $form Faces)" "$(count scene.$form faces)"
    expect "scene.$form" Materials "$(assimp_count $form Materials)" "$(count scene.$form materials)"
    expect "scene.$form" "embedded textures" "$(assimp_count $form 'Textures (embed.)')" \
        "$(count scene.$form textures)"
done
# One material per picture: the masks beside them are no materials.
pictures=$(grep -c '^map_Kd ' "$out/scene.mtl" || true)
masks=$(grep -c '^map_d ' "$out/scene.mtl" || true)
files=$(ls "$out" | grep -c '^scene-.*\.png$' || true)
if [ "$files" != "$((pictures + masks))" ]; then
    echo "scene.obj: $files PNG files beside it, expected $pictures textures and $masks masks"
    fail=1
fi
expect scene.obj Faces "$(assimp_count obj Faces)" "$(count scene.glb drawn)"
expect scene.obj Materials "$(assimp_count obj Materials)" "$pictures"
exit $fail
