/*
 * Carries point movements made in another program back into the text of the scene files a model
 * holds. The extras written by StoreSourceFiles describe the nodes as exported, with one point
 * line for each triangle corner. PutEditsBack matches them with the model's present nodes, gathers
 * a wanted position for each point line, and rewrites text only once every node has passed. Each
 * scene file is parsed once and shared by the nodes that use it. A change that point positions
 * cannot express ends the work with a reason.
 */
#include "tools/roundtrip/edits.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/letter_case.h"
#include "scene/fields.h"
#include "scene/loader.h"
#include "textdoc/textdoc.h"
#include "tools/roundtrip/gltf_space.h"

namespace roundtrip {
namespace {

// StoreSourceFiles writes under the same key, so both constants must stay equal or no export is
// recognised.
constexpr const char* Key = "shpview";
// ViewNodes compares this name and the next exactly; renaming either node makes PutEditsBack
// refuse the model.
constexpr const char* TiltName = "shpview tilt";
constexpr const char* TurnName = "shpview turn";

// Points into the model's own extras, so it is good only while the model lives unchanged. A
// negative defaultScene falls back to scene 0. A result that is not null also proves that this
// scene exists, which ViewNodes relies on when it indexes the scene list.
const tinygltf::Value* Ours(const tinygltf::Model& model) {
    const int i = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (size_t(i) >= model.scenes.size()) return nullptr;
    const tinygltf::Value& extras = model.scenes[size_t(i)].extras;
    if (!extras.IsObject() || !extras.Has(Key) || !extras.Get(Key).IsObject()) return nullptr;
    return &extras.Get(Key);
}

// The numbers of a list, false when it is not a list of n numbers (n 0:
// any number of them).
bool Numbers(const tinygltf::Value& v, size_t n, std::vector<double>& out) {
    // Emptied first because ReadStoredNodes passes the same vector each time. After false it may
    // still hold the numbers that came before the bad one.
    out.clear();
    if (!v.IsArray() || (n && v.ArrayLen() != n)) return false;
    for (size_t i = 0; i < v.ArrayLen(); ++i) {
        if (!v.Get(int(i)).IsNumber()) return false;
        out.push_back(v.Get(int(i)).GetNumberAsDouble());
    }
    return true;
}

// One node as it was at export. Parent is an index into the same list, not into the model's nodes,
// and is -1 for the first entry. Lines holds one point line per triangle corner, in the order
// MeshCorners returns the corners.
struct StoredNode {
    std::string Name;
    int Parent = -1;
    int32_t SubObjectLine = 0;
    std::array<double, 3> T{};
    std::array<double, 4> R{0, 0, 0, 1};
    std::vector<int32_t> Lines;
    std::vector<std::pair<std::string, size_t>> Primitives;   // material name and corners of each
};

// Checks types and ranges before each value is used, since another program has rewritten the
// extras in between. One bad entry fails the whole list; nodes may then hold the entries before
// it.
bool ReadStoredNodes(const tinygltf::Value& ours, std::vector<StoredNode>& nodes) {
    if (!ours.Has("nodes") || !ours.Get("nodes").IsArray()) return false;
    const tinygltf::Value& list = ours.Get("nodes");
    std::vector<double> v;
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& o = list.Get(int(i));
        StoredNode n;
        if (!o.IsObject() || !o.Has("name") || !o.Get("name").IsString() || !o.Has("parent") ||
            !o.Get("parent").IsInt() || !o.Has("subobj") || !o.Get("subobj").IsInt())
            return false;
        n.Name = o.Get("name").Get<std::string>();
        n.Parent = o.Get("parent").Get<int>();
        n.SubObjectLine = o.Get("subobj").Get<int>();
        // A parent must come earlier in the list, and the first entry alone has none: entry 2 may
        // name 0 or 1, but not 2 or -1. PutEditsBack depends on this order when it looks up what
        // it already found for the parent.
        if (n.Parent < -1 || n.Parent >= int(i) || (n.Parent < 0) != (i == 0)) return false;
        if (!o.Has("translation") || !Numbers(o.Get("translation"), 3, v)) return false;
        std::copy(v.begin(), v.end(), n.T.begin());
        if (!o.Has("rotation") || !Numbers(o.Get("rotation"), 4, v)) return false;
        std::copy(v.begin(), v.end(), n.R.begin());
        // StoreSourceFiles leaves out empty lists, so a missing "primitives" or "lines" means a
        // node without triangles and is no error.
        if (o.Has("primitives")) {
            const tinygltf::Value& prims = o.Get("primitives");
            if (!prims.IsArray()) return false;
            for (size_t k = 0; k < prims.ArrayLen(); ++k) {
                const tinygltf::Value& p = prims.Get(int(k));
                if (!p.IsObject() || !p.Has("material") || !p.Get("material").IsString() || !p.Has("corners") ||
                    !p.Get("corners").IsInt())
                    return false;
                if (p.Get("corners").Get<int>() < 0) return false;
                n.Primitives.push_back({p.Get("material").Get<std::string>(), size_t(p.Get("corners").Get<int>())});
            }
        }
        if (o.Has("lines")) {
            if (!Numbers(o.Get("lines"), 0, v)) return false;
            for (double line : v) {
                // Written as a negated range so that NaN fails too; the upper bound keeps the cast
                // to int32_t defined.
                if (!(line >= 1 && line <= 2147483647.0)) return false;
                n.Lines.push_back(int32_t(line));
            }
        }
        nodes.push_back(std::move(n));
    }
    return !nodes.empty();
}

using Whole = std::array<int64_t, 3>;

// What a scene file says where edits land: its points by line, the first
// point line of each vertex number, the anchor and file of each "subobj"
// line (of the first top-level "#object" block, as the loader reads it).
struct FileLines {
    std::map<int32_t, Whole> Points;
    std::map<int32_t, int32_t> LineOfId;
    // The anchor is a vertex number, not a line; LineOfId turns it into the point line that has to
    // change.
    std::map<int32_t, std::pair<int32_t, std::string>> SubObjects;
};

FileLines ReadFileLines(const std::string& bytes) {
    FileLines out;
    textdoc::OwnedDocument doc;
    textdoc::LoadDocumentFromBytes(doc.Doc, scene::SceneKeywords(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                   bytes.size());
    for (const textdoc::DocLine* block = doc.Doc.Head; block; block = block->Next) {
        if (block->Kind != textdoc::LineBlock || block->Token != "#object") continue;
        textdoc::LineCursor cursor;
        for (textdoc::DocLine* l = textdoc::FindFirstLine(cursor, block->Children, "point", false); l;
             l = textdoc::FindNextLine(cursor)) {
            const scene::PointFields p = scene::ParsePoint(l->Rest);
            // Every point line is kept here, even when its vertex number was used before, because
            // mesh corners refer to lines and not to vertex numbers.
            out.Points[l->Number] = {p.Position.X, p.Position.Y, p.Position.Z};
            out.LineOfId.emplace(p.Id, l->Number);
        }
        for (textdoc::DocLine* l = textdoc::FindFirstLine(cursor, block->Children, "subobj", false); l;
             l = textdoc::FindNextLine(cursor)) {
            const scene::SubObjectFields s = scene::ParseSubObject(l->Rest);
            out.SubObjects[l->Number] = {s.Anchor, s.File};
        }
        // Lines of later blocks stay unknown, so a corner that names one of them makes
        // PutEditsBack refuse the edit.
        break;
    }
    return out;
}

// The lines of a text with their ends ("\n", "\r" or "\r\n"), as the
// document reader counts them.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        // "\r\n" is one end, not two; counting it twice would shift every later line number.
        // "a\r\nb" gives "a\r\n" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    // A last line without an end is kept as it is, so joining the lines again gives back the same
    // bytes.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// line with the first "( ... )" after its keyword written as p; false when
// it has none.
bool RewritePoint(std::string& line, const Whole& p) {
    const size_t open = line.find('(');
    if (open == std::string::npos) return false;
    const size_t close = line.find(')', open);
    const std::string triple = "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    // Only the bracketed part changes, so the rest of the line and its end survive: "(1, 2, 3) x"
    // with 4, 5, 6 becomes "(4, 5, 6) x". Without a ")" everything up to the line end is replaced.
    line.replace(open, close == std::string::npos ? line.find_first_of("\r\n", open) - open : close + 1 - open, triple);
    return true;
}

// The carried file a scene names: the same path, else the first in byte
// order that is the same ignoring case (as the viewer looks it up).
const SourceFile* FindFile(const std::vector<SourceFile>& files, const std::string& name) {
    // Brings the name to the form LoadSourceFiles stores, with "/" between parts and "." and ".."
    // worked out. A name that leaves the folder comes back empty and finds nothing.
    const std::string path = FolderPath(name);
    if (path.empty()) return nullptr;
    const SourceFile* best = nullptr;
    for (const SourceFile& f : files) {
        if (f.Folder) continue;
        if (f.Name == path) return &f;
        // Taking the smallest name makes the choice independent of the order of the list; an exact
        // match found later still wins.
        if (plat::SameIgnoringCase(f.Name, path) && (!best || f.Name < best->Name)) best = &f;
    }
    return best;
}

// The corners of the triangles of a mesh, primitive by primitive, in the
// mesh's own space; the material name and corner count of each triangle
// primitive.
bool MeshCorners(const tinygltf::Model& g, int mesh, std::vector<Point>& corners,
                 std::vector<std::pair<std::string, size_t>>& primitives) {
    // A node without a mesh is valid and simply has no corners.
    if (mesh < 0) return true;
    if (size_t(mesh) >= g.meshes.size()) return false;
    std::string error;
    for (const tinygltf::Primitive& p : g.meshes[size_t(mesh)].primitives) {
        // Mode -1 means the file gave none, and glTF's default is triangles. StoreSourceFiles uses
        // the same test, so both lists of primitives line up.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
        const auto pos = p.attributes.find("POSITION");
        std::vector<double> xyz, idx;
        if (pos == p.attributes.end() || !ReadAccessor(g, pos->second, 3, xyz, error)) return false;
        if (p.indices >= 0) {
            if (!ReadAccessor(g, p.indices, 1, idx, error)) return false;
        } else {
            // Without indices the positions themselves are the corners, in order.
            for (size_t i = 0; i < xyz.size() / 3; ++i) idx.push_back(double(i));
        }
        if (idx.size() % 3) return false;
        for (double v : idx) {
            // Tested before the value is used as an index, so a bad index refuses the mesh and
            // does not read past the positions.
            if (v < 0 || size_t(v) >= xyz.size() / 3) return false;
            corners.push_back({xyz[size_t(v) * 3], xyz[size_t(v) * 3 + 1], xyz[size_t(v) * 3 + 2]});
        }
        const std::string material =
            p.material >= 0 && size_t(p.material) < g.materials.size() ? g.materials[size_t(p.material)].name : "";
        // The material is noted by name, so a program that only renumbers the materials has not
        // changed anything here.
        primitives.push_back({material, idx.size()});
    }
    return true;
}

bool NearlyIdentity(const Pose& p, double tol) {
    for (double t : p.T)
        if (std::fabs(t) > tol) return false;
    for (double s : p.S)
        if (std::fabs(s - 1) > 1e-6) return false;
    // A quaternion and its negative are the same rotation, so w may be near 1 or near -1. A vector
    // part close to zero is accepted as well.
    return std::fabs(std::fabs(p.R[3]) - 1) <= 1e-9 || std::fabs(p.R[0]) + std::fabs(p.R[1]) + std::fabs(p.R[2]) <= 1e-6;
}

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::optional<double> WrittenScale(const tinygltf::Model& model) {
    const tinygltf::Value* ours = Ours(model);
    if (!ours || !ours->Has("scale") || !ours->Get("scale").IsNumber()) return std::nullopt;
    const double s = ours->Get("scale").GetNumberAsDouble();
    // PutEditsBack divides positions by the scale, so zero, negative and non-finite values count
    // as not told.
    if (!std::isfinite(s) || s <= 0) return std::nullopt;
    return s;
}

std::vector<int> ViewNodes(const tinygltf::Model& model) {
    if (!Ours(model)) return {};
    const int i = model.defaultScene >= 0 ? model.defaultScene : 0;
    const std::vector<int>& roots = model.scenes[size_t(i)].nodes;
    // The tilt node must be the only root and the turn node its only child; anything added beside
    // them gives an empty result.
    if (roots.size() != 1 || roots[0] < 0 || size_t(roots[0]) >= model.nodes.size()) return {};
    const tinygltf::Node& tilt = model.nodes[size_t(roots[0])];
    if (tilt.name != TiltName || tilt.children.size() != 1 || tilt.children[0] < 0 ||
        size_t(tilt.children[0]) >= model.nodes.size() || model.nodes[size_t(tilt.children[0])].name != TurnName)
        return {};
    return {roots[0], tilt.children[0]};
}

// Runs in three stages: match the nodes, ask for a position for each point line, then write the
// lines that differ. Asking for all positions before writing lets a point shared by several
// triangles or nodes be checked for agreement. After a failure only Why counts, since Files may
// already be partly rewritten.
PutBack PutEditsBack(const tinygltf::Model& g, const std::vector<SourceFile>& files) {
    PutBack out;
    const auto fail = [&out](const std::string& why) {
        out.Why = why;
        return out;
    };
    const tinygltf::Value* ours = Ours(g);
    std::vector<StoredNode> stored;
    const std::optional<double> written = WrittenScale(g);
    if (!ours || !written || !ReadStoredNodes(*ours, stored))
        return fail("it does not tell where its points come from (an earlier shpexport wrote it)");
    const double scale = *written;
    const std::vector<int> view = ViewNodes(g);
    if (view.empty()) return fail("its view's tilt and turn nodes are not at its top any more");

    // The nodes by name, each once, and their parents.
    std::map<std::string, int> byName;
    std::vector<int> parent(g.nodes.size(), -1);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        // A name used more than once is marked -1. That matters only if a stored node has this
        // name, because it is then unclear which node is meant.
        if (!byName.emplace(g.nodes[i].name, int(i)).second) byName[g.nodes[i].name] = -1;
        for (int c : g.nodes[i].children)
            if (c >= 0 && size_t(c) < g.nodes.size()) parent[size_t(c)] = int(i);
    }
    std::vector<int> found;
    std::vector<bool> ours_(g.nodes.size(), false);
    ours_[size_t(view[0])] = ours_[size_t(view[1])] = true;
    for (const StoredNode& n : stored) {
        const auto it = byName.find(n.Name);
        if (it == byName.end() || it->second < 0) return fail("its node " + n.Name + " is not there once any more");
        // The first stored node must hang on the turn node, the others on the node already found
        // for their parent. Under another parent, a node's position would be measured from a
        // different place.
        const int want = n.Parent < 0 ? view[1] : found[size_t(n.Parent)];
        if (parent[size_t(it->second)] != want) return fail("its node " + n.Name + " hangs on another node now");
        found.push_back(it->second);
        ours_[size_t(it->second)] = true;
    }
    // A node added since with faces of its own.
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        std::vector<Point> corners;
        std::vector<std::pair<std::string, size_t>> prims;
        // Added nodes without triangles, such as cameras or lights, are let through; there is no
        // point line to which new faces could belong.
        if (!ours_[i] && MeshCorners(g, g.nodes[i].mesh, corners, prims) && !corners.empty())
            return fail("it has a node with faces that shpexport did not write (" + g.nodes[i].name + ")");
    }

