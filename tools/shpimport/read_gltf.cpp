/*
 * Turns a glTF file, text or binary, into a Model. ReadGltfBytes looks the JSON over, charges the
 * memory that parsing will take, and lets tinygltf parse with callbacks that fetch files from the
 * model's folder and keep pictures encoded. Convert then either takes the carried source files as
 * they are, or reads the materials, poses the nodes and walks the tree, with ReadMesh filling one
 * node at a time. One Files object is shared by the callbacks and the conversion, so that a file
 * refused during parsing can be explained when a material needs it. Failures are thrown as
 * ImportError, with the model's name in front.
 */
#include "tools/shpimport/read_gltf.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "image/frame.h"
#include "tools/roundtrip/edits.h"
#include "tools/roundtrip/gltf_space.h"
#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/json_check.h"
#include "tools/shpimport/model_file.h"

namespace shpimport {
namespace {

using roundtrip::Identity;
using roundtrip::Matrix;
using roundtrip::Pose;

// The files a model names, read for the glTF reader through its file
// callbacks: only from the model's folder, and every refusal kept, by the
// name the reader asked for, to be told instead of the reader's own words.
struct Files {
    // ReadNamedFile looks for every reference in this folder; the reader itself is given Folder
    // instead.
    std::string Dir;
    ReadOptions Options;
    std::string Name;                          // the model, for the budget's message
    // Not owned: it points at the charge in ReadGltfBytes, which must outlive the parsing, since
    // the callbacks add to it.
    HeldCharge* Held = nullptr;
    std::map<std::string, NamedFile> Refused;  // reference (decoded) -> why
    std::string FirstRefused;                  // of a buffer or an image
};

// The folder the reader is given: a name of its own, so that the names it
// makes from it are told apart from those it tries in the current
// directory, which are refused.
const std::string Folder = "\x01model";

// The reference in a name the reader made, or false.
bool Reference(const std::string& path, std::string& reference) {
    // With the folder's name and the slash taken off, "\x01model/a.bin" gives "a.bin". A name such
    // as "./a.bin" does not start that way and is turned down without being noted as refused.
    if (path.compare(0, Folder.size() + 1, Folder + "/") != 0) return false;
    reference = path.substr(Folder.size() + 1);
    return true;
}

// Answers the reader's question whether a file exists. A refusal is noted here because the reader,
// told no, does not go on to read the file, and the reason would be lost.
bool FileThere(const std::string& path, void* user) {
    Files& files = *static_cast<Files*>(user);
    std::string reference;
    if (!Reference(path, reference)) return false;
    NamedFile f = ReadNamedFile(files.Dir, reference, files.Options, false);
    if (f.Read) return true;
    // Copied before the next line moves f into the map. An image's refusal lands here too, though
    // it need not stop the parsing; ReadMaterials looks it up later.
    if (files.FirstRefused.empty()) files.FirstRefused = f.Problem;
    files.Refused.emplace(reference, std::move(f));
    return false;
}

// The reader's step for expanding a path: the name must come back unchanged, or Reference would no
// longer know the folder at its front.
std::string SameName(const std::string& path, void*) { return path; }

bool ReadFileThere(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    Files& files = *static_cast<Files*>(user);
    std::string reference;
    if (!Reference(path, reference)) return false;
    // Looked up afresh, as FileThere did not open the file: it may be found there and still fail
    // here, so a refusal is noted in both places.
    NamedFile f = ReadNamedFile(files.Dir, reference, files.Options);
    if (!f.Read) {
        if (err) *err = f.Problem;
        if (files.FirstRefused.empty()) files.FirstRefused = f.Problem;
        files.Refused.emplace(reference, std::move(f));
        return false;
    }
    // Charged before the bytes are copied to out, while f still holds its own.
    files.Held->Add(f.Bytes.size(), files.Name, reference);
    out->assign(f.Bytes.begin(), f.Bytes.end());
    return true;
}

// Nothing is written during an import, so any request to write fails.
bool WriteNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// A URI decoded as the glTF reader decodes it before it asks for the file.
std::string AsReaderDecodes(const std::string& uri) {
    // A character that is no hex digit counts as 0, with no error. The result has to match the
    // reader's own byte for byte, because it is the key into Files.Refused.
    const auto hex = [](unsigned char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    };
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        // "a%20b" becomes "a b": 2 and 0 make 0x20, and i skips both digits. A % with fewer than
        // two characters after it stays as it is, so "100%" is unchanged.
        if (uri[i] == '+') out += ' ';
        else if (uri[i] == '%' && uri.size() > i + 2) {
            out += char(hex(uint8_t(uri[i + 1])) << 4 | hex(uint8_t(uri[i + 2])));
            i += 2;
        } else out += uri[i];
    }
    return out;
}

// What the conversion steps share: the parsed model, the name for messages, and the files with
// their options. It owns neither the model nor the files, so both must outlive it.
struct Reader {
    const tinygltf::Model& G;
    std::string Name;
    const Files* Given = nullptr;

