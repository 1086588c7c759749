/*
 * Writes the posed quads of an ExportScene as OBJ text, its pictures as an MTL file, and the PNG
 * pictures and cut-out masks these refer to. StageObj takes the stem from the file name and hands
 * it on. File and material names are worked out again from scene and stem wherever they are
 * needed, so the texts and the staged pictures agree only while the same scene and stem are
 * passed. Lists of names run parallel to scene.Pictures.
 */
#include "tools/shpexport/obj.h"

#include <algorithm>
#include <cstdio>

#include "platform/letter_case.h"

namespace shpexport {

namespace {

// The material name of picture i: its file's NAME part.
std::string MaterialName(const std::vector<std::string>& files, size_t i, const std::string& stem) {
    // Relies on names of the form stem, one separator, NAME, four-character extension:
    // "ship-HULL.png" with stem "ship" gives substr(5, 4), which is "HULL".
    const std::string& file = files[i];
    return file.substr(stem.size() + 1, file.size() - stem.size() - 1 - 4);
}

template <typename... Values>
void Append(std::string& out, const char* format, Values... values) {
    // Longer text would be cut at 159 characters, so only short lines of numbers go through here;
    // names of free length are added to the string directly.
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
}

}  // namespace

std::vector<std::string> MaskFileNames(const ExportScene& scene, const std::string& stem) {
    const std::vector<std::string> files = PictureFileNames(scene, stem);
    // Starts with the picture names and grows with each mask, so a mask can clash neither with a
    // picture nor with an earlier mask.
    std::vector<std::string> taken = files, masks;
    const auto isTaken = [&taken](const std::string& candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& n) { return plat::SameIgnoringCase(n, candidate); });
    };
    for (size_t i = 0; i < scene.Pictures.size(); ++i) {
        if (!HasCutOut(scene.Pictures[i])) {
            // The empty entry keeps masks[i] belonging to Pictures[i].
            masks.emplace_back();
            continue;
        }
        const std::string base = files[i].substr(0, files[i].size() - 4) + "-mask";
        std::string name = base + ".png";
        // With pictures "s-A.png" and "s-a-mask.png", the mask of the first becomes
        // "s-A-mask-2.png".
        for (int n = 2; isTaken(name); ++n) name = base + "-" + std::to_string(n) + ".png";
        taken.push_back(name);
        masks.push_back(name);
    }
    return masks;
}

std::vector<uint8_t> MaskPicture(const Picture& picture) {
    std::vector<uint8_t> mask(picture.Rgba.size());
    for (size_t i = 0; i + 3 < mask.size(); i += 4) {
        const uint8_t v = picture.Rgba[i + 3] ? 255 : 0;
        mask[i] = mask[i + 1] = mask[i + 2] = mask[i + 3] = v;
    }
    return mask;
}

std::string ObjText(const ExportScene& scene, const std::string& stem) {
    const std::vector<std::string> files = PictureFileNames(scene, stem);
    std::string out = "# shpexport " SHPVIEW_VERSION ": the scene as the viewer shows it at the exported frame\n";
    out += "mtllib " + stem + ".mtl\n";
    // No quad has node -1, so the first quad opens a group.
    int node = -1, material = -1;
    size_t next = 1;
    for (const WorldQuad& q : scene.World) {
        if (q.Node != node) {
            node = q.Node;
            // Makes each group name its material, even where it is the one last used.
            material = -1;
            out += "o " + scene.Nodes[size_t(node)].Name + "\n";
        }
        if (q.Material != material) {
            material = q.Material;
            out += "usemtl " + MaterialName(files, size_t(scene.Materials[size_t(material)].Picture), stem) + "\n";
        }
        // Nine significant digits are enough to read back the same float.
        for (const Float3& p : q.Corners) Append(out, "v %.9g %.9g %.9g\n", double(p.X), double(p.Y), double(p.Z));
        // OBJ counts v upwards from the bottom row.
        for (const auto& t : q.TexCoords) Append(out, "vt %.9g %.9g\n", double(t[0]), 1.0 - double(t[1]));
        // The same triangles as the glTF mesh: 0, 2, 1 and 0, 3, 2.
        const size_t a = next, b = next + 1, c = next + 2, d = next + 3;
        // One number serves v and vt because both are written four per quad. The second quad has a
        // = 5 to d = 8 and gives "f 5/5 7/7 6/6" and "f 5/5 8/8 7/7".
        if (q.Triangles[0]) Append(out, "f %zu/%zu %zu/%zu %zu/%zu\n", a, a, c, c, b, b);
        if (q.Triangles[1]) Append(out, "f %zu/%zu %zu/%zu %zu/%zu\n", a, a, d, d, c, c);
        // OBJ numbers vertices from 1 through the whole file, so this is not reset per group, and
        // it moves by four even when a triangle was left out.
        next += 4;
    }
    return out;
}

std::string MtlText(const ExportScene& scene, const std::string& stem) {
    const std::vector<std::string> files = PictureFileNames(scene, stem), masks = MaskFileNames(scene, stem);
    std::string out = "# shpexport " SHPVIEW_VERSION ": the scene's textures, unlit, texel 0 cut out\n";
    for (size_t i = 0; i < scene.Pictures.size(); ++i) {
        out += "\nnewmtl " + MaterialName(files, i, stem) + "\n";
        out += "Ka 0 0 0\nKd 1 1 1\nKs 0 0 0\nd 1\nillum 0\n";
        out += "map_Kd " + files[i] + "\n";
        if (!masks[i].empty()) out += "map_d " + masks[i] + "\n";
    }
    return out;
}

void StageObj(const ExportScene& scene, plat::StagedFolder& staging, const std::string& name) {
    // Without a dot, rfind gives npos and the whole name is the stem.
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::vector<std::string> files = PictureFileNames(scene, stem), masks = MaskFileNames(scene, stem);
    for (size_t i = 0; i < scene.Pictures.size(); ++i) {
        StageFile(staging, files[i], PngBytes(scene.Pictures[i].Rgba, 256, 256));
        if (!masks[i].empty()) StageFile(staging, masks[i], PngBytes(MaskPicture(scene.Pictures[i]), 256, 256));
    }
    StageFile(staging, stem + ".mtl", MtlText(scene, stem));
    StageFile(staging, name, ObjText(scene, stem));
}

}  // namespace shpexport