    // Every point line asked for a position: (file, line) -> position and
    // who asked first.
    struct Ask {
        Whole P;
        std::string Who;
    };
    // Keyed by pointers into files, which therefore must not change or move until the moves are
    // collected.
    std::map<std::pair<const SourceFile*, int32_t>, Ask> asked;
    std::map<const SourceFile*, FileLines> read;
    // Parses a file on first use and keeps the result. References to map entries stay valid when
    // others are added, so a host's lines can be held while a sub-object's file is read.
    const auto linesOf = [&](const SourceFile* f) -> const FileLines& {
        auto it = read.find(f);
        if (it == read.end()) it = read.emplace(f, ReadFileLines(f->Bytes)).first;
        return it->second;
    };
    // An export position (metres, export axes) as a scene point.
    bool outOfRange = false;
    const auto toScene = [&](const Point& p) {
        Whole q{};
        // Y and z change sign between the two spaces. At scale 0.01 the export position (0.1,
        // -0.2, 0.3) becomes (10, 20, -30).
        const double v[3] = {p[0] / scale, -p[1] / scale, -p[2] / scale};
        for (int c = 0; c < 3; ++c) {
            // The negated test also catches NaN. Such a value is noted as 0, because rounding it
            // could overflow; the flag makes the whole edit fail later.
            if (!(std::fabs(v[c]) <= 32767)) outOfRange = true;
            q[size_t(c)] = std::fabs(v[c]) <= 32767 ? std::llround(v[c]) : 0;
        }
        return q;
    };
    std::string conflict;
    const auto ask = [&](const SourceFile* f, int32_t line, const Whole& p, const std::string& who) {
        // The first asker's position stays. Asking again for the same place is normal, as
        // neighbouring triangles share points; only a different place is a conflict, and the first
        // one found is reported.
        const auto [it, isNew] = asked.emplace(std::make_pair(f, line), Ask{p, who});
        if (!isNew && it->second.P != p && conflict.empty())
            conflict = "the point of line " + std::to_string(line) + " of " + f->Name + " would go to two places (" +
                       it->second.Who + ", " + who + ")";
    };

