/*
 * Packs a scene's files into the extras of a glTF scene and takes them out again, telling whether
 * the model still shows the same triangles. StoreSourceFiles adds the world positions of all
 * corners and a description of the nodes, so it has to run once the geometry is complete.
 * LoadSourceFiles decodes the files, brings their names to one form with FolderPath, checks the
 * set, and compares the stored corners with the present ones. The node description is left for
 * PutEditsBack to read.
 */
#include "tools/roundtrip/source_files.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "tools/roundtrip/carried_names.h"
#include "platform/letter_case.h"
#include "tools/roundtrip/gltf_space.h"

namespace roundtrip {
namespace {

constexpr const char* Key = "shpview";

constexpr const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Names and contents can hold any bytes, which JSON strings cannot, so both are stored in this
// form. Three bytes become four digits, and "=" fills up the last group: "A" becomes "QQ==".
std::string Base64(const std::string& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t stop bytes above 127 from being sign-extended into the other bits.
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], Digits[(v >> 6) & 63], Digits[v & 63]};
    }
    if (i + 1 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8;
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], Digits[(v >> 6) & 63], '='};
    }
    return out;
}

// false for text that is not base64 as Base64 writes it.
bool FromBase64(const std::string& in, std::string& out) {
    out.clear();
    // Every group has four characters, padding included. Empty text passes and gives an empty
    // result.
    if (in.size() % 4) return false;
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // strchr also finds the closing zero of Digits, so a zero character has to be ruled
            // out first.
            const char* at = c ? std::strchr(Digits, c) : nullptr;
            // Padding is accepted only in the last two places of the last group; a "=" elsewhere
            // is not among the digits and fails below.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            // The test of pad refuses a digit after padding, as in "QQ=A".
            if (!at || pad) return false;
            v = v << 6 | uint32_t(at - Digits);
        }
        // v holds 24 bits, and each "=" takes away one byte from the end: "QQ==" yields only the
        // top byte, "A".
        out += char(v >> 16);
        if (pad < 2) out += char((v >> 8) & 0xFF);
        if (pad < 1) out += char(v & 0xFF);
    }
    return true;
}

// The distance within which a point counts as the same: the rounding of
// another program's re-export moves points by far less.
double Tolerance(const std::vector<Point>& points) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const Point& p : points)
        for (double v : p) lo = std::min(lo, v), hi = std::max(hi, v);
    // One spread is taken over all three axes together: coordinates from -20 to 30 give about
    // 0.0005. The added 1e-9 keeps the result above zero when all coordinates are equal, since
    // SamePoints divides by it.
    return points.empty() ? 0 : 1e-5 * (hi - lo) + 1e-9;
}

// True when b holds the points of a, each within tol, as many times.
bool SamePoints(const std::vector<Point>& a, const std::vector<Point>& b, double tol) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    // Points within tol of each other differ by at most half a cell on each axis, so a match lies
    // in the same cell or a neighbouring one. Looking at 27 cells replaces comparing every pair.
    const double cell = 2 * tol;
    using Key = std::array<int64_t, 3>;
    const auto key = [cell](const Point& p) {
        return Key{int64_t(std::floor(p[0] / cell)), int64_t(std::floor(p[1] / cell)), int64_t(std::floor(p[2] / cell))};
    };
    std::map<Key, std::vector<size_t>> grid;
    for (size_t i = 0; i < b.size(); ++i) grid[key(b[i])].push_back(i);
    // Each point of b serves one point of a, so a corner shared by four triangles must occur four
    // times on both sides.
    std::vector<bool> used(b.size(), false);
    for (const Point& p : a) {
        const Key k = key(p);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    const auto it = grid.find(Key{k[0] + dx, k[1] + dy, k[2] + dz});
                    if (it == grid.end()) continue;
                    for (size_t i : it->second)
                        if (!used[i] && std::fabs(b[i][0] - p[0]) <= tol && std::fabs(b[i][1] - p[1]) <= tol &&
                            std::fabs(b[i][2] - p[2]) <= tol) {
                            used[i] = found = true;
                            break;
                        }
                }
        if (!found) return false;
    }
    return true;
}

// A negative defaultScene means scene 0; null when the model has no such scene.
tinygltf::Scene* DefaultScene(tinygltf::Model& m) {
    const int i = m.defaultScene >= 0 ? m.defaultScene : 0;
    return size_t(i) < m.scenes.size() ? &m.scenes[size_t(i)] : nullptr;
}

}  // namespace

