/*
 * Runs the viewer's scene to the chosen frame and copies what is drawn there into an ExportScene.
 * BuildExport transforms and rotates the object tree first, since the Builder then reads the
 * resulting Model and Work positions. The Builder walks the tree and stores each quad twice: in
 * model coordinates in a mesh placed by its node, and in view-turned coordinates in World. Nodes,
 * meshes, materials and pictures refer to each other by index, and the Builder's maps let equal
 * content share one entry.
 */
#include "tools/shpexport/scene.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "image/picture_scale.h"
#include "platform/wrap.h"
#include "render/draw.h"
#include "render/frame.h"
#include "render/transform.h"

namespace shpexport {

using scene::Face;
using scene::SceneObject;
using scene::Vertex;

namespace {

// The export axes are the scene's turned half a turn about x.
constexpr int AxisSign[3] = {1, -1, -1};

// Turns a rotation matrix into a unit quaternion. Each branch divides by a component that is known
// to be large, which keeps the division away from zero. The half turn about x, with diagonal 1,
// -1, -1, has trace -1 and takes the second branch: s = 4, so X = 1 and the rest are 0.
Quaternion FromMatrix(const double m[3][3]) {
    Quaternion q;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q.W = s / 4;
        q.X = (m[2][1] - m[1][2]) / s;
        q.Y = (m[0][2] - m[2][0]) / s;
        q.Z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
        q.W = (m[2][1] - m[1][2]) / s;
        q.X = s / 4;
        q.Y = (m[0][1] + m[1][0]) / s;
        q.Z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
        q.W = (m[0][2] - m[2][0]) / s;
        q.X = (m[0][1] + m[1][0]) / s;
        q.Y = s / 4;
        q.Z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
        q.W = (m[1][0] - m[0][1]) / s;
        q.X = (m[0][2] + m[2][0]) / s;
        q.Y = (m[1][2] + m[2][1]) / s;
        q.Z = s / 4;
    }
    // The matrix comes from rounded 16-bit values and is not exactly orthogonal, so the length has
    // to be brought back to 1.
    const double n = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
    q.X /= n;
    q.Y /= n;
    q.Z /= n;
    q.W /= n;
    // q and -q are the same rotation; the one with W not negative is chosen so that equal turns
    // give equal values.
    if (q.W < 0) q = Quaternion{-q.X, -q.Y, -q.Z, -q.W};
    return q;
}

// Takes the cross product of the two edges from corner i; it is zero in all three parts when the
// corners coincide or lie on one line. For (0,0,0), (2,0,0), (4,0,0) each part is 0, so there is
// no area. Model coordinates are used, so the view has no influence.
bool HasArea(const Face& f, int i, int j, int k) {
    const scene::Vec3 &a = f.Corners[i]->Model, &b = f.Corners[j]->Model, &c = f.Corners[k]->Model;
    const int64_t ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const int64_t vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    return uy * vz - uz * vy != 0 || uz * vx - ux * vz != 0 || ux * vy - uy * vx != 0;
}

std::array<float, 2> TexCoordOf(const scene::TexCoord& t) {
    // The rasterizer uses the low 8 bits of each coordinate.
    return {float(uint8_t(t.U)) / 256.0f, float(uint8_t(t.V)) / 256.0f};
}

// The byte count goes in front of the data so that neighbouring lists cannot run into each other
// and make different meshes look equal. T must be plain data without padding, as its raw bytes are
// compared.
template <typename T>
void AppendBytes(std::string& key, const std::vector<T>& values) {
    const size_t n = values.size() * sizeof(T);
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (n) key.append(reinterpret_cast<const char*>(values.data()), n);
}

// The mesh name is left out on purpose of sharing: objects with the same geometry and materials
// get the same key whatever they are called.
std::string MeshKey(const Mesh& mesh) {
    std::string key;
    for (const Primitive& p : mesh.Primitives) {
        key.append(reinterpret_cast<const char*>(&p.Material), sizeof p.Material);
        key.push_back(p.Points ? 'p' : 't');
        AppendBytes(key, p.Positions);
        AppendBytes(key, p.TexCoords);
        AppendBytes(key, p.Indices);
    }
    return key;
}

// Collects the export in Out while walking the tree. The maps hold indices into Out's vectors, so
// entries there may be appended but not removed or reordered. Options is a reference and must
// outlive the Builder.
struct Builder {
    const ExportOptions& Options;
    std::vector<uint8_t> Shown;   // 768 bytes, the palette as shown
    ExportScene Out;
    std::map<std::string, int> PictureByPixels;
    std::map<std::string, int> MeshByContent;
    // Kept apart from MaterialByColor because a picture index and a palette index can be the same
    // number.
    std::map<int, int> MaterialByPicture;
    std::map<int, int> MaterialByColor;