    std::vector<const SourceFile*> fileOf(stored.size(), nullptr);
    for (size_t k = 0; k < stored.size(); ++k) {
        const StoredNode& n = stored[k];
        const tinygltf::Node& node = g.nodes[size_t(found[k])];
        const Pose pose = node.matrix.size() == 16 ? Pose{} : RestPose(node);
        // A matrix is not split into translation, rotation and scale here, so it could not be
        // compared with the stored pose.
        if (node.matrix.size() == 16) return fail("its node " + n.Name + " has a matrix now");
        for (double s : pose.S)
            if (std::fabs(s - 1) > 1e-6) return fail("its node " + n.Name + " was scaled");
        if (n.Parent < 0) {
            fileOf[k] = FindFile(files, scene::SceneFileName);
            // No point line holds the place of the top object, so a movement of its node cannot be
            // written. The tolerance is a millionth of a scene unit, expressed in metres.
            if (!NearlyIdentity(pose, 1e-6 * scale)) return fail("its node " + n.Name + " was moved or turned");
        } else {
            double dot = 0, len = 0;
            for (int c = 0; c < 4; ++c) dot += pose.R[size_t(c)] * n.R[size_t(c)], len += pose.R[size_t(c)] * pose.R[size_t(c)];
            // For unit quaternions the dot product is the cosine of half the angle between them,
            // and its sign does not matter. The limit lets through turns of up to about 0.16
            // degrees. A zero quaternion gives NaN and is refused.
            if (!(std::fabs(dot) / std::sqrt(len) >= 1 - 1e-6)) return fail("its node " + n.Name + " was turned");
            // Never null here: the parent comes earlier in the list, and a node whose file is not
            // found ends the work below.
            const SourceFile* host = fileOf[size_t(n.Parent)];
            const FileLines& hostLines = linesOf(host);
            const auto sub = hostLines.SubObjects.find(n.SubObjectLine);
            if (sub == hostLines.SubObjects.end()) return fail("the node " + n.Name + " has no \"subobj\" line");
            fileOf[k] = FindFile(files, sub->second.second);
            const auto anchor = hostLines.LineOfId.find(sub->second.first);
            if (anchor == hostLines.LineOfId.end()) return fail("the node " + n.Name + " hangs on no point");
            // Asked even when the node has not moved. If a face of the host uses the anchor point
            // too, moving only one of the two shows up as a conflict.
            ask(host, anchor->second, toScene({pose.T[0], pose.T[1], pose.T[2]}), "where " + n.Name + " hangs");
        }
        if (!fileOf[k]) return fail("the scene file of node " + n.Name + " is not among its files");

        std::vector<Point> corners;
        std::vector<std::pair<std::string, size_t>> prims;
        if (!MeshCorners(g, node.mesh, corners, prims)) return fail("the mesh of node " + n.Name + " cannot be read");
        // Equal lengths make it valid to pair corner t with line t below; the primitives must also
        // agree in order, material name and corner count.
        if (corners.size() != n.Lines.size() || prims != n.Primitives)
            return fail("the faces or materials of node " + n.Name + " are others now");
        const FileLines& own = linesOf(fileOf[k]);
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            std::array<Whole, 3> was{};
            for (size_t c = 0; c < 3; ++c) {
                const auto p = own.Points.find(n.Lines[t + c]);
                if (p == own.Points.end())
                    return fail("node " + n.Name + " names a point line that " + fileOf[k]->Name + " does not have");
                was[c] = p->second;
            }
            // Another program may start a triangle at another corner: the
            // turn of its corners whose shape, wherever the triangle went,
            // is closest to the one it had.
            int best = 0;
            double bestOff = HUGE_VAL;
            for (int r = 0; r < 3; ++r) {
                std::array<std::array<double, 3>, 3> now{};
                std::array<double, 3> meanNow{}, meanWas{};
                for (size_t c = 0; c < 3; ++c)
                    for (size_t a = 0; a < 3; ++a) {
                        const Point& q = corners[t + (c + size_t(r)) % 3];
                        // Scene units without rounding, with the same signs as toScene, so that
                        // small differences in shape still count.
                        now[c][a] = (a == 0 ? q[a] : -q[a]) / scale;
                        meanNow[a] += now[c][a] / 3;
                        meanWas[a] += double(was[c][a]) / 3;
                    }
                double off = 0;
                for (size_t c = 0; c < 3; ++c)
                    for (size_t a = 0; a < 3; ++a) {
                        // Subtracting the means removes the movement. If (0,0,0), (4,0,0), (0,2,0)
                        // comes back as (14,0,0), (10,2,0), (10,0,0), turn r = 2 pairs the corners
                        // with a difference of zero, and the triangle has simply moved by 10.
                        const double d = (now[c][a] - meanNow[a]) - (double(was[c][a]) - meanWas[a]);
                        off += d * d;
                    }
                // The small margin keeps the earlier turn when two fit equally well, so
                // equal-sided or collapsed triangles are not turned by rounding noise.
                if (off < bestOff - 1e-9) best = r, bestOff = off;
            }
            for (size_t c = 0; c < 3; ++c)
                ask(fileOf[k], n.Lines[t + c], toScene(corners[t + (c + size_t(best)) % 3]), "a corner of " + n.Name);
        }
    }
    // Comes before the conflict because positions out of range were noted as 0 and might cause a
    // conflict that is not real.
    if (outOfRange) return fail("a point was moved beyond the viewer's 16-bit coordinates");
    if (!conflict.empty()) return fail(conflict);

    // The moved points into their lines.
    std::map<const SourceFile*, std::map<int32_t, Whole>> moves;
    for (const auto& [where, a] : asked) {
        const FileLines& lines = linesOf(where.first);
        const auto now = lines.Points.find(where.second);
        // Compared in whole units, so drift from a re-export changes nothing: at scale 0.01 a
        // corner at 0.1003 still rounds to 10. Files without an entry here keep their bytes.
        if (now != lines.Points.end() && now->second != a.P) moves[where.first][where.second] = a.P;
    }
    out.Files = files;
    for (SourceFile& f : out.Files) {
        const SourceFile* original = nullptr;
        // The moves are keyed by entries of files, while f is a copy in out.Files; the name leads
        // back to the original.
        for (const SourceFile& o : files)
            if (o.Name == f.Name && !o.Folder) original = &o;
        const auto m = original ? moves.find(original) : moves.end();
        if (m == moves.end()) continue;
        std::vector<std::string> text = SplitLines(f.Bytes);
        for (const auto& [line, p] : m->second) {
            if (line < 1 || size_t(line) > text.size() || !RewritePoint(text[size_t(line) - 1], p))
                return fail("line " + std::to_string(line) + " of " + f.Name + " cannot be written again");
        }
        std::string bytes;
        for (const std::string& l : text) bytes += l;
        // The file must read as asked.
        const FileLines again = ReadFileLines(bytes);
        for (const auto& [line, p] : m->second) {
            const auto got = again.Points.find(line);
            if (got == again.Points.end() || got->second != p)
                return fail("line " + std::to_string(line) + " of " + f.Name + " does not read back as written");
        }
        f.Bytes = std::move(bytes);
        out.Moved.push_back(f.Name + ": " + Count(m->second.size(), "point", "points"));
    }
    // Also reached when nothing moved by a whole unit; Files then equals the input and Moved is
    // empty.
    out.Done = true;
    return out;
}

}  // namespace roundtrip
