#include "tools/shpimport/build_scene.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "scene/loader.h"
#include "tools/shpimport/import_error.h"
#include "tools/texture/palette_make.h"

namespace shpimport {
namespace {

using Point = std::array<int64_t, 3>;

constexpr int TextureSide = 256;
constexpr int64_t MaxCoordinate = 32767;

std::string Count(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.6g", v);
    return s;
}

// A DOS-style name of at most eight letters, digits and "_", unique among
// taken (which it joins).
std::string ShortName(const std::string& wanted, const std::string& fallback, std::set<std::string>& taken,
                      const std::string& ending) {
    // A name like a file's ("GRAPHICS\\WALL.PCX") gives its own part.
    std::string own = wanted;
    const size_t slash = own.find_last_of("/\\");
    if (slash != std::string::npos) own = own.substr(slash + 1);
    const size_t dot = own.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && own.size() - dot <= 4) own = own.substr(0, dot);
    std::string base;
    for (unsigned char c : own) {
        if (base.size() == 8) break;
        if (std::isalnum(c) && c < 128) base += char(std::toupper(c));
        else if ((c == '_' || c == '-' || c == ' ' || c == '.') && !base.empty() && base.back() != '_') base += '_';
    }
    while (!base.empty() && base.back() == '_') base.pop_back();
    if (base.empty()) base = fallback;
    std::string name = base;
    for (int k = 2; taken.count(name + ending); ++k) {
        const std::string suffix = std::to_string(k);
        name = base.substr(0, 8 - std::min<size_t>(suffix.size(), 7)) + suffix;
    }
    taken.insert(name + ending);
    return name + ending;
}

// The texture of a material at 256x256 with its alpha decided: 255 where
// it shows, 0 where it does not.
texture::RgbaPicture MaterialPicture(const Material& m) {
    const auto toSrgb = [](double linear) {
        const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    const auto toLinear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    texture::RgbaPicture p;
    const bool white = m.Colour[0] == 1 && m.Colour[1] == 1 && m.Colour[2] == 1;
    if (m.Textured) {
        p = texture::Resize(m.Picture, TextureSide, TextureSide);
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
        p = texture::SolidPicture(TextureSide, TextureSide, component(0), component(1), component(2));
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

// What the stages of one import share: the model and options they read,
// what each stage works out for the next, and the set they build.
struct Build {
    const Model& M;
    const ImportOptions& Options;
    ImportReport& Report;
    SceneSet Set{};

    // Scale and place.
    double Factor = 1;
    std::string How{};                           // the option that chose the scale, for messages
    std::array<double, 3> Centre{};
    double Worst = 0;                            // the largest coordinate met, in scene units

    // The node tree.
    std::vector<bool> Keep{};                    // nodes with faces of their own or below them
    uint64_t Faceless = 0;
    bool OneTop = false;                         // a single top node: SCENE.SHP is that node
    std::vector<Point> Origin{};                 // where every node sits, rounded once
    std::vector<std::vector<Point>> Positions{}; // every node's positions, rounded

    // Files and texts.
    std::vector<std::string> FileOf{};           // node -> its scene file
    std::map<int, std::string> TextureOf{};      // material (-1: none) -> its texture file
    std::set<std::string> TextureNames{};
    Counts Counted{};
    std::vector<ObjectText> Objects{};           // one per node
    ObjectText Root{};                           // when the model has several top nodes

    // Textures, in the order of TextureOf.
    std::vector<texture::RgbaPicture> Pictures{};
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

    const std::string& TextureName(int material) {
        auto it = TextureOf.find(material);
        if (it != TextureOf.end()) return it->second;
        const std::string wanted = material >= 0 ? M.Materials[size_t(material)].Name : "PLAIN";
        return TextureOf[material] = ShortName(wanted, "TEXTURE", TextureNames, ".PCX");
    }
};

// Scale and centre from the model's bounds: the viewer turns the scene
// about its origin.
void ChooseScale(Build& b) {
    size_t triangles = 0;
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Node& n : b.M.Nodes) {
        triangles += n.Triangles.size();
        for (const Triangle& t : n.Triangles)
            for (uint32_t c : t.Corners)
                for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], n.Positions[c][k]), hi[k] = std::max(hi[k], n.Positions[c][k]);
    }
    if (triangles == 0) throw ImportError{"the model has no faces"};
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (b.Options.Scale) {
        b.Factor = 1 / *b.Options.Scale;
        b.How = "--scale " + Number(*b.Options.Scale);
    } else {
        const int fit = b.Options.Fit.value_or(DefaultFit);
        b.Factor = extent > 0 ? fit / extent : 1;
        b.How = "--fit " + std::to_string(fit) + (b.Options.Fit ? "" : ", the default");
    }
    b.Centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
}

// Nodes with faces of their own or below them; the others are left out.
void KeepNodes(Build& b) {
    const std::vector<Node>& nodes = b.M.Nodes;
    b.Keep.assign(nodes.size(), false);
    for (size_t i = nodes.size(); i-- > 0;) {
        if (!nodes[i].Triangles.empty()) b.Keep[i] = true;
        if (!b.Keep[i]) ++b.Faceless;
        else if (nodes[i].Parent >= 0) b.Keep[size_t(nodes[i].Parent)] = true;
    }
    size_t tops = 0;
    for (size_t i = 0; i < nodes.size(); ++i) tops += b.Keep[i] && nodes[i].Parent < 0;
    b.OneTop = tops == 1;
}

// Where every node sits, rounded once, so that the placements add up to
// the rounded world positions exactly; refused when the rounded points
// leave the range in which the viewer turns them.
void PlaceNodes(Build& b) {
    const std::vector<Node>& nodes = b.M.Nodes;
    b.Origin.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        b.Origin[i] = b.OneTop && nodes[i].Parent < 0 ? Point{0, 0, 0} : b.ToScene(nodes[i].Origin);
    b.Positions.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const auto& p : nodes[i].Positions) b.Positions[i].push_back(b.ToScene(p));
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
                           "), the model centred on the turning axis");
}