    Builder(const ExportOptions& options, const image::Palette& palette)
        : Options(options), Shown(image::ShownPalette(palette)) {}

    // Adds a node and enters it in its parent's children; a negative parent makes a top node. The
    // vector may move its elements when it grows, so callers keep the index, and a reference to a
    // node must not be held across this call.
    int NewNode(const std::string& name, int parent) {
        Out.Nodes.push_back(Node{});
        Out.Nodes.back().Name = name;
        const int index = int(Out.Nodes.size() - 1);
        if (parent >= 0) Out.Nodes[size_t(parent)].Children.push_back(index);
        return index;
    }

    // Textures with identical palette-index pixels share one picture and one material, named after
    // the first of them. The pixels are compared before colouring, so two textures that differ in
    // index but look the same stay separate.
    int PictureMaterial(const scene::Texture& tex) {
        std::string pixels(reinterpret_cast<const char*>(tex.Pixels), sizeof tex.Pixels);
        auto found = PictureByPixels.find(pixels);
        int picture;
        if (found != PictureByPixels.end()) {
            picture = found->second;
        } else {
            Picture pic;
            pic.Name = tex.Name;
            pic.Rgba.resize(sizeof tex.Pixels * 4);
            for (size_t i = 0; i < sizeof tex.Pixels; ++i) {
                const uint8_t v = tex.Pixels[i];
                // Each palette entry is three bytes: texel value 2 copies bytes 6 to 8.
                std::memcpy(&pic.Rgba[i * 4], &Shown[size_t(v) * 3], 3);
                // Texel 0 keeps its palette colour and only its alpha becomes 0, which is what
                // HasCutOut looks for.
                pic.Rgba[i * 4 + 3] = v == 0 ? 0 : 255;
            }
            Out.Pictures.push_back(std::move(pic));
            picture = int(Out.Pictures.size() - 1);
            PictureByPixels.emplace(std::move(pixels), picture);
        }
        auto m = MaterialByPicture.find(picture);
        if (m != MaterialByPicture.end()) return m->second;
        Material mat;
        mat.Name = Out.Pictures[size_t(picture)].Name;
        mat.Picture = picture;
        Out.Materials.push_back(mat);
        return MaterialByPicture[picture] = int(Out.Materials.size() - 1);
    }

    // One material per palette index, so two indices of the same shown colour still give two
    // materials.
    int ColorMaterial(uint8_t index) {
        auto m = MaterialByColor.find(index);
        if (m != MaterialByColor.end()) return m->second;
        Material mat;
        mat.Name = "colour " + std::to_string(index);
        std::memcpy(mat.Color.data(), &Shown[size_t(index) * 3], 3);
        Out.Materials.push_back(mat);
        return MaterialByColor[index] = int(Out.Materials.size() - 1);
    }

    // The mesh of the same content as mesh, or mesh added as a new one.
    int AddMesh(Mesh&& mesh) {
        // -1 stands for a node without a mesh.
        if (mesh.Primitives.empty()) return -1;
        // The key must be made before the mesh is moved into Out.
        std::string key = MeshKey(mesh);
        auto found = MeshByContent.find(key);
        if (found != MeshByContent.end()) return found->second;
        Out.Meshes.push_back(std::move(mesh));
        return MeshByContent[std::move(key)] = int(Out.Meshes.size() - 1);
    }

