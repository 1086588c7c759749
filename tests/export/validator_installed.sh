#!/bin/sh
# Passes when the glTF validator pinned in DIR/package-lock.json is
# installed in DIR/node_modules.  The tests do not install it themselves:
# `make export-node-modules` does (make test runs it first).
set -eu
dir=$1
if ! command -v node >/dev/null 2>&1; then
    echo "validator_installed.sh: node is missing: scripts/deps.sh test installs it" >&2
    exit 1
fi
want=$(node -e 'const l=require(process.argv[1]);console.log(l.packages["node_modules/gltf-validator"].version)' \
    "$dir/package-lock.json")
have=$(node -e 'try{console.log(require(process.argv[1]).version)}catch(e){console.log("none")}' \
    "$dir/node_modules/gltf-validator/package.json")
[ "$have" = "$want" ] && exit 0
echo "the glTF validator $want is not installed in $dir/node_modules (found: $have):" \
     "run 'make export-node-modules' (make test does it first)" >&2
exit 1
