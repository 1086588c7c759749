// make_demo DIR — writes the demo scene (scene files and PCX pictures) into DIR.
#include <cstdio>
#include <exception>

#include "demo/demo_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo DIR\n");
        return 2;
    }
    try {
        demo::WriteScene(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