    // Groups the object's quads into one primitive per material, in order of first use, and
    // records the same quads for World. The vector lines runs parallel to mesh.Primitives and
    // keeps the source line of each vertex until the indices are complete.
    void AddQuads(const SceneObject& obj, int node) {
        Mesh mesh;
        mesh.Name = Out.Nodes[size_t(node)].Name;
        std::map<int, size_t> primitiveOf;
        std::vector<std::vector<int32_t>> lines;   // of each primitive's vertices
        for (const Face* f = obj.Faces.Head; f; f = f->Next) {
            if (f->Kind != scene::FaceQuad) continue;
            if (!render::QuadDrawable(*f)) {
                ++Out.UndrawnQuads;
                continue;
            }
            // Triangles without area (a corner given twice makes a quad a
            // triangle) fill nothing; they are left out.
            const bool first = HasArea(*f, 0, 2, 1), second = HasArea(*f, 0, 3, 2);
            // Left before PictureMaterial is called, so a quad that fills nothing does not bring
            // its texture into the export. It is not counted as undrawn either.
            if (!first && !second) continue;
            const int material = PictureMaterial(*f->Tex);
            auto slot = primitiveOf.find(material);
            if (slot == primitiveOf.end()) {
                mesh.Primitives.push_back(Primitive{});
                mesh.Primitives.back().Material = material;
                slot = primitiveOf.emplace(material, mesh.Primitives.size() - 1).first;
                lines.emplace_back();
            }
            Primitive& prim = mesh.Primitives[slot->second];
            // Taken before the corners are added; all four go in even if one triangle is dropped,
            // so the offsets below hold.
            const uint32_t base = uint32_t(prim.Positions.size());
            WorldQuad world;
            world.Node = node;
            world.Material = material;
            world.Triangles[0] = first;
            world.Triangles[1] = second;
            for (int k = 0; k < 4; ++k) {
                prim.Positions.push_back(ToExportAxes(f->Corners[k]->Model, Options.Scale));
                lines[slot->second].push_back(f->Corners[k]->Line);
                prim.TexCoords.push_back(TexCoordOf(f->TexCoords[k]));
                world.Corners[k] = ToExportAxes(*f->Corners[k]->Work, Options.Scale);
                world.TexCoords[k] = prim.TexCoords.back();
            }
            // The viewer draws a quad whose corners 0, 1, 2 run clockwise on
            // its screen; seen from that side, 0, 2, 1 and 0, 3, 2 run
            // counter-clockwise, which is a glTF front face.
            if (first) prim.Indices.insert(prim.Indices.end(), {base, base + 2, base + 1});
            if (second) prim.Indices.insert(prim.Indices.end(), {base, base + 3, base + 2});
            Out.TriangleCount += int(first) + int(second);
            Out.World.push_back(world);
        }
        // One line per index, primitive after primitive, so a quad with both triangles adds six.
        // The lines belong to the node and not to the mesh, because nodes that share a mesh can
        // come from different lines.
        std::vector<int32_t>& cornerLines = Out.Nodes[size_t(node)].CornerLines;
        for (size_t i = 0; i < mesh.Primitives.size(); ++i)
            for (uint32_t index : mesh.Primitives[i].Indices) cornerLines.push_back(lines[i][index]);
        Out.Nodes[size_t(node)].Mesh = AddMesh(std::move(mesh));
    }

