#include "tools/shpimport/read_obj.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/model_file.h"
#include "tools/shpimport/polygon.h"

namespace shpimport {
namespace {

// The reader takes a material's whole line after "newmtl" as its name but
// only the first word after "usemtl": Blender's "usemtl Wall paper" found
// no material.  Blanks inside a usemtl name become Joiner, and every
// material name with blanks is known in that spelling too.
constexpr char Joiner = '\x1f';

std::string Joined(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '\t') c = Joiner;
    return name;
}

std::string JoinUsemtlNames(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        size_t k = line.find_first_not_of(" \t");
        if (k != std::string::npos && line.compare(k, 6, "usemtl") == 0 && k + 6 < line.size() &&
            (line[k + 6] == ' ' || line[k + 6] == '\t')) {
            const size_t first = line.find_first_not_of(" \t", k + 6);
            const size_t last = line.find_last_not_of(" \t\r\n");
            if (first != std::string::npos && last != std::string::npos && last > first)
                line = line.substr(0, first) + Joined(line.substr(first, last + 1 - first)) + line.substr(last + 1);
        }
        out += line;
        at = end;
    }
    return out;
}

// The file reader, with each name that has blanks also under its joined
// spelling.
struct JoinedNames : tinyobj::MaterialReader {
    tinyobj::MaterialReader& Files;
    explicit JoinedNames(tinyobj::MaterialReader& files) : Files(files) {}
    bool operator()(const std::string& id, std::vector<tinyobj::material_t>* materials, std::map<std::string, int>* map,
                    std::string* warn, std::string* err) override {
        const bool ok = Files(id, materials, map, warn, err);
        std::vector<std::pair<std::string, int>> more;
        for (const auto& [name, index] : *map)
            if (name.find_first_of(" \t") != std::string::npos) more.emplace_back(Joined(name), index);
        map->insert(more.begin(), more.end());
        return ok;
    }
};

// The first byte that no text file has (a picture or an archive renamed),
// or npos.
size_t NotText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = uint8_t(text[i]);
        if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A) return i;
    }
    return std::string::npos;
}

// The names after "mtllib" on each such line, as the OBJ reader finds the
// lines.  Blender writes one name, spaces and all; a list of several is
// read as such when the whole line names no file.
std::vector<std::pair<size_t, std::string>> MaterialLibraries(const std::string& text) {
    std::vector<std::pair<size_t, std::string>> out;
    size_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++line;
        size_t from = text.find_first_not_of(" \t", at);
        if (from != std::string::npos && from + 7 <= end && text.compare(from, 6, "mtllib") == 0 &&
            (text[from + 6] == ' ' || text[from + 6] == '\t')) {
            std::string name = text.substr(from + 7, end - from - 7);
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t')) name.pop_back();
            name.erase(0, name.find_first_not_of(" \t"));
            if (!name.empty()) out.push_back({line, name});
        }
        at = end + 1;
    }
    return out;
}

// The number of corners of each face of three or more, in file order, as
// the OBJ reader parses "f" lines: it keeps these counts in a byte each,
// so a face of more than 255 corners has to be counted again here.
std::vector<size_t> FaceSizes(const std::string& text) {
    std::vector<size_t> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        size_t i = text.find_first_not_of(" \t", at);
        if (i != std::string::npos && i + 1 < end && text[i] == 'f' && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            size_t n = 0;
            for (i += 1; i < end;) {
                i = text.find_first_not_of(" \t", i);
                if (i == std::string::npos || i >= end) break;
                ++n;
                i = std::min(end, text.find_first_of(" \t", i));
            }
            if (n >= 3) out.push_back(n);
        }
        at = end + 1;
    }
    return out;
}

// The OBJ reader's complaint in our words: it names the kind of line
// ("Failed parse `f' line(e.g. zero value for face index. line 2.)").
std::string Complaint(const std::string& err) {
    const size_t open = err.find('`'), close = err.find('\'', open + 1);
    const size_t at = err.find("line ", close == std::string::npos ? 0 : close + 1);
    if (open != std::string::npos && close != std::string::npos && at != std::string::npos) {
        const std::string kind = err.substr(open + 1, close - open - 1);
        const std::string line = err.substr(at + 5, err.find_first_not_of("0123456789", at + 5) - at - 5);
        if (!line.empty() && (kind == "f" || kind == "l" || kind == "p" || kind == "vw"))
            return "line " + line + ": " +
                   (kind == "f" ? "a face" : kind == "l" ? "a line" : kind == "p" ? "a point" : "a vertex weight") +
                   " names vertex 0 or counts back past the first vertex";
    }
    std::string why = err.substr(0, err.find('\n'));
    for (char& c : why)
        if (uint8_t(c) < 32 || c == 127) c = '?';
    return why;
}

