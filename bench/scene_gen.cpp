/*
 * Computes a scene from two counts and writes it out as files for the scene loader. The pictures
 * and the scene text are each made whole in memory, then go through one writing helper, and the
 * first failure ends the run with its reason. One grid calculation fixes the rings and segments
 * that both the point numbers and the face lines depend on. The texture names in the face lines
 * must match the picture files written beside them.
 */
#include "bench/scene_gen.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "image/pcx_writer.h"
#include "platform/files.h"
#include "scene/loader.h"

namespace scenegen {
namespace {

constexpr int MaxPerCylinder = 25000;
constexpr int FirstParticleId = 1000000;
constexpr double Radius = 80.0;

struct Grid {
    int Rings, Segments;
};

// Rounds the side up, then takes as many rings as the quads need: 10 quads give 4 segments and (10
// + 3) / 4 = 3 rings, 12 places for 10 quads. No quads gives an empty grid, which also avoids
// dividing by zero.
Grid GridFor(int quads) {
    if (quads <= 0) return {0, 0};
    int s = int(std::ceil(std::sqrt(double(quads))));
    return {(quads + s - 1) / s, s};
}

std::vector<uint8_t> ScenePalette() {
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        pal[i * 3] = uint8_t(i);
        pal[i * 3 + 1] = uint8_t((i * 5) & 255);
        pal[i * 3 + 2] = uint8_t(255 - i);
    }
    return pal;
}

// Works for t from 0 to 3, where the highest colour is 16 + 120 + 31 = 167.
std::vector<uint8_t> TexturePicture(int t, const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> pixels(65536);
    for (int i = 0; i < 65536; ++i) {
        const int u = i & 255, v = i >> 8;
        pixels[size_t(i)] = uint8_t(((u >> 4) + (v >> 4)) % 5 == 0 ? 0 : 16 + 40 * t + ((u ^ v) & 31));
    }
    return image::EncodePcx(256, 256, pixels.data(), palette.data());
}

bool Put(const std::filesystem::path& path, const void* data, size_t size, std::string* why) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    // Stream errors stick, so this one test after close covers a failed open, a failed write and a
    // failed final flush.
    if (!out) {
        if (why) *why = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

std::string LargeSceneText(const LargeScene& scene) {
    const Grid g = GridFor(scene.Quads);
    std::string text = "// generated: " + std::to_string(scene.Quads) + " quads, " +
                       std::to_string(scene.Particles) + " particles\r\n#object\r\n";
    // An estimate that spares regrowing the string; the factors are widened first so that the
    // products are not computed in int.
    text.reserve(size_t(scene.Quads) * 100 + size_t(g.Rings + 1) * size_t(g.Segments + 1) * 40 + 4096);
    // Numbers start at 1 and run ring by ring. With 100 segments a ring takes 101 numbers, so ring
    // 1 starts at 102.
    auto id = [&](int r, int s) { return r * (g.Segments + 1) + s + 1; };
    // With an empty grid the loops below would still run once, because of their <=, and divide
    // zero by zero.
    if (scene.Quads > 0) {
        for (int r = 0; r <= g.Rings; ++r)
            for (int s = 0; s <= g.Segments; ++s) {
                const double theta = M_PI * r / g.Rings, phi = 2 * M_PI * s / g.Segments;
                const long x = std::lround(Radius * std::sin(theta) * std::cos(phi));
                const long y = std::lround(-Radius * std::cos(theta));
                const long z = std::lround(Radius * std::sin(theta) * std::sin(phi));
                text += "  point " + std::to_string(id(r, s)) + " (" + std::to_string(x) + ", " + std::to_string(y) +
                        ", " + std::to_string(z) + ")\r\n";
            }
    }
    // Both loops stop on this count, which leaves the last ring partial: of 10 quads in rows of 4,
    // the third ring gets 2. The points of the full grid are written all the same.
    int made = 0;
    for (int r = 0; r < g.Rings && made < scene.Quads; ++r)
        for (int s = 0; s < g.Segments && made < scene.Quads; ++s, ++made) {
            const int u = s * 16 % 256, v = r * 16 % 256;
            auto corner = [&](int cr, int cs, int cu, int cv) {
                return std::to_string(id(cr, cs)) + " (" + std::to_string(cu) + "," + std::to_string(cv) + ") ";
            };
            text += "  face " + corner(r, s, u, v) + corner(r, s + 1, u + 15, v) + corner(r + 1, s + 1, u + 15, v + 15) +
                    corner(r + 1, s, u, v + 15) + "\"GRAPHICS\\T" + std::to_string((r + s) % 4) + ".PCX\"\r\n";
        }
    for (int first = 0; first < scene.Particles; first += MaxPerCylinder) {
        // Inclusive, as the line gives first and last ids: 60,000 particles make 0 to 24999, 25000
        // to 49999 and a shorter 50000 to 59999.
        const int last = std::min(scene.Particles, first + MaxPerCylinder) - 1;
        const int c = first / MaxPerCylinder;
        // The cylinder number c shifts each one along y (-20, -13, -6 and so on) and changes its
        // angle and colour, so they do not coincide.
        text += "  pixelcyl h50 (0, " + std::to_string(c * 7 % 40 - 20) + ", 0) (10, " + std::to_string(c * 45) +
                ", 5) " + std::to_string(FirstParticleId + first) + " " + std::to_string(FirstParticleId + last) +
                " 0 " + std::to_string(15 + c) + " (160, 100, 0) (90, -100, 0) (35, -120, 150) (0, 0, 0)\r\n";
    }
    return text + "#end\r\n";
}

bool WriteLargeScene(const std::string& dir, const LargeScene& scene, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Needed before any Put, since opening a file does not create its folder. A folder that
    // already exists is no error.
    fs::create_directories(fs::path(dir) / "GRAPHICS", ec);
    if (ec) {
        if (why) *why = "cannot create " + dir + "/GRAPHICS: " + ec.message();
        return false;
    }
    const std::vector<uint8_t> palette = ScenePalette();
    // A 4x4 picture of colour 1, there to carry the palette.
    std::vector<uint8_t> dot(16, 1);
    std::vector<uint8_t> house = image::EncodePcx(4, 4, dot.data(), palette.data());
    if (!Put(fs::path(dir) / plat::Slashes(scene::PaletteFileName), house.data(), house.size(), why)) return false;
    for (int t = 0; t < 4; ++t) {
        std::vector<uint8_t> pcx = TexturePicture(t, palette);
        // A single digit, so this holds for up to ten textures; the face lines pick theirs with %
        // 4.
        const char name[] = {'T', char('0' + t), '.', 'P', 'C', 'X', '\0'};
        if (!Put(fs::path(dir) / "GRAPHICS" / name, pcx.data(), pcx.size(), why)) return false;
    }
    const std::string text = LargeSceneText(scene);
    return Put(fs::path(dir) / scene::SceneFileName, text.data(), text.size(), why);
}

}  // namespace scenegen