    [[noreturn]] void Fail(const std::string& what) const { throw ImportError{Name + ": " + what}; }

    // The accessor's elements as doubles, n components each, checked
    // against its buffer.  Normalized integers become 0..1 (or -1..1).
    std::vector<double> Read(int index, int n, const char* what) const {
        std::vector<double> out;
        std::string error;
        if (!roundtrip::ReadAccessor(G, index, n, out, error)) Fail(std::string(what) + ": " + error);
        return out;
    }
};

// The pose of every node at time t of the animation: its rest pose with the
// animated paths replaced (linear or step; of a cubic spline the values).
void PoseAt(const Reader& r, const tinygltf::Animation& anim, double t, std::vector<Pose>& poses) {
    // Channels share accessors: each is read once.
    std::map<std::pair<int, int>, std::vector<double>> read;
    // Keyed by component count as well as accessor, since the same accessor read with another n is
    // another list. The references returned stay good while more lists are added, because a
    // std::map does not move its entries; times and keys below rely on that.
    const auto values = [&](int index, int n, const char* what) -> const std::vector<double>& {
        auto it = read.find({index, n});
        if (it == read.end()) it = read.emplace(std::pair<int, int>{index, n}, r.Read(index, n, what)).first;
        return it->second;
    };
    for (const tinygltf::AnimationChannel& ch : anim.channels) {
        // A channel without a valid node or sampler is passed over, and the node keeps the pose it
        // had.
        if (ch.target_node < 0 || size_t(ch.target_node) >= poses.size()) continue;
        if (ch.sampler < 0 || size_t(ch.sampler) >= anim.samplers.size()) continue;
        const tinygltf::AnimationSampler& s = anim.samplers[size_t(ch.sampler)];
        const int n = ch.target_path == "rotation" ? 4 : (ch.target_path == "translation" || ch.target_path == "scale") ? 3 : 0;
        if (!n) continue;  // weights
        const std::vector<double>& times = values(s.input, 1, "animation times");
        const std::vector<double>& keys = values(s.output, n, "animation values");
        const bool cubic = s.interpolation == "CUBICSPLINE";
        const size_t per = cubic ? 3 : 1;  // in-tangent, value, out-tangent
        // Too few values for the times: the channel is skipped before value() could index past the
        // end of keys.
        if (times.empty() || keys.size() < times.size() * per * size_t(n)) continue;
        // With a cubic spline and n = 3, key 2 starts at (2 * 3 + 1) * 3 = 21, past its in-tangent
        // at 18 to 20.
        const auto value = [&](size_t k, int c) { return keys[(k * per + (cubic ? 1 : 0)) * size_t(n) + size_t(c)]; };
        // The last key at or before t, found by halving (the times rise).
        size_t k = size_t(std::upper_bound(times.begin() + 1, times.end(), t) - times.begin()) - 1;
        // The search starts at the second time, so k is 0 even when t lies before the first. Times
        // 0, 1, 2 and t = 1.5 give k = 1 and f = 0.5. f stays 0 before the first key, after the
        // last, for STEP, and between two equal times, where the division would be by zero.
        double f = 0;
        if (t > times[k] && k + 1 < times.size() && times[k + 1] > times[k] && s.interpolation != "STEP")
            f = (t - times[k]) / (times[k + 1] - times[k]);
        const size_t k1 = std::min(k + 1, times.size() - 1);
        Pose& p = poses[size_t(ch.target_node)];
        if (n == 4) {
            std::array<double, 4> a{}, b{};
            double dot = 0;
            for (int c = 0; c < 4; ++c) a[size_t(c)] = value(k, c), b[size_t(c)] = value(k1, c), dot += a[size_t(c)] * b[size_t(c)];
            // A quaternion and its negative are the same rotation. With a negative dot product the
            // blend would take the long way round, so one end is turned over first.
            if (dot < 0)
                for (double& v : b) v = -v;
            for (int c = 0; c < 4; ++c) p.R[size_t(c)] = a[size_t(c)] + (b[size_t(c)] - a[size_t(c)]) * f;
        } else {
            // n is 3 for translation and scale alone, so what is not a translation here is a
            // scale.
            std::array<double, 3>& d = ch.target_path == "translation" ? p.T : p.S;
            for (int c = 0; c < 3; ++c) d[size_t(c)] = value(k, c) + (value(k1, c) - value(k, c)) * f;
        }
    }
}

// Fills out.Materials in the file's order, one entry for each glTF material, so that a primitive's
// material number can be used as it stands. It must run before ReadMesh, which checks those
// numbers against the list.
void ReadMaterials(const Reader& r, Model& out) {
    const tinygltf::Model& g = r.G;
    const ReadOptions& options = r.Given->Options;
    // Each picture decoded once, however many materials name it, and kept
    // at most at the size the import brings it to.
    std::vector<int> decoded(g.images.size(), 0);   // 0 not yet, 1 decoded, -1 missing
    // Holds one decoded picture per image for the whole loop, so a later material naming the same
    // image copies it instead of decoding again.
    std::vector<truecolour::RgbaPicture> pictures(g.images.size());
    for (size_t i = 0; i < g.materials.size(); ++i) {
        const tinygltf::Material& m = g.materials[i];
        Material mat;
        mat.Name = m.name.empty() ? "material " + std::to_string(i) : m.name;
        const std::string which = m.name.empty() ? mat.Name : "material " + m.name;   // in messages
        const std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
        // Factors the file leaves out keep the default of 1.
        for (size_t c = 0; c < 4 && c < f.size(); ++c) mat.Colour[c] = std::clamp(f[c], 0.0, 1.0);
        // A mode other than MASK or BLEND is taken as opaque.
        mat.Alpha = m.alphaMode == "MASK" ? AlphaMode::Mask : m.alphaMode == "BLEND" ? AlphaMode::Blend : AlphaMode::Opaque;
        mat.Cutoff = m.alphaCutoff;
        mat.DoubleSided = m.doubleSided;
        const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            // A texture points to an image by number; both numbers are checked before either is
            // used as an index.
            if (size_t(tex) >= g.textures.size() || g.textures[size_t(tex)].source < 0 ||
                size_t(g.textures[size_t(tex)].source) >= g.images.size())
                r.Fail(which + " names a texture that is not there");
            const size_t source = size_t(g.textures[size_t(tex)].source);
            const tinygltf::Image& img = g.images[source];
            const std::string label = img.uri.empty() ? (img.name.empty() ? "image " + std::to_string(source) : img.name) : img.uri;
            // No bytes means that KeepImageBytes was not given this picture, as when its file was
            // refused or not found.
            if (!decoded[source] && img.image.empty()) {
                const auto refused = r.Given->Refused.find(AsReaderDecodes(img.uri));
                // A file refused for another reason than being absent stops the import whatever
                // the option for missing textures says; that option covers absent pictures alone.
                if (refused != r.Given->Refused.end() && !refused->second.Missing)
                    r.Fail(which + ": image " + refused->second.Problem);
                if (options.Missing == MissingTextures::Fail)
                    r.Fail(which + ": image " + label + " is not there (--missing-textures=colour uses its colour)");
                // Remembered, so that further materials with this image come straight to the
                // warning below.
                decoded[source] = -1;
            }
            if (!decoded[source]) {
                std::string error;
                uint64_t width = 0, height = 0;
                HeldCharge decoding;
                // The size is asked for first, so that the decoded pixels are charged before they
                // are made: 4096x4096 counts 4096 * 4096 * 4 = 67,108,864 bytes. That is the full
                // size, though the picture kept may be smaller. If the size cannot be told,
                // nothing is charged and the decoder has the last word.
                if (truecolour::PictureSize(img.image.data(), img.image.size(), width, height, error))
                    decoding.Add(width * height * 4, r.Name, "texture " + label + " (" + std::to_string(width) + "x" +
                                                              std::to_string(height) + " pixels)");
                if (!truecolour::DecodePicture(img.image.data(), img.image.size(), pictures[source], error, options.PictureSide))
                    r.Fail("texture " + label + " (" + which + "): " + error);
                decoded[source] = 1;
            }
            if (decoded[source] < 0) {
                // Textured stays false, which leaves the material with its base colour. The
                // warning comes once for each material that names the image.
                out.Warnings.push_back("missing texture " + label + " (" + which + "): its colour is used");
            } else {
                // Each material gets its own copy of the pixels, so each is charged, also when the
                // image was decoded for an earlier one.
                ChargeImport(pictures[source].Pixels.size(), r.Name, "texture " + label);
                mat.Picture = pictures[source];
                mat.Textured = true;
            }
        }
        out.Materials.push_back(std::move(mat));
    }
}

