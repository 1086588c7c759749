# Sourced by the heavy Blender checks: installs Blender and the numpy its
# glTF add-on needs when they are missing (as root), or says what to run.
"$here/../../scripts/deps.sh" blender || exit 1
