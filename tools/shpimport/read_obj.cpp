#include "tools/shpimport/read_obj.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/model_file.h"
#include "tools/truecolour/texture_file.h"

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

}  // namespace

Model ReadObjText(const std::string& name, const std::string& text, const std::string& baseDir) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(JoinUsemtlNames(text));
    tinyobj::MaterialFileReader files(baseDir + "/");
    JoinedNames joined(files);
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, baseDir.empty() ? nullptr : &joined, true))
        throw ImportError{name + ": not an OBJ file that can be read (" + err.substr(0, err.find('\n')) + ")"};
    size_t faces = 0;
    for (const tinyobj::shape_t& s : shapes) faces += s.mesh.num_face_vertices.size();
    if (attrib.vertices.empty() || faces == 0) throw ImportError{name + ": not an OBJ model: no faces"};

    Model out;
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
        if (!m.diffuse_texname.empty()) {
            std::string picture = m.diffuse_texname;
            for (char& ch : picture)
                if (ch == '\\') ch = '/';
            const std::string path = picture[0] == '/' ? picture : baseDir + "/" + picture;
            std::string error;
            if (!plat::FileExists(path)) throw ImportError{name + ": missing texture " + m.diffuse_texname + " (material " + m.name + ")"};
            if (!truecolour::ReadPicture(path, mat.Picture, error))
                throw ImportError{name + ": texture " + m.diffuse_texname + " (material " + m.name + "): " + error};
            mat.Textured = true;
            mat.Alpha = AlphaMode::Blend;  // the picture's own alpha, cut at half
        }
        out.Materials.push_back(std::move(mat));
    }
    Node node;
    const size_t slash = name.find_last_of('/');
    node.Name = name.substr(slash == std::string::npos ? 0 : slash + 1);
    for (size_t i = 0; i + 2 < attrib.vertices.size(); i += 3)
        node.Positions.push_back({attrib.vertices[i], attrib.vertices[i + 1], attrib.vertices[i + 2]});
    // Texture coordinates belong to the corners in OBJ; each corner gets
    // the position it names.
    for (const tinyobj::shape_t& s : shapes) {
        out.Dropped.Lines += s.lines.indices.size() > s.lines.num_line_vertices.size()
                                 ? s.lines.indices.size() - s.lines.num_line_vertices.size() : 0;
        out.Dropped.Points += s.points.indices.size();
        size_t at = 0;
        for (size_t f = 0; f < s.mesh.num_face_vertices.size(); ++f) {
            const size_t n = s.mesh.num_face_vertices[f];
            if (n == 3 && at + 3 <= s.mesh.indices.size()) {
                Triangle t;
                bool ok = true;
                for (int j = 0; j < 3; ++j) {
                    const tinyobj::index_t& ix = s.mesh.indices[at + size_t(j)];
                    if (ix.vertex_index < 0 || size_t(ix.vertex_index) >= node.Positions.size()) ok = false;
                    else t.Corners[size_t(j)] = uint32_t(ix.vertex_index);
                    if (ix.texcoord_index >= 0 && size_t(ix.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
                        t.U[size_t(j)] = attrib.texcoords[size_t(ix.texcoord_index) * 2];
                        t.V[size_t(j)] = 1.0 - attrib.texcoords[size_t(ix.texcoord_index) * 2 + 1];
                    } else {
                        t.U[size_t(j)] = t.V[size_t(j)] = std::nan("");
                    }
                }
                const int m = f < s.mesh.material_ids.size() ? s.mesh.material_ids[f] : -1;
                t.Material = m >= 0 && size_t(m) < out.Materials.size() ? m : -1;
                if (ok) node.Triangles.push_back(t);
            }
            at += n;
        }
    }
    out.Nodes.push_back(std::move(node));
    return out;
}

Model ReadObj(const std::string& path) {
    const ModelFile f = ReadModelFile(path);
    return ReadObjText(path, f.Bytes, f.Dir);
}

}  // namespace shpimport