// Appends the mesh's primitives to the node, with positions in world space. Primitives share the
// node's lists: each one's corners are shifted by the number of positions already there. Points
// and lines are counted in out.Dropped and leave no geometry.
void ReadMesh(const Reader& r, int meshIndex, const Matrix& world, Node& node, Model& out) {
    const tinygltf::Model& g = r.G;
    if (meshIndex < 0 || size_t(meshIndex) >= g.meshes.size()) r.Fail("a node names mesh " + std::to_string(meshIndex) + ", which is not there");
    const tinygltf::Mesh& mesh = g.meshes[size_t(meshIndex)];
    for (const tinygltf::Primitive& p : mesh.primitives) {
        const auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) continue;
        const std::vector<double> positions = r.Read(pos->second, 3, "positions");
        const size_t count = positions.size() / 3;
        // Counted once per primitive with morph targets, on each node that shows the mesh; Convert
        // adds the nodes' skins to the same number.
        if (!p.targets.empty()) ++out.Dropped.Skins;
        std::vector<double> indices;
        // Without indices the positions are used in order, as if the list were 0, 1, 2 and so on,
        // so the code below has one case to handle.
        if (p.indices >= 0) indices = r.Read(p.indices, 1, "indices");
        else
            for (size_t i = 0; i < count; ++i) indices.push_back(double(i));
        // Checked once here, before the indices are cast to size_t and used on positions, texture
        // coordinates and colours without further checks.
        for (double v : indices)
            if (v < 0 || v >= double(count)) r.Fail("an index past the positions of mesh " + std::to_string(meshIndex));
        // tinygltf leaves the mode at -1 when none is set; glTF's default is triangles.
        const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
        // Segments by mode, for 5 indices: separate lines give 2, a strip 4 and a loop 5, since
        // the loop also closes.
        if (mode == TINYGLTF_MODE_POINTS) { out.Dropped.Points += indices.size(); continue; }
        if (mode == TINYGLTF_MODE_LINE) { out.Dropped.Lines += indices.size() / 2; continue; }
        if (mode == TINYGLTF_MODE_LINE_STRIP) { out.Dropped.Lines += indices.size() > 1 ? indices.size() - 1 : 0; continue; }
        if (mode == TINYGLTF_MODE_LINE_LOOP) { out.Dropped.Lines += indices.size() > 1 ? indices.size() : 0; continue; }
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN)
            r.Fail("mesh " + std::to_string(meshIndex) + " has primitives of unknown mode " + std::to_string(mode));
        int material = p.material;
        // A negative number passes and means no material; the texture set is then 0.
        if (material >= int(out.Materials.size())) r.Fail("mesh " + std::to_string(meshIndex) + " names a material that is not there");
        int set = 0;
        // The base-colour texture says which set of coordinates it uses. If the primitive lacks
        // that set, uv stays empty and the corners get NaN.
        if (material >= 0) set = g.materials[size_t(material)].pbrMetallicRoughness.baseColorTexture.texCoord;
        std::vector<double> uv;
        const auto tc = p.attributes.find("TEXCOORD_" + std::to_string(set));
        if (tc != p.attributes.end()) {
            uv = r.Read(tc->second, 2, "texture coordinates");
            if (uv.size() / 2 != count) r.Fail("mesh " + std::to_string(meshIndex) + ": texture coordinates and positions differ in number");
        }
        std::vector<double> colours;
        int channels = 0;
        const auto col = p.attributes.find("COLOR_0");
        // The accessor's number is checked here because its type is read before Read can check it.
        // A number out of range leaves the primitive without colours.
        if (col != p.attributes.end() && col->second >= 0 && size_t(col->second) < g.accessors.size()) {
            channels = g.accessors[size_t(col->second)].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
            colours = r.Read(col->second, channels, "vertex colours");
            if (colours.size() / size_t(channels) != count) r.Fail("mesh " + std::to_string(meshIndex) + ": vertex colours and positions differ in number");
        }
        // Every node that names the mesh holds a copy: instances count.
        const size_t n = indices.size();
        ChargeImport(count * (sizeof(std::array<double, 3>) + (colours.empty() ? 0 : sizeof(std::array<double, 4>))) +
                         n * sizeof(Triangle),
                     r.Name, "the triangles of mesh " + std::to_string(meshIndex) + " on node " + node.Name);
        // Taken before any position is added: it is the offset from this primitive's indices to
        // the node's.
        const uint32_t first = uint32_t(node.Positions.size());
        // Colours has to be empty or as long as Positions. If 4 positions without colours came
        // first and this primitive brings 3 with them, the first 4 become white and the list ends
        // at 7. Where the node already has colours, the resize changes nothing.
        if (!colours.empty() || !node.Colours.empty()) node.Colours.resize(first, {1, 1, 1, 1});
        for (size_t i = 0; i < count; ++i) {
            node.Positions.push_back(roundtrip::Apply(world, {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]}));
            // Tested after the transform, since finite coordinates can still overflow when
            // multiplied.
            for (double v : node.Positions.back())
                if (!std::isfinite(v)) r.Fail("mesh " + std::to_string(meshIndex) + " on node " + node.Name + " has a position that is not a finite number");
            if (!colours.empty())
                node.Colours.push_back({colours[i * size_t(channels)], colours[i * size_t(channels) + 1],
                                        colours[i * size_t(channels) + 2], channels == 4 ? colours[i * 4 + 3] : 1.0});
            else if (!node.Colours.empty())
                node.Colours.push_back({1, 1, 1, 1});
        }
        // A mirroring transform turns the winding over.
        const double det = world[0] * (world[5] * world[10] - world[9] * world[6]) -
                           world[4] * (world[1] * world[10] - world[9] * world[2]) +
                           world[8] * (world[1] * world[6] - world[5] * world[2]);
        // a, b and c are places in the index list, not vertices. With a negative determinant, as
        // from a scale of -1 along x, the last two change places: 0, 1, 2 is stored as 0, 2, 1 and
        // still faces outwards.
        const auto add = [&](size_t a, size_t b, size_t c) {
            Triangle t;
            const size_t k[3] = {a, det < 0 ? c : b, det < 0 ? b : c};
            for (int j = 0; j < 3; ++j) {
                const size_t v = size_t(indices[k[j]]);
                t.Corners[size_t(j)] = first + uint32_t(v);
                if (!uv.empty()) t.U[size_t(j)] = uv[v * 2], t.V[size_t(j)] = uv[v * 2 + 1];
                else t.U[size_t(j)] = t.V[size_t(j)] = std::nan("");
            }
            t.Material = material;
            node.Triangles.push_back(t);
        };
        // Separate triangles drop one or two indices left at the end. In a strip every second
        // triangle has its first two corners swapped to keep the winding: 4 indices give 0, 1, 2
        // and 2, 1, 3. A fan of 5 gives 0, 1, 2, then 0, 2, 3, then 0, 3, 4.
        if (mode == TINYGLTF_MODE_TRIANGLES)
            for (size_t i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
        else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
            for (size_t i = 0; i + 2 < n; ++i) (i % 2) ? add(i + 1, i, i + 2) : add(i, i + 1, i + 2);
        else
            for (size_t i = 1; i + 1 < n; ++i) add(0, i, i + 1);
    }
}