    // Makes one point primitive per particle cylinder. They go on a child node of their own, since
    // a node refers to one mesh and that place belongs to the object's quads. Without points no
    // node is made.
    void AddParticles(const SceneObject& obj, int node) {
        Mesh mesh;
        mesh.Name = Out.Nodes[size_t(node)].Name + ".particles";
        for (const Face* f = obj.Faces.Head; f; f = f->Next) {
            if (f->Kind != scene::FacePixelCylinder || !f->Cylinder || render::ParticleCount(*f->Cylinder) <= 0)
                continue;
            const scene::CylinderData& c = *f->Cylinder;
            Primitive prim;
            prim.Points = true;
            prim.Material = ColorMaterial(c.Color);
            // The pixels the viewer puts: from the first particle along the
            // vertex list up to and including the last one.
            for (const Vertex* v = c.FirstParticle; v; v = v->Next) {
                if (v->Work) prim.Positions.push_back(ToExportAxes(v->Model, Options.Scale));
                // Tested for skipped vertices too, so a last particle without a Work position
                // still ends the loop.
                if (v == c.LastParticle) break;
            }
            Out.ParticleCount += int64_t(prim.Positions.size());
            if (!prim.Positions.empty()) mesh.Primitives.push_back(std::move(prim));
        }
        if (mesh.Primitives.empty()) return;
        const int points = NewNode(mesh.Name, node);
        Out.Nodes[size_t(points)].Mesh = AddMesh(std::move(mesh));
    }