// Call it after the nodes, meshes and buffers are complete, because corner positions and poses are
// recorded as they are now. Without a scene it does nothing.
void StoreSourceFiles(tinygltf::Model& model, const std::vector<SourceFile>& files, double scale,
                      const std::vector<CarriedNode>& nodes) {
    tinygltf::Scene* scene = DefaultScene(model);
    if (!scene) return;
    tinygltf::Value::Array list;
    for (const SourceFile& s : files) {
        tinygltf::Value::Object o;
        o["name"] = tinygltf::Value(Base64(s.Name));
        o["data"] = tinygltf::Value(Base64(s.Bytes));
        list.emplace_back(std::move(o));
    }
    tinygltf::Value::Array corners;
    // Written as one flat list, x, y, z for each corner, which LoadSourceFiles cuts into threes
    // again.
    for (const Point& p : WorldCorners(model))
        for (double v : p) corners.emplace_back(v);
    tinygltf::Value::Object ours;
    ours["version"] = tinygltf::Value(1);
    ours["corners"] = tinygltf::Value(std::move(corners));
    ours["files"] = tinygltf::Value(std::move(list));
    ours["scale"] = tinygltf::Value(scale);
    tinygltf::Value::Array carried;
    for (const CarriedNode& c : nodes) {
        if (c.Node < 0 || size_t(c.Node) >= model.nodes.size()) continue;
        const tinygltf::Node& n = model.nodes[size_t(c.Node)];
        // The pose at export is what PutEditsBack later holds against the node's pose to see
        // whether it was turned.
        const Pose rest = RestPose(n);
        tinygltf::Value::Object o;
        o["name"] = tinygltf::Value(n.name);
        o["parent"] = tinygltf::Value(c.Parent);
        o["subobj"] = tinygltf::Value(int(c.SubObjectLine));
        tinygltf::Value::Array t, r, lines;
        for (double v : rest.T) t.emplace_back(v);
        for (double v : rest.R) r.emplace_back(v);
        for (int32_t line : c.CornerLines) lines.emplace_back(int(line));
        o["translation"] = tinygltf::Value(std::move(t));
        o["rotation"] = tinygltf::Value(std::move(r));
        if (!lines.empty()) o["lines"] = tinygltf::Value(std::move(lines));   // an empty list is written as null
        tinygltf::Value::Array prims;
        if (n.mesh >= 0 && size_t(n.mesh) < model.meshes.size())
            for (const tinygltf::Primitive& p : model.meshes[size_t(n.mesh)].primitives) {
                // MeshCorners skips the same primitives; if the two tests differed, unchanged
                // models would seem to have other faces.
                if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
                tinygltf::Value::Object prim;
                prim["material"] = tinygltf::Value(p.material >= 0 && size_t(p.material) < model.materials.size()
                                                       ? model.materials[size_t(p.material)].name
                                                       : std::string());
                // For an indexed primitive the number of indices is the number of corners, three
                // per triangle.
                prim["corners"] = tinygltf::Value(p.indices >= 0 && size_t(p.indices) < model.accessors.size()
                                                      ? int(model.accessors[size_t(p.indices)].count)
                                                      : 0);
                prims.emplace_back(std::move(prim));
            }
        if (!prims.empty()) o["primitives"] = tinygltf::Value(std::move(prims));
        carried.emplace_back(std::move(o));
    }
    if (!carried.empty()) ours["nodes"] = tinygltf::Value(std::move(carried));
    // Starts from the extras already there, so entries under other keys survive; an earlier entry
    // under this key is replaced.
    tinygltf::Value::Object extras = scene->extras.IsObject() ? scene->extras.Get<tinygltf::Value::Object>() : tinygltf::Value::Object{};
    extras[Key] = tinygltf::Value(std::move(ours));
    scene->extras = tinygltf::Value(std::move(extras));
}