// The scene file of every kept node.
void NameFiles(Build& b) {
    std::set<std::string> taken{scene::SceneFileName};
    b.FileOf.resize(b.M.Nodes.size());
    for (size_t i = 0; i < b.M.Nodes.size(); ++i)
        if (b.Keep[i])
            b.FileOf[i] = b.OneTop && b.M.Nodes[i].Parent < 0 ? scene::SceneFileName
                                                              : ShortName(b.M.Nodes[i].Name, "OBJECT", taken, ".SHP");
}

using Corner = std::pair<uint32_t, std::pair<double, double>>;  // position, texture position

// One face line of node i's object.
void WriteFace(Build& b, size_t i, const std::vector<Point>& local, const std::array<Corner, 4>& corners, int material) {
    ObjectText& obj = b.Objects[i];
    const auto texel = [&b](double t) {
        if (t < -1e-6 || t > 1 + 1e-6) ++b.Counted.Clamped;
        return int(std::clamp<long long>(std::llround(t * TextureSide), 0, TextureSide - 1));
    };
    std::string line = "face";
    for (size_t k = 0; k < 4; ++k) {
        const Corner& c = corners[k];
        const int id = obj.Add(local[c.first], true, b.Counted, b.M.Nodes[i].Positions[c.first]);
        // A repeated corner is counted once.
        const uint64_t clamped = b.Counted.Clamped;
        line += " " + std::to_string(id) + " (" + std::to_string(texel(c.second.first)) + ", " +
                std::to_string(texel(c.second.second)) + ")";
        if (k == 3 && c == corners[2]) b.Counted.Clamped = clamped;
    }
    obj.Faces += line + " \"" + b.TextureName(material) + "\"\n";
}

