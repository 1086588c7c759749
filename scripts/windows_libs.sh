#!/bin/sh
# Cross-builds, for 64-bit Windows with MinGW-w64, the libraries that Debian
# ships for Linux only (libpng, libwebp, giflib, libmeshoptimizer), from
# Debian's own source packages (scripts/debian_source.sh), as static
# libraries into PREFIX, and copies there the header-only libraries of the
# build machine's -dev packages (tinygltf, nlohmann-json, stb,
# tinyobjloader).  zlib is Debian's
# libz-mingw-w64-dev.  A library built once is kept (PREFIX/.built-NAME).
#   scripts/windows_libs.sh WORKDIR PREFIX [JOBS]
set -eu
[ $# -ge 2 ] || { echo "usage: $0 WORKDIR PREFIX [JOBS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$(mkdir -p "$2" && cd "$2" && pwd)
jobs=${3:-4}
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
toolchain="-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=$cc \
-DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32;$prefix \
-DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$prefix"

# timed NAME COMMAND...: runs the command, says how long it took.
timed() {
    name=$1; shift
    start=$(date +%s)
    "$@"
    echo "windows_libs.sh: $name built in $(($(date +%s) - start)) s"
    touch "$prefix/.built-$name"
}

# The header-only libraries: their implementations are compiled into the
# programs with MinGW.
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
for h in /usr/include/tiny_gltf.h /usr/include/tiny_obj_loader.h /usr/include/stb /usr/include/nlohmann; do
    [ -e "$h" ] || { echo "windows_libs.sh: $h is missing (scripts/deps.sh windows installs it)" >&2; exit 1; }
    rm -rf "$prefix/include/$(basename "$h")"
    cp -R "$h" "$prefix/include/"
done

need=""
for lib in libpng libwebp giflib meshoptimizer headers googletest; do [ -f "$prefix/.built-$lib" ] || need="$need $lib"; done
[ -n "$need" ] || exit 0
[ -d /usr/src/googletest ] || { echo "windows_libs.sh: /usr/src/googletest is missing (package googletest)" >&2; exit 1; }
src=$(dirname "$("$here/debian_source.sh" "$work" giflib | tail -n 1)")
"$here/debian_source.sh" "$work" libpng1.6 libwebp meshoptimizer >/dev/null

build_libpng() {
    rm -rf "$work/build/libpng"
    cmake -S "$src/libpng1.6" -B "$work/build/libpng" -G Ninja --no-warn-unused-cli $toolchain -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
    cmake --build "$work/build/libpng" -j "$jobs" >/dev/null
    cmake --install "$work/build/libpng" >/dev/null
}

build_libwebp() {
    rm -rf "$work/build/libwebp"
    cmake -S "$src/libwebp" -B "$work/build/libwebp" -G Ninja --no-warn-unused-cli $toolchain -DBUILD_SHARED_LIBS=OFF \
        -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
        -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON >/dev/null
    cmake --build "$work/build/libwebp" -j "$jobs" >/dev/null
    cmake --install "$work/build/libwebp" >/dev/null
}

build_meshoptimizer() {
    rm -rf "$work/build/meshoptimizer"
    cmake -S "$src/meshoptimizer" -B "$work/build/meshoptimizer" -G Ninja --no-warn-unused-cli $toolchain \
        -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix -DMESHOPT_BUILD_SHARED_LIBS=OFF >/dev/null
    cmake --build "$work/build/meshoptimizer" -j "$jobs" >/dev/null
    cmake --install "$work/build/meshoptimizer" >/dev/null
}

# giflib has a plain Makefile for Unix: its library sources compiled here.
build_giflib() {
    out=$work/build/giflib
    rm -rf "$out"
    mkdir -p "$out"
    for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
        $cc -O2 -Wall -c "$src/giflib/$c.c" -o "$out/$c.o" &
    done
    wait
    $ar rcs "$prefix/lib/libgif.a" "$out"/*.o
    cp "$src/giflib/gif_lib.h" "$prefix/include/"
}

# GoogleTest from the sources Debian's googletest package installs.
build_googletest() {
    rm -rf "$work/build/googletest"
    cmake -S /usr/src/googletest -B "$work/build/googletest" -G Ninja --no-warn-unused-cli $toolchain \
        -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$work/build/googletest" -j "$jobs" >/dev/null
    cmake --install "$work/build/googletest" >/dev/null
}

# What Debian's libstb, libtinygltf and libtinyobjloader hold, compiled with
# MinGW, and the CMake and pkg-config files that find them as on Linux.
build_headers() {
    out=$work/build/headers
    cxx=x86_64-w64-mingw32-g++-posix
    rm -rf "$out"
    mkdir -p "$out" "$prefix/lib/cmake/TinyGLTF" "$prefix/lib/cmake/tinyobjloader"
    printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' > "$out/stb_image.c"
    printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' > "$out/stb_image_write.c"
    printf '#define STB_IMAGE_RESIZE_IMPLEMENTATION\n#include <stb_image_resize.h>\n' > "$out/stb_image_resize.c"
    printf '#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n' > "$out/tiny_gltf.cpp"
    printf '#define TINYOBJLOADER_IMPLEMENTATION\n#include <tiny_obj_loader.h>\n' > "$out/tiny_obj_loader.cpp"
    for c in stb_image stb_image_write stb_image_resize; do
        $cc -O2 -I"$prefix/include/stb" -c "$out/$c.c" -o "$out/$c.o" &
    done
    $cxx -O2 -std=c++17 -I"$prefix/include" -I"$prefix/include/stb" -c "$out/tiny_gltf.cpp" -o "$out/tiny_gltf.o" &
    $cxx -O2 -std=c++17 -I"$prefix/include" -c "$out/tiny_obj_loader.cpp" -o "$out/tiny_obj_loader.o" &
    wait
    $ar rcs "$prefix/lib/libstb.a" "$out"/stb_*.o
    $ar rcs "$prefix/lib/libtinygltf.a" "$out/tiny_gltf.o"
    $ar rcs "$prefix/lib/libtinyobjloader.a" "$out/tiny_obj_loader.o"
    cat > "$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: single-file image libraries (MinGW build)
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
PC
    cat > "$prefix/lib/cmake/TinyGLTF/TinyGLTFConfig.cmake" <<CM
if(TARGET TinyGLTF::TinyGLTF)
  return()
endif()
add_library(TinyGLTF::TinyGLTF STATIC IMPORTED)
set_target_properties(TinyGLTF::TinyGLTF PROPERTIES IMPORTED_LOCATION "$prefix/lib/libtinygltf.a"
  INTERFACE_INCLUDE_DIRECTORIES "$prefix/include" INTERFACE_LINK_LIBRARIES "$prefix/lib/libstb.a")
CM
    cat > "$prefix/lib/cmake/tinyobjloader/tinyobjloaderConfig.cmake" <<CM
if(TARGET tinyobjloader::tinyobjloader)
  return()
endif()
add_library(tinyobjloader::tinyobjloader STATIC IMPORTED)
set_target_properties(tinyobjloader::tinyobjloader PROPERTIES IMPORTED_LOCATION "$prefix/lib/libtinyobjloader.a"
  INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
CM
}

for lib in $need; do timed "$lib" "build_$lib"; done
