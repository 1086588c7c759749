#!/bin/sh
# Fetches and unpacks Debian source packages for the cross builds (MinGW,
# Emscripten) of libraries that Debian ships for Linux only.
#   scripts/debian_source.sh DIR PACKAGE...
# Each PACKAGE's source ends up unpacked in DIR/src/PACKAGE (the path is
# printed, one line per package).  apt runs with a configuration of its own
# under DIR/apt: deb-src entries made from the system's own deb entries, its
# own lists and cache, so the system's apt setup is never changed and no root
# is needed.  A package fetched once is reused.  Needs apt-get and dpkg-source
# (dpkg-dev).
set -eu
[ $# -ge 2 ] || { echo "usage: $0 DIR PACKAGE..." >&2; exit 2; }
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift
command -v dpkg-source >/dev/null 2>&1 || {
    echo "debian_source.sh: dpkg-source is missing (package dpkg-dev)" >&2; exit 1; }

apt_dir=$dir/apt
src_dir=$dir/src
mkdir -p "$src_dir"

apt_get() {
    apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State="$apt_dir/state" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 \
        -o APT::Sandbox::User="$(id -un)" "$@"
}

# The system's deb entries, as deb-src entries of our own.
if [ ! -f "$apt_dir/updated" ]; then
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
    : > "$apt_dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt_dir/sources.list"
    fi
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt_dir/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    apt_get update >&2
    touch "$apt_dir/updated"
fi

for pkg in "$@"; do
    if [ ! -f "$src_dir/$pkg/.unpacked" ]; then
        work=$src_dir/.$pkg.fetch
        rm -rf "$work" "$src_dir/$pkg"
        mkdir -p "$work"
        (cd "$work" && apt_get source --download-only "$pkg" >&2)
        dsc=$(ls "$work"/*.dsc | head -n 1)
        dpkg-source --no-check -x "$dsc" "$src_dir/$pkg" >&2
        rm -rf "$work"
        touch "$src_dir/$pkg/.unpacked"
    fi
    echo "$src_dir/$pkg"
done