// None means nothing is carried, and problem is left alone. Damaged empties files and gives the
// reason. Matches and Edited both return the files; they differ only in whether the triangles are
// still where they were.
Carried LoadSourceFiles(const tinygltf::Model& model, std::vector<SourceFile>& files, std::string* problem) {
    files.clear();
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (size_t(sceneIndex) >= model.scenes.size()) return Carried::None;
    const tinygltf::Value& extras = model.scenes[size_t(sceneIndex)].extras;
    if (!extras.IsObject() || !extras.Has(Key)) return Carried::None;
    const auto damaged = [&](const std::string& why) {
        files.clear();
        if (problem) *problem = why;
        return Carried::Damaged;
    };
    const tinygltf::Value& ours = extras.Get(Key);
    // An empty list of corners (a scene of particles alone) is not written.
    if (!ours.IsObject() || !ours.Has("files") || !ours.Get("files").IsArray() ||
        (ours.Has("corners") && !ours.Get("corners").IsArray()))
        return damaged("the list of its files is not there or not a list");
    const tinygltf::Value& list = ours.Get("files");
    std::map<std::string, size_t> byPath;
    std::vector<std::string> through;
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& f = list.Get(int(i));
        if (!f.IsObject() || !f.Has("name") || !f.Has("data") || !f.Get("name").IsString() || !f.Get("data").IsString())
            return damaged("file " + std::to_string(i + 1) + " has no name or no contents");
        SourceFile s;
        if (!FromBase64(f.Get("name").Get<std::string>(), s.Name))
            return damaged("the name of file " + std::to_string(i + 1) + " is not base64");
        if (!FromBase64(f.Get("data").Get<std::string>(), s.Bytes))
            return damaged("the contents of " + s.Name + " are not base64");
        // Folders that a ".." steps back out of are gathered over all files, to be added once the
        // names are known.
        const std::string path = FolderPath(s.Name, &through);
        if (path.empty()) return damaged("the name " + s.Name + " leads out of the scene's folder");
        const auto known = byPath.find(path);
        // Two spellings such as "A.SHP" and "./A.SHP" lead to one path. Equal contents are kept
        // once; different contents leave no way to tell which is meant.
        if (known != byPath.end()) {
            if (files[known->second].Bytes != s.Bytes)
                return damaged("the names " + s.Name + " and " + files[known->second].Name + " open one file, with other contents");
            continue;
        }
        s.Name = path;
        byPath.emplace(path, files.size());
        files.push_back(std::move(s));
    }
    if (files.empty()) return damaged("the list of its files is empty");
    // A folder passed through before a ".." is found by the viewer ignoring
    // case: one the files make already serves.
    std::set<std::string> made;
    for (const SourceFile& f : files)
        for (size_t slash = f.Name.find('/'); slash != std::string::npos; slash = f.Name.find('/', slash + 1))
            made.insert(plat::LowerAscii(f.Name.substr(0, slash)));
    for (const std::string& dir : through) {
        // insert both tests and records, so a folder is added once, and not at all when a file's
        // path already creates it.
        if (!made.insert(plat::LowerAscii(dir)).second) continue;
        if (byPath.count(dir)) return damaged("the name " + dir + " is a file and a folder a name passes through");
        SourceFile folder;
        folder.Name = dir;
        folder.Folder = true;
        files.push_back(std::move(folder));
    }
    // Names that stay inside but that the viewer would not take, and scene
    // files that lead it elsewhere.
    if (const std::string why = CarriedSetProblem(files); !why.empty()) return damaged(why);
    // StoreSourceFiles may have had no corners to write, so a missing list is read as an empty
    // one.
    const tinygltf::Value list2 = ours.Has("corners") ? ours.Get("corners") : tinygltf::Value(tinygltf::Value::Array{});
    std::vector<Point> stored;
    if (list2.ArrayLen() % 3) return damaged("its list of corners does not hold whole points");
    for (size_t i = 0; i < list2.ArrayLen(); i += 3) {
        Point p{};
        for (size_t c = 0; c < 3; ++c) {
            const tinygltf::Value& v = list2.Get(int(i + c));
            if (!v.IsNumber()) return damaged("its list of corners holds something other than numbers");
            p[c] = v.GetNumberAsDouble();
        }
        stored.push_back(p);
    }
    const std::vector<Point> now = WorldCorners(model);
    // The order of corners does not matter, since another program may reorder them. The tolerance
    // comes from the stored points, so a corner dragged far away cannot widen it and hide other
    // changes.
    return SamePoints(stored, now, Tolerance(stored)) ? Carried::Matches : Carried::Edited;
}

// Works on the text alone and keeps the letter case. "maps/../tex\A.PCX" gives "tex/A.PCX" and
// adds "maps" to through. An empty result means refused, and also covers names that cancel out,
// such as "a/..".
std::string FolderPath(const std::string& name, std::vector<std::string>* through) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos) return "";
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is handled like those before a separator.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        const std::string part = name.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
            continue;
        }
        // A ".." with nothing left to take back would leave the folder.
        if (parts.empty()) return "";
        if (through) {
            std::string dir;
            for (const std::string& p : parts) dir += (dir.empty() ? "" : "/") + p;
            // Appended without clearing, so LoadSourceFiles can collect from many names into one
            // list; it sorts out repeats itself.
            through->push_back(dir);
        }
        parts.pop_back();
    }
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : "/") + p;
    return path;
}

// Stricter than FolderPath: it refuses "." and ".." outright where FolderPath works them out.
// Empty parts, as in "a//b", pass.
bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            const std::string part = name.substr(start, i - start);
            if (part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
            start = i + 1;
        }
    return true;
}

}  // namespace roundtrip