// The faces of every kept node: triangle pairs joined into quads, the
// others quads with a repeated corner, those without area left out.
void WriteFaces(Build& b) {
    b.Objects.resize(b.M.Nodes.size());
    for (size_t i = 0; i < b.M.Nodes.size(); ++i) {
        if (!b.Keep[i]) continue;
        const Node& node = b.M.Nodes[i];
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
                    const bool flat0 = Collinear(local[q[0].first], local[q[1].first], local[q[2].first]);
                    const bool flat1 = Collinear(local[q[2].first], local[q[3].first], local[q[0].first]);
                    if (!flat0 && !flat1) {
                        WriteFace(b, i, local, q, a.Material);
                        ++b.Counted.Quads;
                        ++b.Counted.Joined;
                        ++t;
                        continue;
                    }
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
}

// Sub-objects: a point of their own in the parent where each child sits.
void PlaceSubObjects(Build& b) {
    for (size_t i = 0; i < b.M.Nodes.size(); ++i) {
        const int parent = b.M.Nodes[i].Parent;
        if (!b.Keep[i] || (parent < 0 && b.OneTop)) continue;
        ObjectText& host = parent < 0 ? b.Root : b.Objects[size_t(parent)];
        const Point base = parent < 0 ? Point{0, 0, 0} : b.Origin[size_t(parent)];
        const Point& o = b.Origin[i];
        const int id = host.Add({o[0] - base[0], o[1] - base[1], o[2] - base[2]}, false, b.Counted);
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
    if (!b.OneTop) b.Set.Files.push_back({scene::SceneFileName, ObjectFileText(b.Root, "the model's top nodes")});
    for (size_t i = 0; i < b.M.Nodes.size(); ++i) {
        if (!b.Keep[i]) continue;
        SceneFile f{b.FileOf[i], ObjectFileText(b.Objects[i], "node " + b.M.Nodes[i].Name)};
        if (f.Name == scene::SceneFileName) b.Set.Files.insert(b.Set.Files.begin(), std::move(f));
        else b.Set.Files.push_back(std::move(f));
    }
}

// The slow part: each texture read, scaled and mapped to the palette
// given or made from them all.
void MakeTextures(Build& b) {
    const Material plain;
    if (b.Options.Progress) plat::StartProgress(*b.Options.Progress, "texture", b.TextureOf.size(), b.Options.Quiet);
    for (const auto& [material, name] : b.TextureOf) {
        b.Pictures.push_back(MaterialPicture(material >= 0 ? b.M.Materials[size_t(material)] : plain));
        b.PictureNames.push_back(name);
    }
    if (b.Options.Palette) {
        b.Set.Palette = *b.Options.Palette;
        b.Report.Did.push_back("palette: the one given with --palette");
    } else {
        std::vector<const texture::RgbaPicture*> all;
        for (const auto& p : b.Pictures) all.push_back(&p);
        int colours = 0;
        b.Set.Palette = texture::MakePalette(all, colours);
        b.Report.Did.push_back("palette: " + Count(uint64_t(colours), "colour", "colours") +
                               " made from the textures (median cut), entry 0 black for the transparent texels");
    }
    for (size_t k = 0; k < b.Pictures.size(); ++k) {
        texture::MapReport r;
        TextureFile t{b.PictureNames[k], TextureSide, TextureSide, texture::MapToPalette(b.Pictures[k], b.Set.Palette, false, r)};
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
                    Count(c.Quads + c.Triangles, "face", "faces") + " (" + Count(c.Quads, "quad", "quads") +
                    " joined from triangle pairs, " + Count(c.Triangles, "triangle", "triangles") +
                    " each a quad with a repeated corner), " + Count(b.Set.Textures.size(), "texture", "textures"));
    r.Did.push_back("texels: " + std::to_string(b.ExactTexels) + " of " + std::to_string(b.OpaqueTexels) +
                    " opaque texels in their exact colour, the largest difference " +
                    Number(std::round(b.LargestDifference * 10) / 10) + " (OKLab x 100)");
    if (c.Merged) r.Changed.push_back(Count(c.Merged, "model position", "model positions") + " that coincide with another after rounding: merged");
    if (c.Degenerate) r.Changed.push_back(Count(c.Degenerate, "triangle", "triangles") + " without area after rounding to whole units: left out");
    if (c.Clamped) r.Changed.push_back(Count(c.Clamped, "texture coordinate", "texture coordinates") + " outside one copy of the texture: clamped to its edge");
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
    ChooseScale(b);
    KeepNodes(b);
    PlaceNodes(b);
    NameFiles(b);
    WriteFaces(b);
    PlaceSubObjects(b);
    WriteFiles(b);
    MakeTextures(b);
    Summarise(b);
    return std::move(b.Set);
}

}  // namespace shpimport
