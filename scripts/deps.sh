#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the line to run and fails.
PACKAGES="cmake ninja-build g++ make pkg-config libsdl2-dev libpng-dev libgif-dev \
libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth man-db \
dpkg-dev file xdotool x11-utils imagemagick libx11-dev libtinygltf-dev assimp-utils lintian"
missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# node and npm run the glTF validator; any installation of them will do.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing="$missing nodejs npm"
fi
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q &&
        apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
    exit $?
fi
echo "missing packages:$missing" >&2
echo "run: sudo apt-get install -y$missing" >&2
exit 1