// Keeps the encoded bytes: the pictures are decoded by the texture module.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void* user) {
    // The same object as in the file callbacks. A picture from a file of its own was charged there
    // when read; this charge is for the copy kept in the image.
    const Files& files = *static_cast<const Files*>(user);
    files.Held->Add(uint64_t(size), files.Name, "the picture " + (image->uri.empty() ? image->name : image->uri));
    image->image.assign(bytes, bytes + size);
    // Tells tinygltf that the image holds its encoded bytes, not pixels.
    image->as_is = true;
    return true;
}

// Decides first whether the carried source files can stand in for the geometry, and returns early
// if so, with Nodes and Materials empty. Otherwise it builds the materials, then the poses, then
// the nodes, in that order, as each step uses the one before.
Model Convert(const std::string& name, const tinygltf::Model& g, std::optional<uint64_t> frame, const Files& files) {
    Reader r{g, name, &files};
    Model out;
    std::vector<roundtrip::SourceFile> carried;
    switch (files.Options.Carried ? roundtrip::LoadSourceFiles(g, carried, &out.CarriedProblem) : roundtrip::Carried::None) {
    case roundtrip::Carried::Matches:
        out.Original = std::move(carried);
        return out;
    case roundtrip::Carried::Edited: {
        out.Edited = true;
        roundtrip::PutBack back = roundtrip::PutEditsBack(g, carried);
        // Done means that the moved points are in the carried files, so the nodes are not needed.
        // If not, the reason is kept and the file is read below like any other.
        if (back.Done) {
            out.Original = std::move(back.Files);
            out.Moved = std::move(back.Moved);
            return out;
        }
        out.NotPutBack = back.Why;
        break;
    }
    case roundtrip::Carried::Damaged:
        out.Damaged = true;
        break;
    case roundtrip::Carried::None:
        break;
    }
    // The view's tilt and turn of an export are no part of the model.
    const std::vector<int> view = roundtrip::ViewNodes(g);
    if (!view.empty()) {
        out.ViewUndone = true;
        out.WrittenScale = roundtrip::WrittenScale(g);
    }
    ReadMaterials(r, out);
    std::vector<Pose> poses;
    // A frame asked of a file without animations is no error: the rest pose is used and Animation
    // stays empty.
    const bool posed = frame.has_value() && !g.animations.empty();
    if (posed) {
        poses.resize(g.nodes.size());
        // Every node starts from its rest pose, because the walk below takes its transform from
        // poses even where no channel moves it.
        for (size_t i = 0; i < g.nodes.size(); ++i) poses[i] = roundtrip::RestPose(g.nodes[i]);
        // The first animation alone is used. The frame becomes a double before the division, which
        // keeps fractions of a second.
        PoseAt(r, g.animations[0], double(*frame) / image::FramesPerSecond, poses);
        out.Animation = g.animations[0].name.empty() ? "animation 0" : g.animations[0].name;
    }
    std::vector<int> roots;
    // The default scene, or the first where none is named. With no scenes at all, the roots are
    // the nodes that are nobody's child.
    const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (size_t(sceneIndex) < g.scenes.size()) roots = g.scenes[size_t(sceneIndex)].nodes;
    else if (g.scenes.empty()) {
        std::vector<bool> child(g.nodes.size(), false);
        for (const tinygltf::Node& n : g.nodes)
            for (int c : n.children)
                if (c >= 0 && size_t(c) < child.size()) child[size_t(c)] = true;
        for (size_t i = 0; i < g.nodes.size(); ++i)
            if (!child[i]) roots.push_back(int(i));
    }
    // Depth first, with a stack of its own: (glTF node, index in out.Nodes
    // of its parent, parent's world matrix).
    struct Pending {
        int GltfNode;
        int Parent;
        Matrix ParentWorld;
    };
    std::vector<Pending> stack;
    // Pushed last to first, so that they come off in the file's order. With roots 4 and 7, node 4
    // and all below it are done before 7.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1, Identity});
    std::vector<bool> seen(g.nodes.size(), false);
    while (!stack.empty()) {
        // A copy, since the entry is popped at once and later pushes may move the stack's memory.
        const Pending cur = stack.back();
        stack.pop_back();
        if (cur.GltfNode < 0 || size_t(cur.GltfNode) >= g.nodes.size()) r.Fail("a scene names node " + std::to_string(cur.GltfNode) + ", which is not there");
        // A node met twice has two parents or lies in a loop. Stopping here also makes sure that
        // the walk ends.
        if (seen[size_t(cur.GltfNode)]) r.Fail("node " + std::to_string(cur.GltfNode) + " appears twice in the node tree");
        seen[size_t(cur.GltfNode)] = true;
        const tinygltf::Node& gn = g.nodes[size_t(cur.GltfNode)];
        const bool undone = std::find(view.begin(), view.end(), cur.GltfNode) != view.end();
        // A view node adds no transform of its own, and its children carry on from the matrix
        // above it.
        const Matrix world = undone ? cur.ParentWorld
                                    : roundtrip::Multiply(cur.ParentWorld, roundtrip::LocalMatrix(gn, posed ? &poses[size_t(cur.GltfNode)] : nullptr));
        if (gn.skin >= 0) ++out.Dropped.Skins;
        if (gn.camera >= 0 || !gn.extensions.empty()) ++out.Dropped.Cameras;
        // Leaving it out loses no parent link, as it has no children. A node without a mesh but
        // with children stays, since they need its index.
        if (gn.mesh < 0 && gn.children.empty()) {
            ++out.Dropped.EmptyNodes;
            continue;
        }
        Node node;
        node.Name = gn.name.empty() ? "node " + std::to_string(cur.GltfNode) : gn.name;
        node.Parent = cur.Parent;
        // The matrix is stored column by column, so its last column, the translation, is at 12 to
        // 14.
        node.Origin = {world[12], world[13], world[14]};
        node.Mesh = gn.mesh;
        if (gn.mesh >= 0) ReadMesh(r, gn.mesh, world, node, out);
        out.Nodes.push_back(std::move(node));
        // The children need this index as their parent, so the node goes into the list before they
        // are pushed; that is what puts parents first.
        const int index = int(out.Nodes.size() - 1);
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it) stack.push_back({*it, index, world});
    }
    return out;
}

}  // namespace

