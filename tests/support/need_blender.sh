# Sourced by the heavy Blender checks: installs Blender and the numpy its
# glTF add-on needs when they are missing (as root), or says what to run.
for p in blender python3-numpy; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        if [ "$(id -u)" != 0 ]; then
            echo "$(basename "$0"): run: sudo apt-get install -y blender python3-numpy" >&2
            exit 1
        fi
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
            --no-install-recommends blender python3-numpy
    fi
done
