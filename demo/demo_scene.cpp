// The scene files of the demo, built from boxes, pyramids and fans of
// quads.  Every quad is turned so that its first three corners run
// clockwise as seen from its outer side, which is how the viewer tells a
// face that looks at it.  Coordinates: x to the right, y down, z away from
// the viewer at the first frame; the ground is at y = 16 of the root.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demo/demo_art.h"
#include "image/pcx_writer.h"
#include "platform/files.h"
#include "scene/loader.h"

namespace demo {
namespace {

struct V3 {
    double X, Y, Z;
};
V3 operator+(V3 a, V3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
V3 operator-(V3 a, V3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
V3 operator*(V3 a, double s) { return {a.X * s, a.Y * s, a.Z * s}; }
double Dot(V3 a, V3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
V3 Cross(V3 a, V3 b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
V3 Unit(V3 a) { return a * (1 / std::sqrt(Dot(a, a))); }

// Where the light comes from: above, in front and to the left.
const V3 ToLight = Unit({-0.45, -0.8, -0.4});

struct UV {
    int U, V;
};

struct Corner {
    V3 P;
    UV T;
};

// One scene file being written.
struct SceneFile {
    explicit SceneFile(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::vector<std::string> Header;    // comment lines at the top
    std::vector<std::string> Points, Faces, SubObjects, Cylinders;
    std::map<std::tuple<int, int, int>, int> Ids;
    std::vector<std::tuple<int, int, int>> Positions;
    int NextId = 1;

    int Point(V3 p) {
        auto key = std::make_tuple(int(std::lround(p.X)), int(std::lround(p.Y)), int(std::lround(p.Z)));
        auto it = Ids.find(key);
        if (it != Ids.end()) return it->second;
        int id = NextId++;
        Ids[key] = id;
        Positions.push_back(key);
        char line[96];
        std::snprintf(line, sizeof line, "point %d (%d, %d, %d)", id, std::get<0>(key), std::get<1>(key),
                      std::get<2>(key));
        Points.push_back(line);
        return id;
    }
    // A vertex of its own, even where another one lies (anchors).
    int Anchor(V3 p, const std::string& note) {
        int id = NextId++;
        char line[128];
        std::snprintf(line, sizeof line, "point %d (%d, %d, %d)   // %s", id, int(std::lround(p.X)),
                      int(std::lround(p.Y)), int(std::lround(p.Z)), note.c_str());
        Points.push_back(line);
        return id;
    }
};

V3 Rounded(V3 p) { return {double(std::lround(p.X)), double(std::lround(p.Y)), double(std::lround(p.Z))}; }

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Adds a quad (or a triangle when the last two corners coincide).  The
// corners are put in the order that makes the face visible from the side
// that outward points to; each keeps its texture position.
void Quad(SceneFile& f, Corner c0, Corner c1, Corner c2, Corner c3, V3 outward, const std::string& texture) {
    Corner c[4] = {c0, c1, c2, c3};
    V3 n = Cross(Rounded(c[1].P) - Rounded(c[0].P), Rounded(c[2].P) - Rounded(c[0].P));
    double side = Dot(n, outward);
    Check(side != 0, f.Name + ": a face whose first corners lie on one line");
    bool triangle = std::lround(c[2].P.X) == std::lround(c[3].P.X) && std::lround(c[2].P.Y) == std::lround(c[3].P.Y) &&
                    std::lround(c[2].P.Z) == std::lround(c[3].P.Z);
    if (side > 0) {
        if (triangle) {
            Corner t = c[1];
            c[1] = c[2];
            c[2] = c[3] = t;
        } else {
            std::swap(c[1], c[3]);
        }
    }
    std::string line = "face";
    for (const Corner& k : c) {
        char part[48];
        std::snprintf(part, sizeof part, " %d (%d,%d)", f.Point(k.P), k.T.U, k.T.V);
        line += part;
        Check(k.T.U >= 0 && k.T.U <= 255 && k.T.V >= 0 && k.T.V <= 255, f.Name + ": texture position out of range");
    }
    line += " " + Quoted(texture);
    Check(line.size() - 5 <= 128, f.Name + ": face line too long");
    f.Faces.push_back(line);
}

void Triangle(SceneFile& f, Corner a, Corner b, Corner c, V3 outward, const std::string& texture) {
    Quad(f, a, b, c, c, outward, texture);
}

// A rectangle given as its top-left corner and its right and down edges as
// seen from outside, mapped onto the texture rectangle (u0, v0)-(u1, v1).
void Panel(SceneFile& f, V3 topLeft, V3 right, V3 down, int u0, int v0, int u1, int v1, const std::string& texture) {
    V3 outward = Cross(down, right);
    Quad(f, {topLeft, {u0, v0}}, {topLeft + right, {u1, v0}}, {topLeft + right + down, {u1, v1}},
         {topLeft + down, {u0, v1}}, outward, texture);
}

void SubObject(SceneFile& f, int anchor, int a, int b, int c, const std::string& file) {
    char line[128];
    std::snprintf(line, sizeof line, "subobj %d (%d, %d, %d) %s", anchor, a, b, c, Quoted(file).c_str());
    f.SubObjects.push_back(line);
}

struct Cylinder {
    std::string Mode;
    V3 Offset;
    int FirstId, LastId;
    uint8_t Colour;
    int MaxR, MaxH, MaxA, MinR, MinH, MinA;
    int VelR, VelH, VelA;
};

void PixelCylinder(SceneFile& f, const Cylinder& c) {
    char line[200];
    std::snprintf(line, sizeof line, "pixelcyl %s (%d, %d, %d) (0, 0, 0) %d %d 0 %d (%d, %d, %d) (%d, %d, %d) (%d, %d, %d) (0, 0, 0)",
                  c.Mode.c_str(), int(c.Offset.X), int(c.Offset.Y), int(c.Offset.Z), c.FirstId, c.LastId, c.Colour,
                  c.MaxR, c.MaxH, c.MaxA, c.MinR, c.MinH, c.MinA, c.VelR, c.VelH, c.VelA);
    Check(std::string(line).size() - 9 <= 128, f.Name + ": pixelcyl line too long");
    f.Cylinders.push_back(line);
}

// Brightness 0..n-1 of a face whose outer side points along n.
int LightLevel(V3 outward, int levels) {
    double l = Dot(Unit(outward), ToLight);  // -1..1
    int k = int((l + 1) / 2 * levels);
    return k < 0 ? 0 : k >= levels ? levels - 1 : k;
}

const char* Wall = "GRAPHICS\\WALL.PCX";
const char* Side = "GRAPHICS\\SIDE.PCX";
const char* Roof = "GRAPHICS\\ROOF.PCX";
const char* Grass = "GRAPHICS\\GRASS.PCX";
const char* Tree = "GRAPHICS\\TREE.PCX";

// --- the ground: a slab of turf and earth ----------------------------------

// The ground hangs far below the root's origin, so that its sort key puts
// it behind everything else; its own points are raised by the same amount.
const int GroundDrop = 400;
// The height of the ground in the root object.
const int GroundLevel = 16;

SceneFile Ground() {
    SceneFile f("GROUND.SHP");
    f.Header = {"The ground: a square of turf 70 units wide on a layer of earth.",
                "Hung 400 units below its place, so its points are 400 higher."};
    const double h = GroundHalf, top = GroundLevel - GroundDrop, bottom = top + 4;
    const double cuts[5] = {-h, -17, 0, 17, h};
    auto uv = [h](double v) { return int(std::lround((v + h) / (2 * h) * 255)); };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double x0 = cuts[i], x1 = cuts[i + 1], z0 = cuts[j], z1 = cuts[j + 1];
            Quad(f, {{x0, top, z0}, {uv(x0), uv(z0)}}, {{x1, top, z0}, {uv(x1), uv(z0)}},
                 {{x1, top, z1}, {uv(x1), uv(z1)}}, {{x0, top, z1}, {uv(x0), uv(z1)}}, {0, -1, 0}, Grass);
        }
    // The four sides, each seen from outside: top-left, right, down.
    const V3 down{0, bottom - top, 0};
    Panel(f, {-h, top, -h}, {2 * h, 0, 0}, down, 0, 200, 255, 255, Roof);  // front
    Panel(f, {h, top, h}, {-2 * h, 0, 0}, down, 0, 200, 255, 255, Roof);   // back
    Panel(f, {-h, top, h}, {0, 0, -2 * h}, down, 0, 200, 255, 255, Roof);  // left
    Panel(f, {h, top, -h}, {0, 0, 2 * h}, down, 0, 200, 255, 255, Roof);   // right
    return f;
}

// --- the house --------------------------------------------------------------

SceneFile House() {
    SceneFile f("HOUSE.SHP");
    f.Header = {"A half-timbered house, 36 by 22 units, standing at y = 0.",
                "A windmill on the ridge, smoke from the chimney."};
    const double W = 18, D = 11, H = 18, ridge = 29, over = 2;
    // Walls, each as seen from outside.
    Panel(f, {-W, -H, -D}, {2 * W, 0, 0}, {0, H, 0}, 0, 0, 255, 127, Wall);     // front, with the door
    Panel(f, {W, -H, D}, {-2 * W, 0, 0}, {0, H, 0}, 0, 128, 255, 255, Wall);    // back
    Panel(f, {-W, -H, D}, {0, 0, -2 * D}, {0, H, 0}, 0, 0, 255, 79, Side);      // left, in the light
    Panel(f, {W, -H, -D}, {0, 0, 2 * D}, {0, H, 0}, 0, 80, 255, 159, Side);     // right, in shade
    // Gables: plank triangles under the roof (lit on the left, shaded on the right).
    Triangle(f, {{-W, -ridge, 0}, {32, 192}}, {{-W, -H, -D}, {0, 223}}, {{-W, -H, D}, {63, 223}}, {-1, 0, 0}, Side);
    Triangle(f, {{W, -ridge, 0}, {32, 224}}, {{W, -H, D}, {0, 255}}, {{W, -H, -D}, {63, 255}}, {1, 0, 0}, Side);
    // Roof: two slopes of tiles reaching past the walls.
    const double eave = -H + over, ez = D + over;
    Panel(f, {-W - over, -ridge, 0}, {2 * (W + over), 0, 0}, {0, ridge + eave, -ez}, 0, 0, 255, 99, Roof);
    Panel(f, {W + over, -ridge, 0}, {-2 * (W + over), 0, 0}, {0, ridge + eave, ez}, 0, 100, 255, 199, Roof);
    // Chimney on the back slope: stone sides, soot on top.
    const double cx0 = 8, cx1 = 12, cz0 = 3, cz1 = 7, ctop = -36;
    auto roofY = [&](double z) { return -ridge + z; };  // the back slope falls one unit per unit
    Quad(f, {{cx0, ctop, cz0}, {128, 192}}, {{cx1, ctop, cz0}, {191, 192}}, {{cx1, roofY(cz0), cz0}, {191, 222}},
         {{cx0, roofY(cz0), cz0}, {128, 222}}, {0, 0, -1}, Side);
    Quad(f, {{cx1, ctop, cz1}, {128, 192}}, {{cx0, ctop, cz1}, {191, 192}}, {{cx0, roofY(cz1), cz1}, {191, 240}},
         {{cx1, roofY(cz1), cz1}, {128, 240}}, {0, 0, 1}, Side);
    Quad(f, {{cx0, ctop, cz1}, {128, 192}}, {{cx0, ctop, cz0}, {160, 192}}, {{cx0, roofY(cz0), cz0}, {160, 222}},
         {{cx0, roofY(cz1), cz1}, {128, 240}}, {-1, 0, 0}, Side);
    Quad(f, {{cx1, ctop, cz0}, {128, 192}}, {{cx1, ctop, cz1}, {160, 192}}, {{cx1, roofY(cz1), cz1}, {160, 240}},
         {{cx1, roofY(cz0), cz0}, {128, 222}}, {1, 0, 0}, Side);
    Panel(f, {cx0, ctop, cz1}, {cx1 - cx0, 0, 0}, {0, 0, cz0 - cz1}, 140, 164, 250, 188, Side);
    // The windmill stands on the ridge; its sails are a sub-object of it.
    int mill = f.Point({-10, -ridge, 0});
    SubObject(f, mill, 0, 0, 0, "WINDMILL.SHP");
    // Smoke: a dense grey column over the chimney and a fainter one above it.
    PixelCylinder(f, {"random", {10, -37, 5}, 300, 339, Colour(Grey, 11), 2, 0, 0, 0, -8, 0, 0, -100, 300});
    PixelCylinder(f, {"random", {10, -37, 5}, 340, 363, Colour(Grey, 8), 4, -7, 0, 1, -14, 0, 0, -100, -200});
    return f;
}

// --- the windmill: a tower with a cap, and the sails ------------------------

SceneFile Windmill() {
    SceneFile f("WINDMILL.SHP");
    f.Header = {"A small windmill standing on a roof ridge at y = 0.",
                "The tower and the sails are sub-objects of their own, so the",
                "sails sort in front of the tower or behind it as the scene turns."};
    int tower = f.Anchor({0, -6, 0}, "middle of the tower");
    int hub = f.Anchor({0, -14, -4}, "hub of the sails");
    SubObject(f, tower, 0, 0, 0, "TOWER.SHP");
    SubObject(f, hub, 0, 0, 20, "SAILS.SHP");
    return f;
}

SceneFile Tower() {
    SceneFile f("TOWER.SHP");
    f.Header = {"The windmill's tower, around its middle: planks and a tiled cap."};
    const double base = 9, top = -10, capTop = -14, b = 3, t = 2, cap = 3;
    const V3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};  // front-left first, going right
    for (int k = 0; k < 4; ++k) {
        V3 a = corners[k], c = corners[(k + 1) % 4];
        V3 out = Unit((a + c) * 0.5);
        int band = LightLevel(out, 2) ? 192 : 224;
        Quad(f, {{a.X * t, top, a.Z * t}, {8, band}}, {{c.X * t, top, c.Z * t}, {55, band}},
             {{c.X * b, base, c.Z * b}, {63, band + 31}}, {{a.X * b, base, a.Z * b}, {0, band + 31}}, out, Side);
        int row = LightLevel(out, 2) ? 0 : 100;
        Triangle(f, {{0, capTop, 0}, {128, row}}, {{a.X * cap, top, a.Z * cap}, {100, row + 30}},
                 {{c.X * cap, top, c.Z * cap}, {156, row + 30}}, out + V3{0, -1.5, 0}, Roof);
    }
    return f;
}

SceneFile Sails() {
    SceneFile f("SAILS.SHP");
    f.Header = {"Four lattice sails around the hub, in the plane z = 0.",
                "Every sail is two faces, one for each side."};
    for (int k = 0; k < 4; ++k) {
        const double c = std::cos(k * std::numbers::pi / 2), s = std::sin(k * std::numbers::pi / 2);
        V3 along{c, s, 0}, across{-s, c, 0};
        V3 p0 = along * 1, p1 = along * 10, p2 = along * 10 + across * 4, p3 = along * 1 + across * 4;
        Quad(f, {p0, {64, 192}}, {p1, {127, 192}}, {p2, {127, 255}}, {p3, {64, 255}}, {0, 0, -1}, Side);
        Quad(f, {p0, {64, 192}}, {p1, {127, 192}}, {p2, {127, 255}}, {p3, {64, 255}}, {0, 0, 1}, Side);
    }
    Panel(f, {-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 0, 192, 20, 212, Side);
    Panel(f, {1, -1, 0}, {-2, 0, 0}, {0, 2, 0}, 0, 192, 20, 212, Side);
    return f;
}

// --- a tree: a trunk and an eight-sided crown -------------------------------

SceneFile TreeFile() {
    SceneFile f("TREE.SHP");
    f.Header = {"A fir tree standing at y = 0: a square trunk and an eight-sided crown."};
    const V3 ring[8] = {{-2, 0, -5}, {2, 0, -5}, {5, 0, -2}, {5, 0, 2}, {2, 0, 5}, {-2, 0, 5}, {-5, 0, 2}, {-5, 0, -2}};
    const double crownBase = -4, apex = -17;
    for (int k = 0; k < 8; ++k) {
        V3 a = ring[k], b = ring[(k + 1) % 8];
        V3 mid = (a + b) * 0.5;
        V3 out = Unit(mid + V3{0, -0.45 * 5, 0});
        int band = LightLevel(out, 4) * 48;
        Triangle(f, {{0, apex, 0}, {128, band}}, {{a.X, crownBase, a.Z}, {0, band + 47}},
                 {{b.X, crownBase, b.Z}, {255, band + 47}}, out, Tree);
    }
    const V3 sq[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        V3 a = sq[k], b = sq[(k + 1) % 4];
        V3 out = Unit((a + b) * 0.5);
        int band = LightLevel(out, 2) ? 192 : 224;
        Quad(f, {{a.X, crownBase - 1, a.Z}, {0, band}}, {{b.X, crownBase - 1, b.Z}, {255, band}},
             {{b.X, 0, b.Z}, {255, band + 31}}, {{a.X, 0, a.Z}, {0, band + 31}}, out, Tree);
    }
    return f;
}

// --- the fountain: a stone basin, a column, falling water -------------------

SceneFile Fountain() {
    SceneFile f("FOUNTAIN.SHP");
    f.Header = {"A fountain at the middle of the square, standing at y = 0.",
                "The falling water is a pixel cylinder with evenly placed particles:",
                "one radius, eight heights, sixteen directions."};
    const V3 outer[8] = {{-4, 0, -9}, {4, 0, -9}, {9, 0, -4}, {9, 0, 4}, {4, 0, 9}, {-4, 0, 9}, {-9, 0, 4}, {-9, 0, -4}};
    const V3 inner[8] = {{-3, 0, -7}, {3, 0, -7}, {7, 0, -3}, {7, 0, 3}, {3, 0, 7}, {-3, 0, 7}, {-7, 0, 3}, {-7, 0, -3}};
    const double rim = -3, water = -2;
    for (int k = 0; k < 8; ++k) {
        int n = (k + 1) % 8;
        V3 oa = outer[k], ob = outer[n], ia = inner[k], ib = inner[n];
        V3 out = Unit((oa + ob) * 0.5);
        int light = LightLevel(out, 2);
        int v0 = light ? 192 : 224;
        // Outer wall, rim top, inner wall (which faces the middle).
        Quad(f, {{oa.X, rim, oa.Z}, {128, v0}}, {{ob.X, rim, ob.Z}, {191, v0}}, {{ob.X, 0, ob.Z}, {191, v0 + 20}},
             {{oa.X, 0, oa.Z}, {128, v0 + 20}}, out, Side);
        Quad(f, {{ia.X, rim, ia.Z}, {128, 240}}, {{ib.X, rim, ib.Z}, {191, 240}}, {{ob.X, rim, ob.Z}, {191, 252}},
             {{oa.X, rim, oa.Z}, {128, 252}}, {0, -1, 0}, Side);
        Quad(f, {{ia.X, rim, ia.Z}, {128, 200}}, {{ib.X, rim, ib.Z}, {191, 200}}, {{ib.X, water, ib.Z}, {191, 206}},
             {{ia.X, water, ia.Z}, {128, 206}}, out * -1, Side);
    }
    // Water: the octagon inside the rim as three quads.
    auto wuv = [](V3 p) { return UV{int(std::lround((p.X + 7) / 14 * 127)), int(std::lround(160 + (p.Z + 7) / 14 * 31))}; };
    auto wq = [&](V3 a, V3 b, V3 c, V3 d) {
        Quad(f, {{a.X, water, a.Z}, wuv(a)}, {{b.X, water, b.Z}, wuv(b)}, {{c.X, water, c.Z}, wuv(c)},
             {{d.X, water, d.Z}, wuv(d)}, {0, -1, 0}, Side);
    };
    wq(inner[0], inner[1], inner[4], inner[5]);
    wq(inner[1], inner[2], inner[3], inner[4]);
    wq(inner[5], inner[6], inner[7], inner[0]);
    // The column and the bowl on top of it.
    const V3 sq[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const double colTop = -9, bowlTop = -11, bowl = 3;
    for (int k = 0; k < 4; ++k) {
        V3 a = sq[k], b = sq[(k + 1) % 4];
        V3 out = Unit((a + b) * 0.5);
        int v0 = LightLevel(out, 2) ? 192 : 224;
        Quad(f, {{a.X, colTop, a.Z}, {128, v0}}, {{b.X, colTop, b.Z}, {143, v0}}, {{b.X, water, b.Z}, {143, v0 + 30}},
             {{a.X, water, a.Z}, {128, v0 + 30}}, out, Side);
        Quad(f, {{a.X * bowl, bowlTop, a.Z * bowl}, {128, v0}}, {{b.X * bowl, bowlTop, b.Z * bowl}, {175, v0}},
             {{b.X * bowl, colTop, b.Z * bowl}, {175, v0 + 8}}, {{a.X * bowl, colTop, a.Z * bowl}, {128, v0 + 8}}, out,
             Side);
    }
    Panel(f, {-bowl, bowlTop, bowl}, {2 * bowl, 0, 0}, {0, 0, -2 * bowl}, 20, 164, 100, 188, Side);
    // The curtain of water falling from the bowl: r1h8l16, 128 particles.
    PixelCylinder(f, {"r1h8l16", {0, 0, 0}, 600, 727, Colour(Water, 13), 4, -2, 0, 4, -11, 0, 0, 100, 0});
    // The jet rising out of the bowl, placed at random.
    PixelCylinder(f, {"random", {0, 0, 0}, 800, 819, Colour(Water, 15), 1, -11, 0, 0, -16, 0, 0, -100, 700});
    return f;
}

// --- the root ------------------------------------------------------------------

SceneFile Root() {
    SceneFile f(scene::SceneFileName);
    f.Header = {"shpview demo: a house with a windmill on its roof, a fountain,",
                "fir trees and fireflies on a square of turf.  Everything here",
                "was generated by demo/make_demo.cpp."};
    const double g = GroundLevel;
    int ground = f.Anchor({0, GroundDrop, 0}, "far below: the ground sorts behind all");
    int house = f.Anchor({0, g, 25}, "the house, behind the square");
    int fountain = f.Anchor({0, g, 0}, "the fountain, at the middle");
    const V3 trees[4] = {{-26, g, -23}, {26, g, -20}, {-28, g, 11}, {28, g, 7}};
    const int turns[4] = {0, 30, 15, 45};
    int treeIds[4];
    for (int k = 0; k < 4; ++k) treeIds[k] = f.Anchor(trees[k], "a tree");
    SubObject(f, ground, 0, 0, 0, "GROUND.SHP");
    SubObject(f, house, 0, 0, 0, "HOUSE.SHP");
    SubObject(f, fountain, 0, 0, 0, "FOUNTAIN.SHP");
    for (int k = 0; k < 4; ++k) SubObject(f, treeIds[k], 0, turns[k], 0, "TREE.SHP");
    // Fireflies drifting around the square.
    PixelCylinder(f, {"random", {0, g - 8, 0}, 100, 123, Colour(Gold, 15), 36, 6, 0, 18, -4, 0, 0, 0, 100});
    return f;
}

std::string Text(const SceneFile& f) {
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\r\n"; };
    for (const std::string& h : f.Header) line("// " + h);
    line("#object");
    for (const std::string& s : f.Points) line("    " + s);
    for (const std::string& s : f.Faces) line("    " + s);
    for (const std::string& s : f.SubObjects) line("    " + s);
    for (const std::string& s : f.Cylinders) line("    " + s);
    line("#end");
    return out;
}

void WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    Check(bool(out), "cannot write " + path.string());
}

void WritePicture(const std::filesystem::path& path, const Picture& p, const std::array<uint8_t, 768>& palette) {
    uint8_t pal8[768];
    for (int i = 0; i < 768; ++i) pal8[i] = uint8_t((palette[size_t(i)] << 2) | (palette[size_t(i)] >> 4));
    std::vector<uint8_t> pcx = image::EncodePcx(p.Width, p.Height, p.Pixels.data(), pal8);
    WriteFile(path, pcx.data(), pcx.size());
}

}  // namespace

void WriteScene(const std::string& dir) {
    std::filesystem::path root(dir);
    std::filesystem::create_directories(root / "GRAPHICS");
    auto palette = ScenePalette();
    WritePicture(root / plat::Slashes(scene::PaletteFileName), PalettePicture(), palette);
    WritePicture(root / "GRAPHICS" / "WALL.PCX", WallPicture(), palette);
    WritePicture(root / "GRAPHICS" / "SIDE.PCX", SidePicture(), palette);
    WritePicture(root / "GRAPHICS" / "ROOF.PCX", RoofPicture(), palette);
    WritePicture(root / "GRAPHICS" / "GRASS.PCX", GrassPicture(), palette);
    WritePicture(root / "GRAPHICS" / "TREE.PCX", TreePicture(), palette);
    for (const SceneFile& f : {Root(), Ground(), House(), Windmill(), Tower(), Sails(), TreeFile(), Fountain()}) {
        std::string text = Text(f);
        WriteFile(root / f.Name, text.data(), text.size());
    }
}

}  // namespace demo