// Gives the OBJ reader the material files read beforehand, all at its first
// mtllib line.
class ReadMaterials : public tinyobj::MaterialReader {
public:
    explicit ReadMaterials(const std::vector<std::string>& texts) : Texts(texts) {}
    bool operator()(const std::string&, std::vector<tinyobj::material_t>* materials, std::map<std::string, int>* map,
                    std::string* warn, std::string* err) override {
        if (Done) return true;
        Done = true;
        for (const std::string& t : Texts) {
            std::istringstream in(t);
            std::string w;
            tinyobj::LoadMtl(map, materials, &in, &w, err);
            if (warn) *warn += w;
        }
        return true;
    }

private:
    const std::vector<std::string>& Texts;
    bool Done = false;
};

std::vector<std::string> ReadLibraries(const std::string& name, const std::string& text, const std::string& baseDir,
                                       const ReadOptions& options, HeldCharge& held) {
    std::vector<std::string> texts;
    for (const auto& [line, wanted] : MaterialLibraries(text)) {
        NamedFile whole = ReadNamedFile(baseDir, wanted, options);
        std::vector<NamedFile> files;
        if (whole.Read || !whole.Missing || wanted.find_first_of(" \t") == std::string::npos) {
            files.push_back(std::move(whole));
        } else {
            std::istringstream parts(wanted);
            std::string part;
            bool all = true;
            while (parts >> part) {
                files.push_back(ReadNamedFile(baseDir, part, options));
                all = all && files.back().Read;
            }
            if (!all) files = {std::move(whole)};  // none of them: the name as it stands is missing
        }
        for (NamedFile& f : files) {
            if (!f.Read) throw ImportError{name + " line " + std::to_string(line) + ": mtllib " + f.Problem};
            held.Add(f.Bytes.size() * 4, name, "the material file " + wanted);
            texts.push_back(std::move(f.Bytes));
        }
    }
    return texts;
}

// The picture a material names, found in baseDir, decoded once however
// many materials name it.
struct Pictures {
    std::map<std::string, truecolour::RgbaPicture> Decoded;
};

}  // namespace

