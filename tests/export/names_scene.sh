#!/bin/sh
# Writes a scene whose pictures and sub-object files are named as scene sets
# from other systems name them: in Latin-1, in code page 437, in broken
# UTF-8 and in UTF-8, the pictures taken from the render fixtures.
# usage: names_scene.sh RENDER_FIXTURES_DIR OUT_DIR
set -eu
src=$1 out=$2
rm -rf "$out"
mkdir -p "$out/GRAPHICS" "$out/TEX"
cp "$src/castle/GRAPHICS/HOUSE.PCX" "$out/GRAPHICS/"
# The bytes are written with printf's octal escapes: \311 is 0xC9 (Latin-1
# E acute), \202 0x82 (code page 437 e acute), \303( a UTF-8 lead byte
# without its continuation, \303\211 UTF-8 E acute, \342\202 a cut-short
# sequence.
name() { printf "$1"; }
cp "$src/castle/TEX/WALL.PCX" "$out/TEX/$(name 'CAF\311.PCX')"
cp "$src/castle/TEX/ROOF.PCX" "$out/TEX/$(name '\202T\202.PCX')"
cp "$src/castle/TEX/FLAG.PCX" "$out/TEX/$(name 'BAD\303(.PCX')"
cp "$src/faults/TEX/DOTS.PCX" "$out/TEX/$(name 'CAF\303\211.PCX')"
square='point 1 (-20,-20,0)\npoint 2 (20,-20,0)\npoint 3 (20,20,0)\npoint 4 (-20,20,0)\n'
{
    printf '#object\n'"$square"'point 5 (0,-30,0)\npoint 6 (0,30,0)\n'
    printf 'face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) "TEX\\CAF\311.PCX"\n'
    printf 'face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) "TEX\\\202T\202.PCX"\n'
    printf 'subobj 5 (0,0,0) "\311T\311.SHP"\n'
    printf 'subobj 6 (0,90,0) "\342\202.SHP"\n'
    printf '#end\n'
} >"$out/SCENE.SHP"
printf '#object\n'"$square"'face 1 (0,0) 2 (127,0) 3 (127,127) 4 (0,127) "TEX\\BAD\303(.PCX"\n#end\n' \
    >"$out/$(name '\311T\311.SHP')"
printf '#object\n'"$square"'face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) "TEX\\CAF\303\211.PCX"\n#end\n' \
    >"$out/$(name '\342\202.SHP')"