    // Visits the tree with its own stack instead of recursion. Each object is finished before its
    // children, so its quads lie together in World, which lets the OBJ text open one group per
    // object.
    void Walk(SceneObject& root) {
        struct Pending {
            SceneObject* Obj;
            int Node;
        };
        std::vector<Pending> pending{{&root, Out.RootNode}};
        while (!pending.empty()) {
            const Pending cur = pending.back();
            pending.pop_back();
            AddQuads(*cur.Obj, cur.Node);
            if (Options.Particles) AddParticles(*cur.Obj, cur.Node);
            std::vector<Pending> children;
            int ordinal = 0;
            for (const Face* f = cur.Obj->Faces.Head; f; f = f->Next) {
                if (f->Kind != scene::FaceSubObject) continue;
                // Counts subobjects that are not placed as well, so a number in a name is the
                // position among all of the parent's subobjects.
                ++ordinal;
                if (!render::SubObjectPlaced(*f)) {
                    ++Out.UndrawnSubObjects;
                    continue;
                }
                // Named after the "subobj" line in the parent's file.
                const std::string name = Out.Nodes[size_t(cur.Node)].Name + "." +
                                         (f->Line ? std::to_string(f->Line) : "#" + std::to_string(ordinal));
                const int child = NewNode(name, cur.Node);
                // Taken after NewNode, which may have moved the nodes.
                Node& n = Out.Nodes[size_t(child)];
                n.Translation = ToExportAxes(f->Anchor->Model, Options.Scale);
                n.Rotation = TurnRotation(f->Child->Angles.X, f->Child->Angles.Y, f->Child->Angles.Z);
                n.SubObjectLine = f->Line;
                children.push_back({f->Child, child});
            }
            // Depth first in face order, as the files were loaded.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
};

// The view turns by one angle unit per frame, and the frame number is brought into 16 bits to fit
// the angle.
int16_t TurnAngle(uint64_t frame) { return plat::Wrap16(static_cast<int64_t>(frame)); }

}  // namespace

// Only every fourth byte, the alpha, is read. An empty picture has no cut-out.
bool HasCutOut(const Picture& picture) {
    for (size_t i = 3; i < picture.Rgba.size(); i += 4)
        if (picture.Rgba[i] == 0) return true;
    return false;
}

// Calculates in double and rounds to float once at the end. With scale 0.5, (3, 4, 5) becomes
// (1.5, -2, -2.5). Two signs change, so this is a rotation and not a mirror image, and the winding
// of triangles is kept.
Float3 ToExportAxes(const scene::Vec3& p, double scale) {
    return {float(AxisSign[0] * p.X * scale), float(AxisSign[1] * p.Y * scale), float(AxisSign[2] * p.Z * scale)};
}

// Gives the viewer's turn as a quaternion in the export axes. The axis change is applied on both
// sides of the matrix, because the turn must take export coordinates in and give export
// coordinates out; the half turn is its own inverse, so the same signs serve twice.
Quaternion TurnRotation(int16_t a, int16_t b, int16_t c) {
    // Column j of the viewer's turn is the turned unit vector j (16384 is
    // the table's 1.0, so the first products are exact).
    int16_t cols[3][3];
    render::RotatePoint(a, b, c, 16384, 0, 0, cols[0][0], cols[0][1], cols[0][2]);
    render::RotatePoint(a, b, c, 0, 16384, 0, cols[1][0], cols[1][1], cols[1][2]);
    render::RotatePoint(a, b, c, 0, 0, 16384, cols[2][0], cols[2][1], cols[2][2]);
    double m[3][3];
    // Entries that mix x with y or z change sign, the others keep it. If the columns hold 16384 on
    // the diagonal and 0 elsewhere, m is the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = AxisSign[i] * AxisSign[j] * cols[j][i] / 16384.0;
    return FromMatrix(m);
}

// Expects a unit quaternion; another length would give a wrong result. For the half turn (1, 0, 0,
// 0) and p = (0, 1, 0), t is (0, 0, 2) and y becomes 1 - 2 = -1.
Float3 Rotate(const Quaternion& q, const Float3& p) {
    // p + 2w (v x p) + 2 v x (v x p)
    const double tx = 2 * (q.Y * p.Z - q.Z * p.Y);
    const double ty = 2 * (q.Z * p.X - q.X * p.Z);
    const double tz = 2 * (q.X * p.Y - q.Y * p.X);
    return {float(p.X + q.W * tx + (q.Y * tz - q.Z * ty)), float(p.Y + q.W * ty + (q.Z * tx - q.X * tz)),
            float(p.Z + q.W * tz + (q.X * ty - q.Y * tx))};
}

// Works on the caller's tree and leaves it changed, in the state of the exported frame.
ExportScene BuildExport(SceneObject& root, const image::Palette& palette, const ExportOptions& options) {
    // Frames 0 .. Frame as the viewer runs them: the particles take one step
    // per frame; the last transformation leaves the models of frame Frame.
    for (uint64_t f = 0; f <= options.Frame; ++f) {
        render::TransformObject(root);
        if (options.Progress) plat::UpdateProgress(*options.Progress, f + 1);
    }
    // Has to follow the last transformation and come before Walk, which reads the Work positions
    // for World.
    render::RotateObject(root, render::ViewTilt, TurnAngle(options.Frame), 0);

    Builder b(options, palette);
    b.Out.Scale = options.Scale;
    // The tilt node is above the turn node, so a point is turned first and tilted afterwards. With
    // the turn on a node of its own, the animation can replace that rotation alone.
    b.Out.TiltNode = b.NewNode("shpview tilt", -1);
    b.Out.TurnNode = b.NewNode("shpview turn", b.Out.TiltNode);
    b.Out.RootNode = b.NewNode("SCENE", b.Out.TurnNode);
    b.Out.Nodes[size_t(b.Out.TiltNode)].Rotation = TurnRotation(render::ViewTilt, 0, 0);
    b.Out.Nodes[size_t(b.Out.TurnNode)].Rotation = TurnRotation(0, TurnAngle(options.Frame), 0);
    b.Walk(root);

    if (options.Animation) {
        Quaternion previous;
        // Both ends are included, which makes TurnFrames + 1 samples. The first one equals the
        // rotation already set on the turn node.
        for (int k = 0; k <= TurnFrames; ++k) {
            // Widened before adding, so the sum is not formed in a narrower type; TurnAngle then
            // reduces it.
            Quaternion q = TurnRotation(0, TurnAngle(uint64_t(options.Frame) + uint64_t(k)), 0);
            // Neighbouring samples on the same side, so that each step
            // interpolates the short way round.
            if (k > 0 && q.X * previous.X + q.Y * previous.Y + q.Z * previous.Z + q.W * previous.W < 0)
                q = Quaternion{-q.X, -q.Y, -q.Z, -q.W};
            // Times count from 0 whatever frame is exported.
            b.Out.SampleTimes.push_back(float(k) / float(image::FramesPerSecond));
            b.Out.TurnSamples.push_back(q);
            // Kept after the sign change, so the next sample is compared with the value actually
            // stored.
            previous = q;
        }
    }
    // Out is a member of a local object, so without the move it would be copied.
    return std::move(b.Out);
}

}  // namespace shpexport