Model ReadObjText(const std::string& name, const std::string& text, const std::string& baseDir, const ReadOptions& options) {
    const size_t bad = NotText(text);
    if (bad != std::string::npos) throw ImportError{name + ": not an OBJ file (byte " + std::to_string(bad) + " is not text)"};
    HeldCharge held;
    // The reader's arrays of the numbers take a few times the text.
    held.Add(uint64_t(text.size()) * 8, name, "the parsed OBJ file");
    const std::vector<std::string> libraries = baseDir.empty() ? std::vector<std::string>{}
                                                               : ReadLibraries(name, text, baseDir, options, held);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(JoinUsemtlNames(text));
    ReadMaterials reader(libraries);
    JoinedNames joined(reader);
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &joined, false))
        throw ImportError{name + ": a damaged OBJ file (" + Complaint(err) + ")"};
    size_t faces = 0;
    for (const tinyobj::shape_t& s : shapes) faces += s.mesh.num_face_vertices.size();
    if (attrib.vertices.empty() || faces == 0) throw ImportError{name + ": not an OBJ model: no faces"};

    Model out;
    Pictures pictures;
    for (const tinyobj::material_t& m : materials) {
        Material mat;
        mat.Name = m.name;
        // Kd is a linear colour, as glTF's base colour factor.  The reader
        // gives a material without a Kd line of its own 0.6 (before any
        // Kd in the file) or 0 (after one): a picture without Kd is white
        // times the picture.
        const bool noKd = (m.diffuse[0] == 0 && m.diffuse[1] == 0 && m.diffuse[2] == 0) ||
                          (m.diffuse[0] == tinyobj::real_t(0.6) && m.diffuse[1] == tinyobj::real_t(0.6) &&
                           m.diffuse[2] == tinyobj::real_t(0.6));
        for (int c = 0; c < 3; ++c)
            mat.Colour[size_t(c)] = m.diffuse_texname.empty() || !noKd ? std::clamp(double(m.diffuse[c]), 0.0, 1.0) : 1.0;
        mat.Colour[3] = std::clamp(double(m.dissolve), 0.0, 1.0);
        if (mat.Colour[3] < 1) mat.Alpha = AlphaMode::Blend;
        // A mask picture is not read, but it must not lead outside either.
        if (!m.alpha_texname.empty()) {
            const NamedFile mask = ReadNamedFile(baseDir, m.alpha_texname, options, false);
            if (!mask.Read && !mask.Missing) throw ImportError{name + ": material " + m.name + ": map_d " + mask.Problem};
        }
        if (!m.diffuse_texname.empty()) {
            const std::string& picture = m.diffuse_texname;
            auto known = pictures.Decoded.find(picture);
            if (known == pictures.Decoded.end()) {
                NamedFile f = ReadNamedFile(baseDir, picture, options);
                if (!f.Read && (!f.Missing || options.Missing == MissingTextures::Fail))
                    throw ImportError{name + ": material " + m.name + ": map_Kd " + f.Problem +
                                      (f.Missing ? " (--missing-textures=colour uses its colour)" : "")};
                truecolour::RgbaPicture p;
                if (f.Read) {
                    std::string error;
                    uint64_t width = 0, height = 0;
                    HeldCharge decoding;
                    const auto* bytes = reinterpret_cast<const uint8_t*>(f.Bytes.data());
                    if (truecolour::PictureSize(bytes, f.Bytes.size(), width, height, error))
                        decoding.Add(width * height * 4, name, "texture " + picture + " (" + std::to_string(width) + "x" +
                                                                   std::to_string(height) + " pixels)");
                    if (!truecolour::DecodePicture(bytes, f.Bytes.size(), p, error, options.PictureSide))
                        throw ImportError{name + ": texture " + picture + " (material " + m.name + "): " + error};
                }
                known = pictures.Decoded.emplace(picture, std::move(p)).first;
            }
            if (known->second.Pixels.empty()) {
                out.Warnings.push_back("missing texture " + picture + " (material " + m.name + "): its colour is used");
            } else {
                ChargeImport(known->second.Pixels.size(), name, "texture " + picture);
                mat.Picture = known->second;
                mat.Textured = true;
                mat.Alpha = AlphaMode::Blend;  // the picture's own alpha, cut at half
            }
        }
        out.Materials.push_back(std::move(mat));
    }
    Node node;
    const size_t slash = name.find_last_of('/');
    node.Name = name.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t corners = 0;
    for (const tinyobj::shape_t& s : shapes) corners += s.mesh.indices.size();
    ChargeImport(attrib.vertices.size() / 3 * sizeof(std::array<double, 3>) + corners * sizeof(Triangle), name,
                 "the triangles of the OBJ file");
    for (size_t i = 0; i + 2 < attrib.vertices.size(); i += 3) {
        node.Positions.push_back({attrib.vertices[i], attrib.vertices[i + 1], attrib.vertices[i + 2]});
        for (double v : node.Positions.back())
            if (!std::isfinite(v)) throw ImportError{name + ": vertex " + std::to_string(i / 3 + 1) + " is not at a finite position"};
    }
    // Texture coordinates belong to the corners in OBJ; each corner gets
    // the position it names.
    const std::vector<size_t> sizes = FaceSizes(text);
    size_t face = 0;
    PolygonCounts cut;
    std::vector<uint32_t> polygon;
    std::vector<std::array<uint32_t, 3>> pieces;
    for (const tinyobj::shape_t& s : shapes) {
        out.Dropped.Lines += s.lines.indices.size() > s.lines.num_line_vertices.size()
                                 ? s.lines.indices.size() - s.lines.num_line_vertices.size() : 0;
        out.Dropped.Points += s.points.indices.size();
        size_t at = 0;
        for (size_t f = 0; f < s.mesh.num_face_vertices.size(); ++f) {
            size_t n = s.mesh.num_face_vertices[f];
            if (face < sizes.size() && sizes[face] % 256 == n) n = sizes[face];
            ++face;
            if (at + n > s.mesh.indices.size()) break;
            bool ok = n >= 3;
            polygon.clear();
            for (size_t j = 0; j < n; ++j) {
                const int v = s.mesh.indices[at + j].vertex_index;
                if (v < 0 || size_t(v) >= node.Positions.size()) ok = false;
                else polygon.push_back(uint32_t(v));
            }
            if (ok) {
                CutPolygon(polygon, node.Positions, pieces, cut);
                const int m = f < s.mesh.material_ids.size() ? s.mesh.material_ids[f] : -1;
                for (const auto& piece : pieces) {
                    Triangle t;
                    for (size_t j = 0; j < 3; ++j) {
                        const tinyobj::index_t& ix = s.mesh.indices[at + piece[j]];
                        t.Corners[j] = uint32_t(ix.vertex_index);
                        if (ix.texcoord_index >= 0 && size_t(ix.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
                            t.U[j] = attrib.texcoords[size_t(ix.texcoord_index) * 2];
                            t.V[j] = 1.0 - attrib.texcoords[size_t(ix.texcoord_index) * 2 + 1];
                        } else {
                            t.U[j] = t.V[j] = std::nan("");   // none: the picture's mean colour
                        }
                    }
                    t.Material = m >= 0 && size_t(m) < out.Materials.size() ? m : -1;
                    node.Triangles.push_back(t);
                }
            }
            at += n;
        }
    }
    if (cut.Stripped)
        out.Warnings.push_back(std::to_string(cut.Stripped) + (cut.Stripped == 1 ? " face" : " faces") + " of more than " +
                               std::to_string(MaxClippedCorners) + " corners that is not convex: cut as a strip from its first corner, "
                               "which may cover more or less than the face");
    out.Nodes.push_back(std::move(node));
    return out;
}

Model ReadObj(const std::string& path, const ReadOptions& options) {
    const ModelFile f = ReadModelFile(path);
    return ReadObjText(path, f.Bytes, f.Dir, options);
}

}  // namespace shpimport