// The order matters: the chunk is found, its JSON checked, the memory charged, and only then does
// tinygltf see the bytes. Messages start with name, and the files the model refers to are looked
// for in baseDir.
Model ReadGltfBytes(const std::string& name, const std::string& bytes, const std::string& baseDir,
                    std::optional<uint64_t> frame, const ReadOptions& options) {
    // The reader's parser recurses and its messages are its own: the JSON
    // is looked over first.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    // For a text file the JSON is the whole of bytes; GlbJson narrows the range for a binary one.
    size_t first = 0, size = bytes.size();
    std::string problem = binary ? GlbJson(bytes, first, size) : "";
    size_t strings = 0;
    if (problem.empty()) problem = JsonProblem(bytes.data() + first, size, &strings);
    if (!problem.empty()) throw ImportError{name + ": not a glTF file (" + problem + ")"};
    // What parsing holds: the parser's values take about a dozen times the
    // numbers and structure of the text, a string (a buffer as data, a
    // carried file) seven times itself through its copies and its decoded
    // bytes (measured: 70 MB of it, 440 MB); a binary chunk is copied into
    // its buffer.
    HeldCharge held;
    // For example, a JSON chunk of 1,000,000 bytes with 400,000 in strings, and 2,000,000 bytes
    // outside it: 600,000 * 12 + 400,000 * 7 + 2,000,000 * 2 = 14,000,000. For a text file the
    // last part is 0.
    held.Add(uint64_t(size - strings) * 12 + uint64_t(strings) * 7 + (bytes.size() - size) * 2, name, "the parsed glTF file");

    // Declared before the loader, which keeps its address for both kinds of callback, and used
    // again by Convert after the parsing.
    Files files{baseDir, options, name, &held, {}, {}};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepImageBytes, &files);
    loader.SetFsCallbacks({FileThere, SameName, ReadFileThere, WriteNothing, &files});
    tinygltf::Model g;
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok;
    if (binary)
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, data, unsigned(bytes.size()), Folder);
    else
        ok = loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), unsigned(bytes.size()), Folder);
    if (!ok) {
        // A refused file's own reason goes before the reader's message, which would not tell why
        // the file was turned down.
        if (!files.FirstRefused.empty()) throw ImportError{name + ": " + files.FirstRefused};
        while (!err.empty() && err.back() == '\n') err.pop_back();
        // Only the first line of the reader's message is kept, and control characters become "?",
        // since the message may quote text from the file.
        const size_t nl = err.find('\n');
        std::string why = nl == std::string::npos ? err : err.substr(0, nl);
        for (char& c : why)
            if (uint8_t(c) < 32 || c == 127) c = '?';
        throw ImportError{name + ": a damaged glTF file (" + why + ")"};
    }
    return Convert(name, g, frame, files);
}

// The path as given serves as the name in messages, and its folder as the place for the model's
// other files.
Model ReadGltf(const std::string& path, std::optional<uint64_t> frame, const ReadOptions& options) {
    const ModelFile f = ReadModelFile(path);
    return ReadGltfBytes(path, f.Bytes, f.Dir, frame, options);
}

}  // namespace shpimport
