#!/bin/sh
# Installs the glTF validator pinned in package-lock.json into DIR (where
# the build copied package.json and package-lock.json) with npm ci, unless
# the pinned version is there already.
set -eu
dir=$1
if ! command -v npm >/dev/null 2>&1; then
    echo "install_validator.sh: npm is missing (scripts/deps.sh installs it)" >&2
    exit 1
fi
want=$(node -e 'const l=require(process.argv[1]);console.log(l.packages["node_modules/gltf-validator"].version)' \
    "$dir/package-lock.json")
have=$(node -e 'try{console.log(require(process.argv[1]).version)}catch(e){console.log("none")}' \
    "$dir/node_modules/gltf-validator/package.json")
[ "$have" = "$want" ] && exit 0
cd "$dir" && npm ci --no-audit --no-fund --loglevel=error
