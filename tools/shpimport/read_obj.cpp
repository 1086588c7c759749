#include "tools/shpimport/read_obj.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/model_file.h"
#include "tools/truecolour/texture_file.h"

namespace shpimport {

Model ReadObjText(const std::string& name, const std::string& text, const std::string& baseDir) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(text);
    tinyobj::MaterialFileReader files(baseDir + "/");
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, baseDir.empty() ? nullptr : &files, true))
        throw ImportError{name + ": not an OBJ file that can be read (" + err.substr(0, err.find('\n')) + ")"};
    size_t faces = 0;
    for (const tinyobj::shape_t& s : shapes) faces += s.mesh.num_face_vertices.size();
    if (attrib.vertices.empty() || faces == 0) throw ImportError{name + ": not an OBJ model: no faces"};

    Model out;
    for (const tinyobj::material_t& m : materials) {
        Material mat;
        mat.Name = m.name;
        mat.ColourIsSrgb = true;
        for (int c = 0; c < 3; ++c) mat.Colour[size_t(c)] = std::clamp(double(m.diffuse[c]), 0.0, 1.0);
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
