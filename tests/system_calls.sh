#!/bin/sh
# Only platform/ and the device backends (display/screen_*.cpp) call the
# operating system directly; every other folder of the program goes through
# them.  Libraries (SDL, libpng, giflib, Emscripten's <emscripten/...> for
# the page's entry points in web/) and the C++ standard library are not the
# operating system.  The test programs (tests/, fuzz/, bench/) may call it
# to set up what they test.  Usage: system_calls.sh SOURCE_DIR
cd "${1:?source directory}" || exit 2
found=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|termios|poll|signal|dlfcn|pthread|sys/[a-z_]+)\.h>' \
            --include='*.cpp' --include='*.h' \
            textdoc scene render image display draw2d check driver tools demo packaging web |
        grep -v '^display/screen_[a-z_]*\.cpp$')
if [ -n "$found" ]; then
    echo "system headers outside platform/ and the display backends:"
    echo "$found"
    exit 1
fi
# The tools read and write files through platform/ (files.h, staged_file.h,
# staged_folder.h), which knows each system's names, separators and
# renames: no C library file calls or std::filesystem of their own.
found=$(grep -rlE '#[[:space:]]*include[[:space:]]*<(filesystem|fstream)>|std::(fopen|rename|remove)\(|[^_a-z]fopen\(' \
            --include='*.cpp' --include='*.h' tools)
if [ -n "$found" ]; then
    echo "file calls of their own in the tools (use platform/):"
    echo "$found"
    exit 1
fi
echo "only platform/ and the display backends call the system"
