// shpgen — writes a large scene directory for measurements:
//   shpgen DIR [QUADS [PARTICLES]]     (default 10000 quads, 50000 particles)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/scene_gen.h"

namespace {

// Accepts a whole decimal number from 0 to 10000000 and leaves out alone otherwise. Empty text and
// trailing characters as in "12x" fail; a number too big for long comes back as LONG_MAX and fails
// the upper limit.
bool ReadCount(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 10000000) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    scenegen::LargeScene scene;
    // Counts not given keep LargeScene's defaults.
    if (argc < 2 || argc > 4 || (argc > 2 && !ReadCount(argv[2], scene.Quads)) ||
        (argc > 3 && !ReadCount(argv[3], scene.Particles))) {
        std::fprintf(stderr, "usage: shpgen DIR [QUADS [PARTICLES]]  (counts 0 to 10000000)\n");
        return 2;
    }
    std::string why;
    if (!scenegen::WriteLargeScene(argv[1], scene, &why)) {
        std::fprintf(stderr, "shpgen: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
