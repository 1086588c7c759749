#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the line to run and fails.
# On x86-64 that includes the cross build for 64-bit ARM (make aarch64): the
# cross compiler, qemu-user and the arm64 libraries through multiarch.
PACKAGES="cmake ninja-build g++ make pkg-config libsdl2-dev libpng-dev libgif-dev \
libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth man-db \
dpkg-dev file xdotool x11-utils imagemagick netpbm libx11-dev libtinygltf-dev assimp-utils lintian"
ARM_PACKAGES=""
if [ "$(uname -m)" = x86_64 ]; then
    ARM_PACKAGES="g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libpng-dev:arm64 libgif-dev:arm64 \
libgtest-dev:arm64 libgmock-dev:arm64 libtinygltf-dev:arm64"
fi
# "deps.sh web" adds what the browser build and its tests need: Emscripten,
# chromium, and npm where no npm is on PATH (a non-Debian node brings its own).
if [ "$1" = web ]; then
    PACKAGES="$PACKAGES emscripten chromium python3"
    command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
fi
missing=""
for p in $PACKAGES $ARM_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# node and npm run the glTF validator; any installation of them will do.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing="$missing nodejs npm"
fi
[ -z "$missing" ] && exit 0
add_arm=""
if [ -n "$ARM_PACKAGES" ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    add_arm="dpkg --add-architecture arm64"
fi
if [ "$(id -u)" = 0 ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    if [ -n "$add_arm" ]; then $add_arm || exit 1; fi
    apt-get -o DPkg::Lock::Timeout=600 update -q &&
        apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
    exit $?
fi
echo "missing packages:$missing" >&2
if [ -n "$add_arm" ]; then echo "run: sudo $add_arm && sudo apt-get update" >&2; fi
echo "run: sudo apt-get install -y$missing" >&2
exit 1
