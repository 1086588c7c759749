#include "tools/shpimport/build_scene.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "scene/loader.h"
#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/short_names.h"
#include "tools/truecolour/palette_make.h"
#include "platform/counted.h"

namespace shpimport {
namespace {

using Point = std::array<int64_t, 3>;

constexpr int TextureSide = 256;
constexpr int64_t MaxCoordinate = 32767;

// The tools' one count in words.
constexpr auto Count = &plat::Counted;

std::string Number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.6g", v);
    return s;
}

// The texture of a material at 256x256 with its alpha decided: 255 where
// it shows, 0 where it does not.
truecolour::RgbaPicture MaterialPicture(const Material& m) {
    const auto toSrgb = [](double linear) {
        const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    const auto toLinear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    truecolour::RgbaPicture p;
    const bool white = m.Colour[0] == 1 && m.Colour[1] == 1 && m.Colour[2] == 1;
    if (m.Textured) {
        p = truecolour::Resize(m.Picture, TextureSide, TextureSide);
        if (!white)
            for (size_t i = 0; i < p.Pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    p.Pixels[i + size_t(c)] = m.ColourIsSrgb
                        ? uint8_t(std::lround(p.Pixels[i + size_t(c)] * m.Colour[size_t(c)]))
                        : toSrgb(toLinear(p.Pixels[i + size_t(c)]) * m.Colour[size_t(c)]);
    } else {
        const auto component = [&](int c) {
            return m.ColourIsSrgb ? uint8_t(std::lround(m.Colour[size_t(c)] * 255)) : toSrgb(m.Colour[size_t(c)]);
        };
        p = truecolour::SolidPicture(TextureSide, TextureSide, component(0), component(1), component(2));
    }
    const double cutoff = m.Alpha == AlphaMode::Mask ? m.Cutoff : 0.5;
    for (size_t i = 0; i < p.Pixels.size(); i += 4) {
        const double a = p.Pixels[i + 3] / 255.0 * m.Colour[3];
        p.Pixels[i + 3] = m.Alpha == AlphaMode::Opaque || a >= cutoff ? 255 : 0;
    }
    return p;
}

struct Counts {
    uint64_t Points = 0, Merged = 0, Quads = 0, Triangles = 0, Joined = 0, Degenerate = 0, Clamped = 0;
};

// One object being built: its points by position, and its lines.
// Merged counts the model positions that became a point another position
// already had.
struct ObjectText {
    std::map<Point, int> Ids;
    std::set<std::pair<Point, std::array<double, 3>>> Sources;
    std::vector<Point> Points;
    std::string Faces, Subs;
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
        const int id = int(Points.size());
        if (shared) Ids.emplace(p, id);
        ++counts.Points;
        return id;
    }
};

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
            if (a.U[size_t(i)] != b.U[size_t(k1)] || a.V[size_t(i)] != b.V[size_t(k1)] ||
                a.U[size_t(i1)] != b.U[size_t(k)] || a.V[size_t(i1)] != b.V[size_t(k)])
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

}  // namespace

SceneSet BuildScene(const Model& model, const ImportOptions& options, ImportReport& report) {
    SceneSet set;
    size_t triangles = 0;
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const auto widen = [&](const std::array<double, 3>& p) {
        for (int c = 0; c < 3; ++c) lo[size_t(c)] = std::min(lo[size_t(c)], p[size_t(c)]), hi[size_t(c)] = std::max(hi[size_t(c)], p[size_t(c)]);
    };
    for (const Node& n : model.Nodes) {
        triangles += n.Triangles.size();
        for (const Triangle& t : n.Triangles)
            for (uint32_t c : t.Corners) widen(n.Positions[c]);
    }
    if (triangles == 0) throw ImportError{"the model has no faces"};
    // The points, their maps and the text of the faces: about 256 bytes a
    // triangle, on the import's budget.
    ChargeImport(uint64_t(triangles) * 256, "", "the scene of " + std::to_string(triangles) + " triangles");

    // Scale and centre: the viewer turns the scene about its origin.
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    double factor;
    std::string how;
    if (options.Scale) {
        factor = 1 / *options.Scale;
        how = options.ScaleAsWritten ? "as shpexport wrote it" : "--scale " + Number(*options.Scale);
    } else {
        const int fit = options.Fit.value_or(DefaultFit);
        factor = extent > 0 ? fit / extent : 1;
        how = "--fit " + std::to_string(fit) + (options.Fit ? "" : ", the default");
    }
    const std::array<double, 3> centre = options.Centre ? std::array<double, 3>{lo[0] / 2 + hi[0] / 2, lo[1] / 2 + hi[1] / 2, lo[2] / 2 + hi[2] / 2}
                                                        : std::array<double, 3>{0, 0, 0};
    // Nothing to show at a scale that is not a number.
    if (!std::isfinite(extent) || !std::isfinite(factor) || !(factor > 0) || !std::isfinite(1 / factor))
        throw ImportError{"the model cannot be brought to the viewer's scale: its extent is " + Number(extent) +
                          " model units, which makes one scene unit " + Number(1 / factor) + " model units (" + how + ")"};
    double worst = 0;
    const auto toScene = [&](const std::array<double, 3>& p) {
        // The viewer's y points down and its z away from the viewer.
        const double v[3] = {(p[0] - centre[0]) * factor, -(p[1] - centre[1]) * factor, -(p[2] - centre[2]) * factor};
        Point q{};
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::fabs(v[c]));
            q[size_t(c)] = std::fabs(v[c]) < 1e15 ? std::llround(v[c]) : 0;
        }
        return q;
    };
    // Nodes with faces of their own or below them; the others are left out.
    std::vector<bool> keep(model.Nodes.size(), false);
    uint64_t faceless = 0;
    for (size_t i = model.Nodes.size(); i-- > 0;) {
        if (!model.Nodes[i].Triangles.empty()) keep[i] = true;
        if (!keep[i]) ++faceless;
        else if (model.Nodes[i].Parent >= 0) keep[size_t(model.Nodes[i].Parent)] = true;
    }
    // Where every node sits, rounded once, so that the placements add up
    // to the rounded world positions exactly.
    size_t tops = 0;
    for (size_t i = 0; i < model.Nodes.size(); ++i) tops += keep[i] && model.Nodes[i].Parent < 0;
    const bool oneTop = tops == 1;
    std::vector<Point> origin(model.Nodes.size());
    for (size_t i = 0; i < model.Nodes.size(); ++i)
        origin[i] = oneTop && model.Nodes[i].Parent < 0 ? Point{0, 0, 0} : toScene(model.Nodes[i].Origin);
    std::vector<std::vector<Point>> positions(model.Nodes.size());
    for (size_t i = 0; i < model.Nodes.size(); ++i)
        for (const auto& p : model.Nodes[i].Positions) positions[i].push_back(toScene(p));
    if (worst * 2 > double(MaxCoordinate)) {
        char s[256];
        std::snprintf(s, sizeof s,
                      "the model is %.3g times too large for the viewer's 16-bit coordinates at %s (its "
                      "points must stay within +-%lld for the scene to turn): use a smaller --fit or a "
                      "larger --scale",
                      worst * 2 / double(MaxCoordinate), how.c_str(), (long long)(MaxCoordinate / 2));
        throw ImportError{s};
    }
    report.Did.push_back("scale: one scene unit is " + Number(1 / factor) + " model units (" + how +
                         (options.Centre ? "), the model centred on the turning axis" : "), the model's origin on the turning axis"));

    // Names: objects, then textures.
    ShortNames taken;
    taken.Taken.insert(scene::SceneFileName);
    std::vector<std::string> fileOf(model.Nodes.size());
    for (size_t i = 0; i < model.Nodes.size(); ++i)
        if (keep[i]) fileOf[i] = oneTop && model.Nodes[i].Parent < 0 ? scene::SceneFileName : ShortName(model.Nodes[i].Name, "OBJECT", taken, ".SHP");
    std::map<int, std::string> textureOf;  // material (-1: none) -> file
    ShortNames textureNames;
    const auto textureName = [&](int material) {
        auto it = textureOf.find(material);
        if (it != textureOf.end()) return it->second;
        const std::string wanted = material >= 0 ? model.Materials[size_t(material)].Name : "PLAIN";
        return textureOf[material] = ShortName(wanted, "TEXTURE", textureNames, ".PCX");
    };

    Counts counts;
    std::vector<ObjectText> objects(model.Nodes.size());
    ObjectText root;  // when the model has several top nodes
    for (size_t i = 0; i < model.Nodes.size(); ++i) {
        const Node& node = model.Nodes[i];
        ObjectText& obj = objects[i];
        if (!keep[i]) continue;
        std::vector<Point> local;
        for (const Point& p : positions[i]) local.push_back({p[0] - origin[i][0], p[1] - origin[i][1], p[2] - origin[i][2]});
        const auto texel = [&counts](double t) {
            if (t < -1e-6 || t > 1 + 1e-6) ++counts.Clamped;
            return int(std::clamp<long long>(std::llround(t * TextureSide), 0, TextureSide - 1));
        };
        const auto writeFace = [&](const std::array<std::pair<uint32_t, std::pair<double, double>>, 4>& corners, int material) {
            std::string line = "face";
            for (size_t k = 0; k < 4; ++k) {
                const auto& c = corners[k];
                const int id = obj.Add(local[c.first], true, counts, node.Positions[c.first]);
                // A repeated corner is counted once.
                const uint64_t clamped = counts.Clamped;
                line += " " + std::to_string(id) + " (" + std::to_string(texel(c.second.first)) + ", " +
                        std::to_string(texel(c.second.second)) + ")";
                if (k == 3 && c == corners[2]) counts.Clamped = clamped;
            }
            obj.Faces += line + " \"" + textureName(material) + "\"\n";
        };
        for (size_t t = 0; t < node.Triangles.size(); ++t) {
            const Triangle& a = node.Triangles[t];
            // The viewer draws a face whose first three corners run
            // clockwise on its screen, which is counter-clockwise from the
            // front in glTF's axes: the corners go in the other way round.
            if (t + 1 < node.Triangles.size()) {
                const Triangle& b = node.Triangles[t + 1];
                const Join j = FindJoin(a, b, node.Positions);
                if (j.Ok) {
                    std::array<std::pair<uint32_t, std::pair<double, double>>, 4> q{};
                    for (int k = 0; k < 4; ++k) {
                        const auto [which, corner] = j.Corners[size_t((4 - k) % 4)];
                        const Triangle& tr = which ? b : a;
                        q[size_t(k)] = {tr.Corners[size_t(corner)], {tr.U[size_t(corner)], tr.V[size_t(corner)]}};
                    }
                    const bool flat0 = Collinear(local[q[0].first], local[q[1].first], local[q[2].first]);
                    const bool flat1 = Collinear(local[q[2].first], local[q[3].first], local[q[0].first]);
                    if (!flat0 && !flat1) {
                        writeFace(q, a.Material);
                        ++counts.Quads;
                        ++counts.Joined;
                        ++t;
                        continue;
                    }
                }
            }
            const auto corner = [&](int k) {
                return std::pair<uint32_t, std::pair<double, double>>{a.Corners[size_t(k)], {a.U[size_t(k)], a.V[size_t(k)]}};
            };
            if (Collinear(local[a.Corners[0]], local[a.Corners[1]], local[a.Corners[2]])) {
                ++counts.Degenerate;
                continue;
            }
            writeFace({corner(0), corner(2), corner(1), corner(1)}, a.Material);
            ++counts.Triangles;
        }
    }
    if (counts.Quads + counts.Triangles == 0)
        throw ImportError{"nothing to show: all " + Count(counts.Degenerate, "triangle has", "triangles have") +
                          " no area after rounding to whole units at " + how +
                          " (one scene unit is " + Number(1 / factor) + " model units); a larger --fit or a smaller --scale keeps them"};
    // Sub-objects: a point of their own in the parent where each child sits.
    for (size_t i = 0; i < model.Nodes.size(); ++i) {
        const int parent = model.Nodes[i].Parent;
        if (!keep[i] || (parent < 0 && oneTop)) continue;
        ObjectText& host = parent < 0 ? root : objects[size_t(parent)];
        const Point base = parent < 0 ? Point{0, 0, 0} : origin[size_t(parent)];
        const int id = host.Add({origin[i][0] - base[0], origin[i][1] - base[1], origin[i][2] - base[2]}, false, counts);
        host.Subs += "subobj " + std::to_string(id) + " (0, 0, 0) \"" + fileOf[i] + "\"\n";
    }
    const auto text = [](const ObjectText& o, const std::string& title) {
        std::string s = "// " + title + ", written by shpimport\n#object\n";
        for (size_t k = 0; k < o.Points.size(); ++k) {
            const Point& p = o.Points[k];
            s += "point " + std::to_string(k + 1) + " (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                 std::to_string(p[2]) + ")\n";
        }
        return s + o.Faces + o.Subs + "#end\n";
    };
    if (!oneTop) set.Files.push_back({scene::SceneFileName, text(root, "the model's top nodes")});
    for (size_t i = 0; i < model.Nodes.size(); ++i) {
        if (!keep[i]) continue;
        SceneFile f{fileOf[i], text(objects[i], "node " + model.Nodes[i].Name)};
        if (f.Name == scene::SceneFileName) set.Files.insert(set.Files.begin(), std::move(f));
        else set.Files.push_back(std::move(f));
    }
    // Textures and the palette.
    // The slow part: each texture read, scaled and mapped to the palette.
    std::vector<truecolour::RgbaPicture> pictures;
    std::vector<std::string> names;
    const Material plain;
    // Each texture in colour and in palette numbers.
    ChargeImport(uint64_t(textureOf.size()) * TextureSide * TextureSide * 5, "", Count(textureOf.size(), "texture", "textures"));
    if (options.Progress) plat::StartProgress(*options.Progress, "texture", textureOf.size(), options.Quiet);
    for (const auto& [material, name] : textureOf) {
        pictures.push_back(MaterialPicture(material >= 0 ? model.Materials[size_t(material)] : plain));
        names.push_back(name);
    }
    if (options.Palette) {
        set.Palette = *options.Palette;
        report.Did.push_back("palette: the one given with --palette");
    } else {
        std::vector<const truecolour::RgbaPicture*> all;
        for (const auto& p : pictures) all.push_back(&p);
        int colours = 0;
        set.Palette = truecolour::MakePalette(all, colours);
        report.Did.push_back("palette: " + Count(uint64_t(colours), "colour", "colours") +
                             " made from the textures (median cut), entry 0 black for the transparent texels");
    }
    uint64_t exact = 0, opaque = 0;
    double largest = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        truecolour::MapReport r;
        TextureFile t{names[k], TextureSide, TextureSide, truecolour::MapToPalette(pictures[k], set.Palette, false, r)};
        exact += r.Exact;
        opaque += r.Pixels - r.Transparent;
        if (!r.Largest.empty()) largest = std::max(largest, r.Largest.front().Difference);
        set.Textures.push_back(std::move(t));
        if (options.Progress) plat::UpdateProgress(*options.Progress, k + 1);
    }
    const uint64_t objectsCount = set.Files.size();
    report.Did.push_back(Count(objectsCount, "object", "objects") + ", " + Count(counts.Points, "point", "points") + ", " +
                         Count(counts.Quads + counts.Triangles, "face", "faces") + " (" +
                         Count(counts.Quads, "quad", "quads") + " joined from triangle pairs, " +
                         Count(counts.Triangles, "triangle", "triangles") + " each a quad with a repeated corner), " +
                         Count(set.Textures.size(), "texture", "textures"));
    report.Did.push_back("texels: " + std::to_string(exact) + " of " + std::to_string(opaque) +
                         " opaque texels in their exact colour, the largest difference " + Number(std::round(largest * 10) / 10) +
                         " (OKLab x 100)");
    if (counts.Merged) report.Changed.push_back(Count(counts.Merged, "model position", "model positions") + " that coincide with another after rounding: merged");
    if (counts.Degenerate) report.Changed.push_back(Count(counts.Degenerate, "triangle", "triangles") + " without area after rounding to whole units: left out");
    if (counts.Clamped) report.Changed.push_back(Count(counts.Clamped, "texture coordinate", "texture coordinates") + " outside one copy of the texture: clamped to its edge");
    const LeftOut& d = model.Dropped;
    if (d.Lines) report.Changed.push_back(Count(d.Lines, "line", "lines") + ": left out");
    if (d.Points) report.Changed.push_back(Count(d.Points, "point primitive", "point primitives") + ": left out");
    if (d.Skins) report.Changed.push_back(Count(d.Skins, "skin or morph target", "skins and morph targets") + ": taken in the rest shape");
    if (d.EmptyNodes + faceless)
        report.Changed.push_back(Count(d.EmptyNodes + faceless, "node", "nodes") + " without faces of their own or below them: left out");
    if (d.Cameras) report.Changed.push_back(Count(d.Cameras, "camera or light", "cameras and lights") + ": left out");
    if (!model.Animation.empty()) report.Did.push_back("pose: " + model.Animation + " at the frame asked for");
    return set;
}

}  // namespace shpimport
