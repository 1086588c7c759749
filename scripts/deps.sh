#!/bin/sh
# Installs the Debian packages a make target needs, when any is missing, and
# says which before it installs.  As root it runs apt-get itself; otherwise
# it prints the line to run (with sudo where there is sudo, else as root
# through su) and fails.
#   scripts/deps.sh              building and running the programs
#                                (make build, run, install)
#   scripts/deps.sh GROUP...     that, and the packages of each GROUP:
#     deb    making the Debian package (make deb)
#     test   the test tools (make test, asan-test, fuzz, bench)
#     arm    the cross build for 64-bit ARM through multiarch and qemu-user
#            (make aarch64, test-aarch64, test-ports; x86-64 only)
#     web    the browser build and its tests in chromium and firefox-esr
#            (make web, web-test)
#     windows the cross build for 64-bit Windows with MinGW-w64, and wine
#            to test it (make windows, test-windows)
#     docs   the picture of docs/architecture.md (make architecture-picture)
#     fresh  a Debian 12 system of its own to try the project on
#            (make check-fresh)
#     blender  Blender and its glTF add-on's numpy (make check-export,
#            check-import)
#     readers  f3d under Xvfb and chromium, which render the export
#            (make check-readers)

BUILD_PACKAGES="cmake ninja-build g++ make pkg-config libsdl2-dev libx11-dev libpng-dev libgif-dev \
libtinygltf-dev nlohmann-json3-dev libstb-dev libtinyobjloader-dev libwebp-dev libmeshoptimizer-dev"
DEB_PACKAGES="dpkg-dev file"
TEST_PACKAGES="$DEB_PACKAGES libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev \
xvfb xauth xdotool x11-utils imagemagick netpbm man-db assimp-utils lintian ffmpeg"
ARM_PACKAGES="g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libpng-dev:arm64 libgif-dev:arm64 \
libgtest-dev:arm64 libgmock-dev:arm64 libtinygltf-dev:arm64 libsdl2-dev:arm64 libx11-dev:arm64 \
libstb-dev:arm64 libtinyobjloader-dev:arm64 libwebp-dev:arm64 libmeshoptimizer-dev:arm64"
WEB_PACKAGES="emscripten chromium firefox-esr python3 dpkg-dev"
# Header-only libraries and GoogleTest's sources are compiled with MinGW;
# libpng, libwebp, giflib and libmeshoptimizer come as Debian source
# packages (dpkg-dev).
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine64 dpkg-dev \
nlohmann-json3-dev libtinygltf-dev libstb-dev libtinyobjloader-dev googletest zip man-db bsdextrautils \
xvfb xauth xdotool imagemagick"
DOCS_PACKAGES="graphviz"
FRESH_PACKAGES="debootstrap util-linux"
BLENDER_PACKAGES="blender python3-numpy"
READERS_PACKAGES="f3d xvfb xauth chromium"

# missing_of PACKAGES...: those not installed.
missing_of() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
    done
}

missing=""
add_arm=""
# note WHAT LIST: LIST (already cut to the missing ones) is needed for WHAT.
note() {
    [ -n "$2" ] || return 0
    echo "deps.sh: $1 needs:$2"
    missing="$missing$2"
}
note "building and running" "$(missing_of $BUILD_PACKAGES)"
for group in "$@"; do
    case $group in
    deb)  note "the Debian package" "$(missing_of $DEB_PACKAGES)" ;;
    test)
        more=$(missing_of $TEST_PACKAGES)
        # node and npm run the glTF validator; any installation of them will do.
        if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
            more="$more nodejs npm"
        fi
        note "testing" "$more" ;;
    arm)
        if [ "$(uname -m)" != x86_64 ]; then
            echo "deps.sh: the ARM cross build runs on x86-64 only" >&2; exit 1
        fi
        note "the ARM cross build" "$(missing_of $ARM_PACKAGES)"
        if ! dpkg --print-foreign-architectures | grep -qx arm64; then
            add_arm="dpkg --add-architecture arm64"
        fi ;;
    web)
        more=$(missing_of $WEB_PACKAGES)
        # npm where no npm is on PATH (a non-Debian node brings its own).
        command -v npm >/dev/null 2>&1 || more="$more npm"
        note "the browser build" "$more" ;;
    windows) note "the Windows cross build" "$(missing_of $WINDOWS_PACKAGES)" ;;
    docs) note "the architecture picture" "$(missing_of $DOCS_PACKAGES)" ;;
    fresh) note "the fresh Debian 12 system" "$(missing_of $FRESH_PACKAGES)" ;;
    blender) note "the Blender checks" "$(missing_of $BLENDER_PACKAGES)" ;;
    readers) note "the readers check" "$(missing_of $READERS_PACKAGES)" ;;
    *) echo "deps.sh: unknown group '$group' (deb, test, arm, web, windows, docs, fresh, blender, readers)" >&2; exit 2 ;;
    esac
done
[ -z "$missing" ] && exit 0
# Each package once, in the order first named.
missing=$(printf '%s\n' $missing | awk '!seen[$0]++' | tr '\n' ' ')
if [ "$(id -u)" = 0 ]; then
    echo "deps.sh: installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    if [ -n "$add_arm" ]; then $add_arm || exit 1; fi
    apt-get -o DPkg::Lock::Timeout=600 update -q &&
        apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
    exit $?
fi
install="apt-get install -y --no-install-recommends ${missing% }"
if command -v sudo >/dev/null 2>&1; then
    if [ -n "$add_arm" ]; then echo "run: sudo $add_arm && sudo apt-get update" >&2; fi
    echo "run: sudo $install" >&2
else
    # No sudo (a bare Debian has none): su asks for root's password.
    if [ -n "$add_arm" ]; then install="$add_arm && apt-get update && $install"; fi
    echo "run as root: su -c '$install'" >&2
fi
exit 1
