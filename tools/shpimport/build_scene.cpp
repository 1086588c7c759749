#include "tools/shpimport/build_scene.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "platform/counted.h"
#include "render/projection.h"
#include "scene/loader.h"
#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/short_names.h"
#include "tools/shpimport/simplify.h"
#include "tools/truecolour/palette_make.h"

namespace shpimport {
namespace {

using Point = std::array<int64_t, 3>;

// Side of every texture written, and also the factor that turns a 0..1 texture coordinate into a
// texel.
constexpr int TextureSide = 256;
// The largest signed 16-bit value.
constexpr int64_t MaxCoordinate = 32767;

// The tools' one count in words.
constexpr auto Count = &plat::Counted;

// Six significant digits at most, without trailing zeros: 0.05 gives "0.05", 1234567 gives
// "1.23457e+06".
std::string Number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.6g", v);
    return s;
}

double ToSrgb(double linear) {
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(c, 0.0, 1.0);
}

double ToLinear(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t Byte(double unit) { return uint8_t(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); }

// The texture of a material at 256x256 with its alpha decided: 255 where
// it shows, 0 where it does not.
truecolour::RgbaPicture MaterialPicture(const Material& m) {
    truecolour::RgbaPicture p;
    const bool white = m.Colour[0] == 1 && m.Colour[1] == 1 && m.Colour[2] == 1;
    if (m.Textured) {
        p = truecolour::Resize(m.Picture, TextureSide, TextureSide);
        if (!white)
            for (size_t i = 0; i < p.Pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    p.Pixels[i + size_t(c)] = Byte(ToSrgb(ToLinear(p.Pixels[i + size_t(c)]) * m.Colour[size_t(c)]));
    } else {
        p = truecolour::SolidPicture(TextureSide, TextureSide, Byte(ToSrgb(m.Colour[0])), Byte(ToSrgb(m.Colour[1])),
                                  Byte(ToSrgb(m.Colour[2])));
    }
    const double cutoff = m.Alpha == AlphaMode::Mask ? m.Cutoff : 0.5;
    for (size_t i = 0; i < p.Pixels.size(); i += 4) {
        const double a = p.Pixels[i + 3] / 255.0 * m.Colour[3];
        p.Pixels[i + 3] = m.Alpha == AlphaMode::Opaque || a >= cutoff ? 255 : 0;
    }
    return p;
}

// A picture in one colour: the mean of picture's shown texels, averaged
// as light is (in linear terms).
truecolour::RgbaPicture MeanPicture(const truecolour::RgbaPicture& picture) {
    double sum[3] = {0, 0, 0};
    uint64_t shown = 0;
    for (size_t i = 0; i < picture.Pixels.size(); i += 4) {
        if (!picture.Pixels[i + 3]) continue;
        for (size_t c = 0; c < 3; ++c) sum[c] += ToLinear(picture.Pixels[i + c]);
        ++shown;
    }
    if (!shown) return picture;
    return truecolour::SolidPicture(TextureSide, TextureSide, Byte(ToSrgb(sum[0] / double(shown))),
                                 Byte(ToSrgb(sum[1] / double(shown))), Byte(ToSrgb(sum[2] / double(shown))));
}

// Faces coloured by their corners' colours share swatch textures: 16 x 16
// cells of 16 x 16 texels, a colour of 4 bits a channel each; a face takes
// its cell's middle texel at every corner.
constexpr int SwatchCells = 16;
constexpr int SwatchCell = TextureSide / SwatchCells;
using Swatch = std::array<uint8_t, 4>;  // red, green, blue (0..15), shown (0, 1)

truecolour::RgbaPicture SwatchPicture(const std::vector<Swatch>& colours) {
    truecolour::RgbaPicture p = truecolour::SolidPicture(TextureSide, TextureSide, colours[0][0] * 17, colours[0][1] * 17, colours[0][2] * 17);
    for (size_t k = 0; k < colours.size(); ++k)
        for (int y = 0; y < SwatchCell; ++y)
            for (int x = 0; x < SwatchCell; ++x) {
                const size_t at = (size_t(int(k) / SwatchCells * SwatchCell + y) * TextureSide + size_t(int(k) % SwatchCells * SwatchCell + x)) * 4;
                for (size_t c = 0; c < 3; ++c) p.Pixels[at + c] = uint8_t(colours[k][c] * 17);
                p.Pixels[at + 3] = colours[k][3] ? 255 : 0;
            }
    return p;
}

struct Counts {
    uint64_t Points = 0, Merged = 0, Quads = 0, Triangles = 0, Joined = 0, Degenerate = 0, Clamped = 0;
    uint64_t Bent = 0;            // triangle pairs left apart: their rounded corners are not flat and convex
    uint64_t Closed = 0;          // edges closed up where rounding folded or flattened a triangle
    uint64_t BackFaces = 0;       // faces added for double-sided materials
    uint64_t WithoutUv = 0;       // textured faces without texture coordinates: the texture's mean colour
    uint64_t ColouredTextured = 0;  // vertex-coloured faces of a textured material: the colours left out
};

// One object being built: its points by position, and its lines.
// Merged counts the model positions that became a point another position
// already had.
struct ObjectText {
    std::map<Point, int> Ids;
    // Pairs of a rounded point and the model position it came from, so a position used by many
    // faces is looked at only once for Merged.
    std::set<std::pair<Point, std::array<double, 3>>> Sources;
    std::vector<Point> Points;
    std::string Faces, Subs;
    // Returns the number of the point. A shared point is reused when its rounded position is
    // known: positions 0.2 and 0.4 on one axis both round to 0, so the second gets the first one's
    // number and adds one to Merged. A point that is not shared is always new and is not entered
    // in Ids, so no face can pick it up later.
    int Add(const Point& p, bool shared, Counts& counts, const std::array<double, 3>& source = {}) {
        if (shared) {
            const bool newSource = Sources.insert({p, source}).second;
            const auto it = Ids.find(p);
            if (it != Ids.end()) {
                if (newSource) ++counts.Merged;
                return it->second;
            }
        }
        Points.push_back(p);
        // Taken after the push, so numbers start at 1, matching the "point" lines written from k +
        // 1.
        const int id = int(Points.size());
        if (shared) Ids.emplace(p, id);
        ++counts.Points;
        return id;
    }
};

// Tests whether the cross product of two sides is zero, exactly, in integers. It also holds when
// two of the points coincide: that side is zero and so is the product. The 64-bit type leaves
// ample room for products of coordinates in the 16-bit range.
bool Collinear(const Point& a, const Point& b, const Point& c) {
    const int64_t ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const int64_t vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

// Two triangles of one material that share an edge, drawn the other way
// round in the second, with the same texture positions at its ends: the
// quad they make, counter-clockwise from the front, as corner indices
// 0..2 of a and b ({a0, b_far, a1, a_far}); nothing when they do not.
struct Join {
    bool Ok = false;
    // Keeps which triangle each corner comes from, because the caller needs that triangle's
    // texture coordinates as well as its position.
    std::array<std::pair<int, int>, 4> Corners{};  // (triangle 0 or 1, corner)
};

Join FindJoin(const Triangle& a, const Triangle& b, const std::vector<std::array<double, 3>>& pos) {
    Join j;
    if (a.Material != b.Material) return j;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const int i1 = (i + 1) % 3, k1 = (k + 1) % 3;
            // a has x -> y, b has y -> x.
            if (a.Corners[size_t(i)] != b.Corners[size_t(k1)] || a.Corners[size_t(i1)] != b.Corners[size_t(k)]) continue;
            const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
            if (!same(a.U[size_t(i)], b.U[size_t(k1)]) || !same(a.V[size_t(i)], b.V[size_t(k1)]) ||
                !same(a.U[size_t(i1)], b.U[size_t(k)]) || !same(a.V[size_t(i1)], b.V[size_t(k)]))
                return j;
            const int ip = (i + 2) % 3, kq = (k + 2) % 3;
            // x, q, y, p counter-clockwise: flat and convex, or left apart.
            const std::array<std::array<double, 3>, 4> q = {pos[a.Corners[size_t(i)]], pos[b.Corners[size_t(kq)]],
                                                             pos[a.Corners[size_t(i1)]], pos[a.Corners[size_t(ip)]]};
            std::array<double, 3> n0{};
            for (int c = 0; c < 4; ++c) {
                const auto& p0 = q[size_t(c)];
                const auto& p1 = q[size_t((c + 1) % 4)];
                const auto& p2 = q[size_t((c + 2) % 4)];
                const double ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
                const double vx = p2[0] - p1[0], vy = p2[1] - p1[1], vz = p2[2] - p1[2];
                const std::array<double, 3> n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (len == 0) return j;
                if (c == 0) {
                    n0 = {n[0] / len, n[1] / len, n[2] / len};
                    continue;
                }
                if ((n[0] * n0[0] + n[1] * n0[1] + n[2] * n0[2]) / len < 0.9999) return j;
            }
            j.Ok = true;
            j.Corners = {{{0, i}, {1, kq}, {0, i1}, {0, ip}}};
            return j;
        }
    return j;
}

// Four rounded corners that make one flat, convex quad, turning one way.
bool FlatConvex(const std::array<Point, 4>& q) {
    __extension__ typedef __int128 Wide;
    const auto sub = [](const Point& x, const Point& y) { return std::array<Wide, 3>{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
    const auto cross = [](const std::array<Wide, 3>& u, const std::array<Wide, 3>& v) {
        return std::array<Wide, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const auto dot = [](const std::array<Wide, 3>& u, const std::array<Wide, 3>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const std::array<Wide, 3> n = cross(sub(q[1], q[0]), sub(q[2], q[0]));
    if (dot(n, sub(q[3], q[0])) != 0) return false;
    for (size_t c = 0; c < 4; ++c)
        if (dot(cross(sub(q[(c + 1) % 4], q[c]), sub(q[(c + 2) % 4], q[(c + 1) % 4])), n) <= 0) return false;
    return true;
}

// Which texture a face takes: a material's own picture (or colour), the
// mean colour of its picture (for faces without texture positions), or a
// swatch of vertex colours.
enum class Look { Own, Mean, Swatch };
using TextureKey = std::tuple<int, Look, int>;  // material (-1: none), look, swatch number

// What the stages of one import share: the model and options they read,
// what each stage works out for the next, and the set they build.
struct Build {
    const Model& M;
    const ImportOptions& Options;
    ImportReport& Report;
    SceneSet Set{};

    // The objects to write: the model's node tree flattened into the first
    // (SCENE.SHP); with --instances, every node whose mesh is shown more
    // than once an object of its own, hung on a point of the first.
    std::vector<Node> Parts{};
    std::vector<std::string> Titles{};           // for each part's first line
    uint64_t Faceless = 0;
    uint64_t TrianglesBefore = 0, TrianglesAfter = 0;

    // Scale and place.
    double Factor = 1;
    std::string How{};                           // the option that chose the scale, for messages
    std::array<double, 3> Centre{};
    double Worst = 0;                            // the largest coordinate met, in scene units
    double Radius = 0;                           // the farthest point from the turning centre, in scene units
    std::vector<Point> Origin{};                 // where every part sits, rounded once
    std::vector<std::vector<Point>> Positions{}; // every part's positions, rounded

    // Files and texts.
    std::vector<std::string> FileOf{};           // part -> its scene file
    std::vector<bool> Written{};                 // false for a part that shares another's file
    std::map<TextureKey, std::string> TextureOf{};
    ShortNames TextureNames{};
    std::map<int, std::vector<Swatch>> Swatches{};  // material -> its vertex colours, in cell order
    Counts Counted{};
    std::vector<ObjectText> Objects{};           // one per part
    std::vector<bool> Closed{};                  // parts whose surface closes: no back face can be seen

    // Textures, in the order of TextureOf.
    std::vector<truecolour::RgbaPicture> Pictures{};
    std::vector<std::string> PictureNames{};
    uint64_t ExactTexels = 0, OpaqueTexels = 0;
    double LargestDifference = 0;                // OKLab x 100

    Point ToScene(const std::array<double, 3>& p) {
        // The viewer's y points down and its z away from the viewer.
        const double v[3] = {(p[0] - Centre[0]) * Factor, -(p[1] - Centre[1]) * Factor, -(p[2] - Centre[2]) * Factor};
        Point q{};
        for (int c = 0; c < 3; ++c) {
            Worst = std::max(Worst, std::fabs(v[c]));
            q[size_t(c)] = std::fabs(v[c]) < 1e15 ? std::llround(v[c]) : 0;
        }
        return q;
    }

    const std::string& TextureName(const TextureKey& key) {
        auto it = TextureOf.find(key);
        if (it != TextureOf.end()) return it->second;
        const int material = std::get<0>(key);
        std::string wanted = material >= 0 ? M.Materials[size_t(material)].Name : "PLAIN";
        if (std::get<1>(key) == Look::Mean) wanted = "MEAN " + wanted;
        if (std::get<1>(key) == Look::Swatch) wanted = "COLOURS";
        return TextureOf[key] = ShortName(wanted, "TEXTURE", TextureNames, ".PCX");
    }
};

// The node tree as parts: every node's triangles, already in world space,
// go into the first part, so that the painter's sort orders them all
// together; with --instances a node showing a mesh that other nodes show
// too stays a part of its own.
void Flatten(Build& b) {
    const std::vector<Node>& nodes = b.M.Nodes;
    // Nodes with neither faces of their own nor below them are left out.
    std::vector<bool> keep(nodes.size(), false);
    for (size_t i = nodes.size(); i-- > 0;) {
        if (!nodes[i].Triangles.empty()) keep[i] = true;
        if (!keep[i]) ++b.Faceless;
        else if (nodes[i].Parent >= 0) keep[size_t(nodes[i].Parent)] = true;
    }
    std::map<int, int> shown;  // mesh -> nodes with faces that show it
    for (const Node& n : nodes)
        if (n.Mesh >= 0 && !n.Triangles.empty()) ++shown[n.Mesh];
    b.Parts.resize(1);
    Node& whole = b.Parts[0];
    whole.Name = nodes.empty() ? "model" : nodes[0].Name;
    const bool coloured = std::any_of(nodes.begin(), nodes.end(), [](const Node& n) { return !n.Colours.empty(); });
    for (const Node& n : nodes) {
        b.TrianglesBefore += n.Triangles.size();
        if (n.Triangles.empty()) continue;
        if (b.Options.Instances && n.Mesh >= 0 && shown[n.Mesh] > 1) {
            b.Parts.push_back(n);
            b.Parts.back().Parent = 0;
            continue;
        }
        const uint32_t first = uint32_t(whole.Positions.size());
        whole.Positions.insert(whole.Positions.end(), n.Positions.begin(), n.Positions.end());
        if (coloured) {
            if (n.Colours.empty()) whole.Colours.resize(whole.Positions.size(), {1, 1, 1, 1});
            else whole.Colours.insert(whole.Colours.end(), n.Colours.begin(), n.Colours.end());
        }
        for (Triangle t : n.Triangles) {
            for (uint32_t& c : t.Corners) c += first;
            whole.Triangles.push_back(t);
        }
    }
    b.Titles.push_back(nodes.size() == 1 ? "node " + whole.Name : "the model's " + Count(nodes.size(), "node", "nodes") + " in one");
    for (size_t i = 1; i < b.Parts.size(); ++i) b.Titles.push_back("node " + b.Parts[i].Name);
}

// Meshes denser than --faces asks are simplified, each in proportion.
void Simplify(Build& b) {
    const uint64_t budget = b.Options.Faces;
    for (Node& part : b.Parts) {
        const uint64_t share = b.TrianglesBefore > budget
            ? std::max<uint64_t>(1, uint64_t(double(part.Triangles.size()) * double(budget) / double(b.TrianglesBefore)))
            : part.Triangles.size();
        b.TrianglesAfter += SimplifyNode(part, share, b.M.Materials);
    }
}

// Scale and centre from the model's bounds: the viewer turns the scene
// about its origin.
void ChooseScale(Build& b) {
    size_t triangles = 0;
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Node& n : b.Parts) {
        triangles += n.Triangles.size();
        for (const Triangle& t : n.Triangles)
            for (uint32_t c : t.Corners)
                for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], n.Positions[c][k]), hi[k] = std::max(hi[k], n.Positions[c][k]);
    }
    if (triangles == 0) throw ImportError{"the model has no faces"};
    // The points, their maps and the text of the faces: about 256 bytes a
    // triangle, on the import's budget.
    ChargeImport(uint64_t(triangles) * 256, "", "the scene of " + std::to_string(triangles) + " triangles");
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (b.Options.Scale) {
        b.Factor = 1 / *b.Options.Scale;
        b.How = b.Options.ScaleAsWritten ? "as shpexport wrote it" : "--scale " + Number(*b.Options.Scale);
    } else {
        const int fit = b.Options.Fit.value_or(DefaultFit);
        b.Factor = extent > 0 ? fit / extent : 1;
        b.How = "--fit " + std::to_string(fit) + (b.Options.Fit ? "" : ", the default");
    }
    if (b.Options.Centre) b.Centre = {lo[0] / 2 + hi[0] / 2, lo[1] / 2 + hi[1] / 2, lo[2] / 2 + hi[2] / 2};
    // Nothing to show at a scale that is not a number.
    if (!std::isfinite(extent) || !std::isfinite(b.Factor) || !(b.Factor > 0) || !std::isfinite(1 / b.Factor))
        throw ImportError{"the model cannot be brought to the viewer's scale: its extent is " + Number(extent) +
                          " model units, which makes one scene unit " + Number(1 / b.Factor) + " model units (" + b.How + ")"};
}

// Where every part sits, rounded once, so that the placements add up to
// the rounded world positions exactly; refused when the rounded points
// leave the range in which the viewer turns them.
void PlaceParts(Build& b) {
    b.Origin.resize(b.Parts.size());
    for (size_t i = 1; i < b.Parts.size(); ++i) b.Origin[i] = b.ToScene(b.Parts[i].Origin);
    b.Positions.resize(b.Parts.size());
    for (size_t i = 0; i < b.Parts.size(); ++i)
        for (const Triangle& t : b.Parts[i].Triangles)
            for (uint32_t c : t.Corners) {
                const auto& p = b.Parts[i].Positions[c];
                const double d[3] = {p[0] - b.Centre[0], p[1] - b.Centre[1], p[2] - b.Centre[2]};
                b.Radius = std::max(b.Radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * b.Factor);
            }
    for (size_t i = 0; i < b.Parts.size(); ++i)
        for (const auto& p : b.Parts[i].Positions) b.Positions[i].push_back(b.ToScene(p));
    if (b.Worst * 2 > double(MaxCoordinate)) {
        char s[256];
        std::snprintf(s, sizeof s,
                      "the model is %.3g times too large for the viewer's 16-bit coordinates at %s (its "
                      "points must stay within +-%lld for the scene to turn): use a smaller --fit or a "
                      "larger --scale",
                      b.Worst * 2 / double(MaxCoordinate), b.How.c_str(), (long long)(MaxCoordinate / 2));
        throw ImportError{s};
    }
    b.Report.Did.push_back("scale: one scene unit is " + Number(1 / b.Factor) + " model units (" + b.How +
                           (b.Options.Centre ? "), the model centred on the turning axis" : "), the model's origin on the turning axis"));
    if (b.Radius > render::LargestDrawnRadius)
        b.Report.Changed.push_back("the model reaches " + Number(std::round(b.Radius)) + " units from the turning centre, beyond the " +
                                   std::to_string(render::LargestDrawnRadius) +
                                   " the viewer draws without wrapping: faces near the eye are drawn wrong");
}

// Rounding can fold a thin triangle over (its corners then run the other
// way round) or lay it flat on a line: its neighbours then turn away from
// the viewer or stop short, and the surface gets a hole.  Such a
// triangle's shortest edge is closed up instead: every position at one end
// moves to the other, the triangle loses its area without leaving a gap,
// and the triangles around it stretch over the place.  Repeated until no
// triangle is folded or flat with three distinct corners.
void CloseFoldedEdges(Build& b) {
    __extension__ typedef __int128 Wide;
    for (size_t i = 0; i < b.Parts.size(); ++i) {
        const Node& part = b.Parts[i];
        std::vector<Point>& at = b.Positions[i];
        std::map<Point, std::vector<uint32_t>> where;  // rounded point -> the positions there
        for (const Triangle& t : part.Triangles)
            for (uint32_t c : t.Corners) where[at[c]].push_back(c);
        for (auto& [p, list] : where) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
        // Each triangle's normal before rounding (the viewer's axes turn
        // y and z over, which keeps the sense of a normal's direction
        // against the rounded one's).
        const auto unrounded = [&](const Triangle& t) {
            std::array<std::array<double, 3>, 3> q{};
            for (size_t k = 0; k < 3; ++k) {
                const auto& p = part.Positions[t.Corners[k]];
                q[k] = {p[0], -p[1], -p[2]};
            }
            const double ux = q[1][0] - q[0][0], uy = q[1][1] - q[0][1], uz = q[1][2] - q[0][2];
            const double vx = q[2][0] - q[0][0], vy = q[2][1] - q[0][1], vz = q[2][2] - q[0][2];
            return std::array<double, 3>{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        };
        for (int pass = 0; pass < 64; ++pass) {
            bool changed = false;
            for (const Triangle& t : part.Triangles) {
                const Point& a = at[t.Corners[0]];
                const Point& c1 = at[t.Corners[1]];
                const Point& c2 = at[t.Corners[2]];
                if (a == c1 || c1 == c2 || c2 == a) continue;  // an edge already closed: no area, no gap
                const Wide ux = c1[0] - a[0], uy = c1[1] - a[1], uz = c1[2] - a[2];
                const Wide vx = c2[0] - a[0], vy = c2[1] - a[1], vz = c2[2] - a[2];
                const Wide n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
                const std::array<double, 3> f = unrounded(t);
                const double along = double(n[0]) * f[0] + double(n[1]) * f[1] + double(n[2]) * f[2];
                const bool flat = n[0] == 0 && n[1] == 0 && n[2] == 0;
                if (!flat && along > 0) continue;
                if (!flat && f[0] == 0 && f[1] == 0 && f[2] == 0) continue;  // no area to begin with
                // The shortest edge: its second end moves onto its first.
                size_t best = 0;
                int64_t shortest = INT64_MAX;
                for (size_t k = 0; k < 3; ++k) {
                    const Point& p = at[t.Corners[k]];
                    const Point& q = at[t.Corners[(k + 1) % 3]];
                    const int64_t d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
                    if (d < shortest) shortest = d, best = k;
                }
                const Point to = at[t.Corners[best]], from = at[t.Corners[(best + 1) % 3]];
                std::vector<uint32_t> moved = std::move(where[from]);
                where.erase(from);
                for (uint32_t m : moved) at[m] = to;
                std::vector<uint32_t>& there = where[to];
                there.insert(there.end(), moved.begin(), moved.end());
                ++b.Counted.Closed;
                changed = true;
            }
            if (!changed) break;
        }
    }
}

// The scene file of every part.
void NameFiles(Build& b) {
    ShortNames taken;
    taken.Taken.insert(scene::SceneFileName);
    b.FileOf.resize(b.Parts.size());
    b.FileOf[0] = scene::SceneFileName;
    for (size_t i = 1; i < b.Parts.size(); ++i) b.FileOf[i] = ShortName(b.Parts[i].Name, "OBJECT", taken, ".SHP");
}

using Corner = std::pair<uint32_t, std::pair<double, double>>;  // position, texture position

// The texel of each corner's texture position: a corner on the far side
// of the face takes the last texel before its position, one on the near
// side the texel at it, so that a face keeps to its own cell of an atlas.
std::array<int, 4> Texels(Build& b, const std::array<double, 4>& t) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (double x : t)
        if (!std::isnan(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    const double middle = (lo + hi) / 2;
    std::array<int, 4> out{};
    for (size_t k = 0; k < 4; ++k) {
        if (std::isnan(t[k])) continue;  // none: the material is one colour
        if (t[k] < -1e-6 || t[k] > 1 + 1e-6) ++b.Counted.Clamped;
        const double x = t[k] * TextureSide;
        const double texel = t[k] > middle ? std::ceil(x - 1e-6) - 1 : std::floor(x + 1e-6);
        out[k] = int(std::clamp(texel, 0.0, double(TextureSide - 1)));
    }
    return out;
}

// One face line of part i's object in the texture key gives; a
// double-sided material's face gets its back face too.
void WriteFace(Build& b, size_t i, const std::vector<Point>& local, const std::array<Corner, 4>& corners, int material) {
    ObjectText& obj = b.Objects[i];
    const Node& part = b.Parts[i];
    const bool repeated = corners[3] == corners[2];
    TextureKey key{material, Look::Own, 0};
    std::array<int, 4> u{}, v{};
    const Material* m = material >= 0 ? &b.M.Materials[size_t(material)] : nullptr;
    if (!part.Colours.empty() && !(m && m->Textured)) {
        // Vertex colours times the material's: one swatch cell per face.
        std::array<double, 4> sum{};
        for (size_t k = 0; k < 3; ++k)
            for (size_t c = 0; c < 4; ++c) sum[c] += part.Colours[corners[k].first][c] / 3;
        const std::array<double, 4> base = m ? m->Colour : std::array<double, 4>{1, 1, 1, 1};
        Swatch colour{};
        for (size_t c = 0; c < 3; ++c) colour[c] = uint8_t(std::lround(ToSrgb(sum[c] * base[c]) * 15));
        const AlphaMode alpha = m ? m->Alpha : AlphaMode::Opaque;
        colour[3] = alpha == AlphaMode::Opaque || sum[3] * base[3] >= (alpha == AlphaMode::Mask ? m->Cutoff : 0.5);
        std::vector<Swatch>& cells = b.Swatches[material];
        size_t at = size_t(std::find(cells.begin(), cells.end(), colour) - cells.begin());
        if (at == cells.size()) cells.push_back(colour);
        key = {material, Look::Swatch, int(at / (SwatchCells * SwatchCells))};
        const int cell = int(at % (SwatchCells * SwatchCells));
        u.fill(cell % SwatchCells * SwatchCell + SwatchCell / 2);
        v.fill(cell / SwatchCells * SwatchCell + SwatchCell / 2);
    } else if (m && m->Textured && std::isnan(corners[0].second.first)) {
        key = {material, Look::Mean, 0};
        ++b.Counted.WithoutUv;
    } else {
        if (!part.Colours.empty()) ++b.Counted.ColouredTextured;
        const uint64_t clamped = b.Counted.Clamped;
        u = Texels(b, {corners[0].second.first, corners[1].second.first, corners[2].second.first, corners[3].second.first});
        v = Texels(b, {corners[0].second.second, corners[1].second.second, corners[2].second.second, corners[3].second.second});
        // A repeated corner is counted once.
        if (repeated)
            b.Counted.Clamped = clamped + (b.Counted.Clamped - clamped) * 3 / 4;
    }
    std::array<int, 4> ids{};
    for (size_t k = 0; k < 4; ++k) ids[k] = obj.Add(local[corners[k].first], true, b.Counted, part.Positions[corners[k].first]);
    const std::string texture = " \"" + b.TextureName(key) + "\"\n";
    const auto line = [&](const std::array<size_t, 4>& order) {
        std::string s = "face";
        for (size_t k : order) s += " " + std::to_string(ids[k]) + " (" + std::to_string(u[k]) + ", " + std::to_string(v[k]) + ")";
        obj.Faces += s + texture;
    };
    line({0, 1, 2, 3});
    if (m && m->DoubleSided && !b.Closed[i]) {
        line(repeated ? std::array<size_t, 4>{0, 2, 1, 1} : std::array<size_t, 4>{0, 3, 2, 1});
        ++b.Counted.BackFaces;
    }
}

// Whether the part's triangles close into surfaces without an opening:
// every edge between two places runs once each way.  Then the back of
// every face looks inside and none need be drawn.
bool ClosedSurface(const Node& part) {
    std::map<std::array<double, 3>, uint32_t> place;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;  // (from, to) -> times
    const auto at = [&](uint32_t c) { return place.emplace(part.Positions[c], uint32_t(place.size())).first->second; };
    for (const Triangle& t : part.Triangles)
        for (size_t k = 0; k < 3; ++k) ++edges[{at(t.Corners[k]), at(t.Corners[(k + 1) % 3])}];
    for (const auto& [edge, times] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (times != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

// The faces of every part: triangle pairs joined into quads where their
// rounded corners stay flat and convex, the others quads with a repeated
// corner, those without area left out.
void WriteFaces(Build& b) {
    b.Objects.resize(b.Parts.size());
    for (const Node& part : b.Parts) b.Closed.push_back(ClosedSurface(part));
    for (size_t i = 0; i < b.Parts.size(); ++i) {
        const Node& node = b.Parts[i];
        std::vector<Point> local;
        for (const Point& p : b.Positions[i]) local.push_back({p[0] - b.Origin[i][0], p[1] - b.Origin[i][1], p[2] - b.Origin[i][2]});
        for (size_t t = 0; t < node.Triangles.size(); ++t) {
            const Triangle& a = node.Triangles[t];
            // The viewer draws a face whose first three corners run
            // clockwise on its screen, which is counter-clockwise from the
            // front in glTF's axes: the corners go in the other way round.
            if (t + 1 < node.Triangles.size()) {
                const Triangle& next = node.Triangles[t + 1];
                const Join j = FindJoin(a, next, node.Positions);
                if (j.Ok) {
                    std::array<Corner, 4> q{};
                    for (int k = 0; k < 4; ++k) {
                        const auto [which, corner] = j.Corners[size_t((4 - k) % 4)];
                        const Triangle& tr = which ? next : a;
                        q[size_t(k)] = {tr.Corners[size_t(corner)], {tr.U[size_t(corner)], tr.V[size_t(corner)]}};
                    }
                    if (FlatConvex({local[q[0].first], local[q[1].first], local[q[2].first], local[q[3].first]})) {
                        WriteFace(b, i, local, q, a.Material);
                        ++b.Counted.Quads;
                        ++b.Counted.Joined;
                        ++t;
                        continue;
                    }
                    ++b.Counted.Bent;
                }
            }
            const auto corner = [&](int k) { return Corner{a.Corners[size_t(k)], {a.U[size_t(k)], a.V[size_t(k)]}}; };
            if (Collinear(local[a.Corners[0]], local[a.Corners[1]], local[a.Corners[2]])) {
                ++b.Counted.Degenerate;
                continue;
            }
            WriteFace(b, i, local, {corner(0), corner(2), corner(1), corner(1)}, a.Material);
            ++b.Counted.Triangles;
        }
    }
    if (b.Counted.Quads + b.Counted.Triangles == 0)
        throw ImportError{"nothing to show: all " + Count(b.Counted.Degenerate, "triangle has", "triangles have") +
                          " no area after rounding to whole units at " + b.How + " (one scene unit is " + Number(1 / b.Factor) +
                          " model units); a larger --fit or a smaller --scale keeps them"};
}

// Instances whose objects came out the same share one file.
void ShareFiles(Build& b) {
    b.Written.assign(b.Parts.size(), true);
    std::map<std::pair<std::vector<Point>, std::string>, size_t> first;  // an object's points and faces -> its part
    for (size_t i = 1; i < b.Parts.size(); ++i) {
        const auto [at, fresh] = first.try_emplace({b.Objects[i].Points, b.Objects[i].Faces}, i);
        if (fresh) continue;
        b.FileOf[i] = b.FileOf[at->second];
        b.Written[i] = false;
    }
}

// Instances: a point of their own in SCENE.SHP where each sits.
void PlaceSubObjects(Build& b) {
    ObjectText& host = b.Objects[0];
    for (size_t i = 1; i < b.Parts.size(); ++i) {
        const int id = host.Add(b.Origin[i], false, b.Counted);
        host.Subs += "subobj " + std::to_string(id) + " (0, 0, 0) \"" + b.FileOf[i] + "\"\n";
    }
}

std::string ObjectFileText(const ObjectText& o, const std::string& title) {
    std::string s = "// " + title + ", written by shpimport\n#object\n";
    for (size_t k = 0; k < o.Points.size(); ++k) {
        const Point& p = o.Points[k];
        s += "point " + std::to_string(k + 1) + " (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
             std::to_string(p[2]) + ")\n";
    }
    return s + o.Faces + o.Subs + "#end\n";
}

// The scene files, SCENE.SHP first.
void WriteFiles(Build& b) {
    for (size_t i = 0; i < b.Parts.size(); ++i)
        if (b.Written[i]) b.Set.Files.push_back({b.FileOf[i], ObjectFileText(b.Objects[i], b.Titles[i])});
}

// The slow part: each texture read, scaled and mapped to the palette
// given or made from them all.
void MakeTextures(Build& b) {
    const Material plain;
    // Each texture in colour and in palette numbers.
    ChargeImport(uint64_t(b.TextureOf.size()) * TextureSide * TextureSide * 5, "", Count(b.TextureOf.size(), "texture", "textures"));
    if (b.Options.Progress) plat::StartProgress(*b.Options.Progress, "texture", b.TextureOf.size(), b.Options.Quiet);
    for (const auto& [key, name] : b.TextureOf) {
        const auto& [material, look, swatch] = key;
        const Material& m = material >= 0 ? b.M.Materials[size_t(material)] : plain;
        if (look == Look::Swatch) {
            const std::vector<Swatch>& all = b.Swatches[material];
            const size_t first = size_t(swatch) * SwatchCells * SwatchCells;
            b.Pictures.push_back(SwatchPicture({all.begin() + long(first), all.begin() + long(std::min(all.size(), first + SwatchCells * SwatchCells))}));
        } else {
            b.Pictures.push_back(look == Look::Mean ? MeanPicture(MaterialPicture(m)) : MaterialPicture(m));
        }
        b.PictureNames.push_back(name);
    }
    if (b.Options.Palette) {
        b.Set.Palette = *b.Options.Palette;
        b.Report.Did.push_back("palette: the one given with --palette");
    } else {
        std::vector<const truecolour::RgbaPicture*> all;
        for (const auto& p : b.Pictures) all.push_back(&p);
        int colours = 0;
        b.Set.Palette = truecolour::MakePalette(all, colours);
        b.Report.Did.push_back("palette: " + Count(uint64_t(colours), "colour", "colours") +
                               " made from the textures (median cut), entry 0 black for the transparent texels");
    }
    for (size_t k = 0; k < b.Pictures.size(); ++k) {
        truecolour::MapReport r;
        TextureFile t{b.PictureNames[k], TextureSide, TextureSide, truecolour::MapToPalette(b.Pictures[k], b.Set.Palette, false, r)};
        b.ExactTexels += r.Exact;
        b.OpaqueTexels += r.Pixels - r.Transparent;
        if (!r.Largest.empty()) b.LargestDifference = std::max(b.LargestDifference, r.Largest.front().Difference);
        b.Set.Textures.push_back(std::move(t));
        if (b.Options.Progress) plat::UpdateProgress(*b.Options.Progress, k + 1);
    }
}

// What was built, and what was changed or left out on the way.
void Summarise(Build& b) {
    const Counts& c = b.Counted;
    ImportReport& r = b.Report;
    r.Did.push_back(Count(b.Set.Files.size(), "object", "objects") + ", " + Count(c.Points, "point", "points") + ", " +
                    Count(c.Quads + c.Triangles + c.BackFaces, "face", "faces") + " (" + Count(c.Quads, "quad", "quads") +
                    " joined from triangle pairs, " + Count(c.Triangles, "triangle", "triangles") +
                    " each a quad with a repeated corner" +
                    (c.BackFaces ? ", " + Count(c.BackFaces, "back face", "back faces") + " of double-sided faces" : "") + "), " +
                    Count(b.Set.Textures.size(), "texture", "textures"));
    r.Did.push_back("texels: " + std::to_string(b.ExactTexels) + " of " + std::to_string(b.OpaqueTexels) +
                    " opaque texels in their exact colour, the largest difference " +
                    Number(std::round(b.LargestDifference * 10) / 10) + " (OKLab x 100)");
    if (b.TrianglesAfter < b.TrianglesBefore)
        r.Changed.push_back("the model's " + Count(b.TrianglesBefore, "triangle", "triangles") + " simplified to " +
                            std::to_string(b.TrianglesAfter) + " (--faces " + std::to_string(b.Options.Faces) + ")");
    if (c.Merged) r.Changed.push_back(Count(c.Merged, "model position", "model positions") + " that coincide with another after rounding: merged");
    if (c.Degenerate) r.Changed.push_back(Count(c.Degenerate, "triangle", "triangles") + " without area after rounding to whole units: left out");
    if (c.Closed)
        r.Changed.push_back(Count(c.Closed, "edge", "edges") + " closed up where rounding to whole units folded or flattened a triangle");
    if (c.Bent) r.Changed.push_back(Count(c.Bent, "triangle pair", "triangle pairs") + " of one quad that rounding bends: kept as two faces");
    if (c.Clamped) r.Changed.push_back(Count(c.Clamped, "texture coordinate", "texture coordinates") + " outside one copy of the texture: clamped to its edge");
    if (c.WithoutUv) r.Changed.push_back(Count(c.WithoutUv, "textured face", "textured faces") + " without texture coordinates: in the texture's mean colour");
    if (c.ColouredTextured) r.Changed.push_back(Count(c.ColouredTextured, "textured face", "textured faces") + " with vertex colours: the vertex colours left out");
    const LeftOut& d = b.M.Dropped;
    if (d.Lines) r.Changed.push_back(Count(d.Lines, "line", "lines") + ": left out");
    if (d.Points) r.Changed.push_back(Count(d.Points, "point primitive", "point primitives") + ": left out");
    if (d.Skins) r.Changed.push_back(Count(d.Skins, "skin or morph target", "skins and morph targets") + ": taken in the rest shape");
    if (d.EmptyNodes + b.Faceless)
        r.Changed.push_back(Count(d.EmptyNodes + b.Faceless, "node", "nodes") + " without faces of their own or below them: left out");
    if (d.Cameras) r.Changed.push_back(Count(d.Cameras, "camera or light", "cameras and lights") + ": left out");
    if (!b.M.Animation.empty()) r.Did.push_back("pose: " + b.M.Animation + " at the frame asked for");
}

}  // namespace

SceneSet BuildScene(const Model& model, const ImportOptions& options, ImportReport& report) {
    Build b{model, options, report};
    Flatten(b);
    Simplify(b);
    ChooseScale(b);
    PlaceParts(b);
    CloseFoldedEdges(b);
    NameFiles(b);
    WriteFaces(b);
    ShareFiles(b);
    PlaceSubObjects(b);
    WriteFiles(b);
    MakeTextures(b);
    Summarise(b);
    return std::move(b.Set);
}

}  // namespace shpimport
