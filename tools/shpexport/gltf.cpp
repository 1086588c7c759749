/*
 * Turns an ExportScene into a glTF model and writes it as one binary file in memory or as JSON,
 * buffer and PNG files in a staged folder. BuildGltfModel serves both forms: it fills a fresh
 * model step by step, while ModelWriter appends vertex, index, animation and embedded picture data
 * to the single buffer. Pictures, materials, meshes and nodes are added in the scene's order, so
 * the indices the scene holds are valid in the model unchanged. Leaving out or reordering an entry
 * in one of these steps would make other entries point at the wrong thing.
 */
#include "tools/shpexport/gltf.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/text_encoding.h"

namespace shpexport {

namespace {

constexpr int Nearest = 9728;   // GL_NEAREST
constexpr int Repeat = 10497;   // GL_REPEAT

// glTF colour factors are linear while the scene's colours are sRGB bytes. 128 becomes 0.502 and
// then about 0.216; the straight line below 0.04045 is the dark end of the sRGB curve.
double Linear(uint8_t srgb) {
    const double c = srgb / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Appends to buffer 0 and hands back the index of each new view or accessor. Data refers into
// model.buffers, so that list must not grow or be replaced while a writer is in use.
struct ModelWriter {
    tinygltf::Model& M;
    std::vector<unsigned char>& Data;

    // The model has its one buffer already.
    explicit ModelWriter(tinygltf::Model& model) : M(model), Data(model.buffers.at(0).data) {}

    // Starts each view on a multiple of 4, as float and 32-bit index accessors require: after 10
    // bytes, two zeros are added and the view begins at 12. The padding lies before the view and
    // is not part of its length. A target of 0 leaves the view without one, which suits pictures
    // and animation data.
    int AddView(const void* bytes, size_t size, int target) {
        while (Data.size() % 4) Data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = Data.size();
        view.byteLength = size;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(bytes);
        Data.insert(Data.end(), p, p + size);
        M.bufferViews.push_back(view);
        return int(M.bufferViews.size() - 1);
    }

    // The accessor starts at the first byte of its view, so each array needs a view of its own.
    int AddAccessor(int view, int componentType, size_t count, int type) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.count = count;
        a.type = type;
        M.accessors.push_back(a);
        return int(M.accessors.size() - 1);
    }

    // Vectors of n floats each, with their bounds (positions and animation
    // inputs need them).
    template <typename T>
    int AddFloats(const std::vector<T>& values, int n, int type, int target, bool bounds) {
        // Reads the elements as one run of floats, so T must consist of exactly n floats without
        // padding. Three positions of 12 bytes are 36 bytes, and 36 / (4 * 3) gives a count of 3.
        const float* f = reinterpret_cast<const float*>(values.data());
        const size_t bytes = values.size() * sizeof(T), count = bytes / (sizeof(float) * size_t(n));
        const int acc = AddAccessor(AddView(f, bytes, target), TINYGLTF_COMPONENT_TYPE_FLOAT, count, type);
        if (bounds) {
            // The bounds start inside out, so the first element sets both. They are taken from the
            // stored floats and not from more exact values, so they agree with the data in the
            // buffer.
            std::vector<double> lo(size_t(n), std::numeric_limits<double>::max());
            std::vector<double> hi(size_t(n), std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < count; ++i)
                for (int k = 0; k < n; ++k) {
                    lo[size_t(k)] = std::min(lo[size_t(k)], double(f[i * size_t(n) + size_t(k)]));
                    hi[size_t(k)] = std::max(hi[size_t(k)], double(f[i * size_t(n) + size_t(k)]));
                }
            M.accessors[size_t(acc)].minValues = lo;
            M.accessors[size_t(acc)].maxValues = hi;
        }
        return acc;
    }

    int AddIndices(const std::vector<uint32_t>& indices, size_t vertexCount) {
        // The limit concerns vertices, not indices. With 65535 vertices the highest index is
        // 65534; one more vertex would need index 65535, which glTF reserves in 16 bits as the
        // primitive restart value, so 32-bit indices take over there.
        if (vertexCount <= 65535) {
            std::vector<uint16_t> shorts(indices.begin(), indices.end());
            return AddAccessor(AddView(shorts.data(), shorts.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, shorts.size(), TINYGLTF_TYPE_SCALAR);
        }
        return AddAccessor(AddView(indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, indices.size(), TINYGLTF_TYPE_SCALAR);
    }
};

// A file name as a relative URI: every byte but the unreserved characters
// of RFC 3986 percent-encoded, so that any name the file system takes is a
// valid reference to it.
std::string UriOf(const std::string& file) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string uri;
    for (char ch : file) {
        // Unsigned, so that bytes above 127 give a table position from 0 to 15 in the shifts
        // below. "my house" becomes "my%20house", and the byte E9 becomes "%E9".
        const uint8_t c = uint8_t(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            uri += ch;
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 15];
        }
    }
    return uri;
}

std::vector<double> ToVector(const Quaternion& q) { return {q.X, q.Y, q.Z, q.W}; }

// Compares exactly: a rotation that is merely close to none is still written, so no small turn is
// lost.
bool IsIdentity(const Quaternion& q) { return q.X == 0 && q.Y == 0 && q.Z == 0 && q.W == 1; }

// Keeps the URIs the model names: the pictures are written by the caller.
bool KeepImageUri(const std::string*, const std::string* filename, const tinygltf::Image*, bool, std::string* uri,
                  void*) {
    *uri = *filename;
    // Success tells tinygltf that the picture is dealt with, so it writes the URI and no picture
    // file.
    return true;
}

// The sampler every texture uses: nearest texel, repeated.
void AddSampler(tinygltf::Model& model) {
    // Becomes sampler 0, the index AddPictures gives to each texture.
    tinygltf::Sampler sampler;
    sampler.magFilter = Nearest;
    sampler.minFilter = Nearest;
    sampler.wrapS = Repeat;
    sampler.wrapT = Repeat;
    model.samplers.push_back(sampler);
}

// One image and one texture per picture: in the buffer for a binary file,
// beside it for a separate one.
void AddPictures(const ExportScene& scene, GltfForm form, const std::string& stem, ModelWriter& w) {
    // The names depend only on the pictures and the stem, so StageGltf gets the same list when it
    // writes the files. The binary form does not use them.
    const std::vector<std::string> files = PictureFileNames(scene, stem);
    for (size_t i = 0; i < scene.Pictures.size(); ++i) {
        const Picture& pic = scene.Pictures[i];
        tinygltf::Image image;
        image.name = plat::NameAsUtf8(pic.Name);
        if (form == GltfForm::Binary) {
            // The fixed size requires 256 * 256 * 4 = 262144 bytes in Rgba.
            const std::string png = PngBytes(pic.Rgba, 256, 256);
            image.bufferView = w.AddView(png.data(), png.size(), 0);
            image.mimeType = "image/png";
        } else {
            image.uri = UriOf(files[i]);
        }
        w.M.images.push_back(image);
        tinygltf::Texture texture;
        // Image i and texture i both stand for picture i; AddMaterials relies on this when it uses
        // a picture number as a texture index.
        texture.source = int(i);
        texture.sampler = 0;
        w.M.textures.push_back(texture);
    }
}

void AddMaterials(const ExportScene& scene, GltfMaterials materials, tinygltf::Model& model) {
    for (const Material& mat : scene.Materials) {
        tinygltf::Material m;
        m.name = plat::NameAsUtf8(mat.Name);
        // Without metal and fully rough, the surface has no sharp highlights in readers that light
        // it. Both values must be set, as the glTF default for metal is 1.
        m.pbrMetallicRoughness.metallicFactor = 0;
        m.pbrMetallicRoughness.roughnessFactor = 1;
        if (mat.Picture >= 0) {
            m.pbrMetallicRoughness.baseColorTexture.index = mat.Picture;
            // Only a picture with texels to leave out is cut: readers draw
            // masked materials with less care (f3d's lit mode loses them).
            if (HasCutOut(scene.Pictures[size_t(mat.Picture)])) {
                m.alphaMode = "MASK";
                // Texels with an alpha below one half are left out and the others are drawn fully
                // opaque.
                m.alphaCutoff = 0.5;
            }
        } else {
            m.pbrMetallicRoughness.baseColorFactor = {Linear(mat.Color[0]), Linear(mat.Color[1]),
                                                      Linear(mat.Color[2]), 1.0};
        }
        m.doubleSided = false;
        // The extension has no settings; the presence of its empty object is what switches
        // lighting off.
        if (materials == GltfMaterials::Unlit)
            m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
        model.materials.push_back(m);
    }
}

void AddMeshes(const ExportScene& scene, ModelWriter& w) {
    for (const Mesh& mesh : scene.Meshes) {
        tinygltf::Mesh out;
        out.name = plat::NameAsUtf8(mesh.Name);
        for (const Primitive& p : mesh.Primitives) {
            tinygltf::Primitive prim;
            prim.material = p.Material;
            prim.attributes["POSITION"] =
                w.AddFloats(p.Positions, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
            // Points are drawn straight from the position list, without texture coordinates or
            // indices. Triangles get both.
            if (p.Points) {
                prim.mode = TINYGLTF_MODE_POINTS;
            } else {
                prim.mode = TINYGLTF_MODE_TRIANGLES;
                prim.attributes["TEXCOORD_0"] =
                    w.AddFloats(p.TexCoords, 2, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
                // Passes the number of vertices, which decides the width of the indices.
                prim.indices = w.AddIndices(p.Indices, p.Positions.size());
            }
            out.primitives.push_back(prim);
        }
        w.M.meshes.push_back(out);
    }
}

// The node tree and the one scene that shows it from the tilt node down.
void AddNodes(const ExportScene& scene, tinygltf::Model& model) {
    for (const Node& n : scene.Nodes) {
        tinygltf::Node out;
        out.name = plat::NameAsUtf8(n.Name);
        out.mesh = n.Mesh;
        out.children = n.Children;
        // Zero translation and identity rotation are the glTF defaults, so leaving them out
        // changes nothing and keeps the file smaller.
        if (n.Translation.X != 0 || n.Translation.Y != 0 || n.Translation.Z != 0)
            out.translation = {n.Translation.X, n.Translation.Y, n.Translation.Z};
        if (!IsIdentity(n.Rotation)) out.rotation = ToVector(n.Rotation);
        model.nodes.push_back(out);
    }
    tinygltf::Scene top;
    top.name = "shpview scene";
    // Only the top node is listed; the others are reached through the children lists.
    top.nodes = {scene.TiltNode};
    model.scenes.push_back(top);
    model.defaultScene = 0;
}

// The turn of the view: one linear rotation channel on the turn node.
void AddTurnAnimation(const ExportScene& scene, ModelWriter& w) {
    // A scene without turn samples gets no animation at all, as an animation without keys would be
    // invalid.
    if (scene.TurnSamples.empty()) return;
    std::vector<float> rotations;
    for (const Quaternion& q : scene.TurnSamples)
        for (double c : ToVector(q)) rotations.push_back(float(c));
    tinygltf::Animation anim;
    // Not the turn node's name: readers that keep animations and nodes in
    // one space of names (assimp's writers) need them apart.
    anim.name = "shpview turning";
    tinygltf::AnimationSampler s;
    // Keys pair up by position: time i belongs to the four floats from 4 * i on, so SampleTimes
    // and TurnSamples must be equally long. The times carry bounds because glTF demands them for
    // animation inputs.
    s.input = w.AddFloats(scene.SampleTimes, 1, TINYGLTF_TYPE_SCALAR, 0, true);
    s.output = w.AddFloats(rotations, 4, TINYGLTF_TYPE_VEC4, 0, false);
    s.interpolation = "LINEAR";
    anim.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = 0;
    c.target_node = scene.TurnNode;
    c.target_path = "rotation";
    anim.channels.push_back(c);
    w.M.animations.push_back(anim);
}

// The object nodes below the turn node, parents first, with where they
// come from.
std::vector<roundtrip::CarriedNode> CarriedNodes(const ExportScene& scene) {
    // Walks the tree with a stack. Parent is a position in this list and not a glTF node: if the
    // root is node 2 and its child node 5, the entries are {2, -1} and {5, 0}.
    std::vector<roundtrip::CarriedNode> out;
    std::vector<std::pair<int, int>> pending{{scene.RootNode, -1}};   // node, parent's entry
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const Node& n = scene.Nodes[size_t(node)];
        if (parent >= 0 && n.SubObjectLine == 0) continue;   // particles
        out.push_back({node, parent, n.SubObjectLine, n.CornerLines});
        const int self = int(out.size() - 1);
        // Reversed so that the first child is taken first and the entries follow the order of the
        // children lists.
        for (auto it = n.Children.rbegin(); it != n.Children.rend(); ++it) pending.push_back({*it, self});
    }
    return out;
}

}  // namespace

void BuildGltfModel(const ExportScene& scene, GltfForm form, const std::string& stem, tinygltf::Model& model,
                    GltfMaterials materials) {
    // Starts empty, because the steps below count on their first entry having index 0.
    model = tinygltf::Model{};
    model.asset.version = "2.0";
    model.asset.generator = std::string("shpexport ") + SHPVIEW_VERSION;
    // glTF requires an extension to be declared when a material uses it; without materials nothing
    // uses it.
    if (!scene.Materials.empty() && materials == GltfMaterials::Unlit) model.extensionsUsed = {"KHR_materials_unlit"};
    // The buffer has to exist before the writer takes its reference to it.
    model.buffers.resize(1);
    ModelWriter w(model);
    AddSampler(model);
    AddPictures(scene, form, stem, w);
    AddMaterials(scene, materials, model);
    AddMeshes(scene, w);
    AddNodes(scene, model);
    AddTurnAnimation(scene, w);
    // Follows AddNodes, which creates the default scene that receives the files and the nodes
    // whose corners are recorded.
    if (!scene.Sources.empty()) roundtrip::StoreSourceFiles(model, scene.Sources, scene.Scale, CarriedNodes(scene));
    model.buffers[0].name = "shpview scene data";
    // In the binary form the URI stays empty, which makes tinygltf put the buffer into the file's
    // own binary chunk.
    if (form == GltfForm::Separate) model.buffers[0].uri = UriOf(stem + ".bin");
}

std::string GlbBytes(const ExportScene& scene, GltfMaterials materials) {
    tinygltf::Model model;
    BuildGltfModel(scene, GltfForm::Binary, "", model, materials);
    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    // The two flags ask for compact JSON and the binary container.
    if (!gltf.WriteGltfSceneToStream(&model, out, false, true)) throw WriteFailure{"", 0, "glTF encoding failed"};
    return out.str();
}

void StageGltf(const ExportScene& scene, plat::StagedFolder& staging, const std::string& name, GltfMaterials materials) {
    // Cuts only the last ending: "a.b.gltf" gives "a.b", and a name without a dot stays whole.
    const std::string stem = name.substr(0, name.rfind('.'));
    tinygltf::Model model;
    BuildGltfModel(scene, GltfForm::Separate, stem, model, materials);
    const std::vector<std::string> files = PictureFileNames(scene, stem);
    for (size_t i = 0; i < scene.Pictures.size(); ++i)
        StageFile(staging, files[i], PngBytes(scene.Pictures[i].Rgba, 256, 256));
    // tinygltf writes the JSON and the buffer, the buffer under the name
    // its URI spells; they are recorded first so that a failure removes
    // whatever it got written.
    const std::string bin = stem + ".bin", binAsWritten = model.buffers[0].uri;
    plat::NoteFolderFile(staging, binAsWritten);
    // Noted after the pictures and the buffer, so that the main file goes into place last, when
    // all it refers to is there.
    plat::NoteFolderFile(staging, name);
    tinygltf::TinyGLTF gltf;
    gltf.SetImageWriter(KeepImageUri, nullptr);
    // Cleared so that an error left by an earlier call is not reported as the reason. If the write
    // fails without setting it, EIO is used.
    errno = 0;
    if (!gltf.WriteGltfSceneToFile(&model, plat::FolderFilePath(staging, name), false, false, true, false))
        throw WriteFailure{staging.Target + "/" + name, errno ? errno : EIO, ""};
    plat::WriteProblem problem;
    // Needed only when escaping changed the name; otherwise the buffer already has its final one.
    if (binAsWritten != bin && !plat::RenameFolderFile(staging, binAsWritten, bin, &problem)) Failed(problem);
}

}  // namespace shpexport
