// hostile_models.h — models as a stranger might send them, made here
// rather than kept as files: reaching outside their folder, nesting their
// JSON without end, naming pipes, asking for far more memory than they
// take on disk, taking quadratic time in a careless reader, having nothing
// to show, carrying scene sets that name files elsewhere, or not being
// models at all.  The unit tests import each; the fuzz seeds start from
// them (small sizes).
#pragma once
#include <numbers>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// The cases leave the fields they do not need at their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace hostile {

struct File {
    std::string Name;    // below the case's folder; the model is in "model/"
    std::string Bytes;
};

struct Case {
    std::string What;
    std::string Model;                 // "model/m.gltf"
    std::vector<File> Files;           // the model's own first
    std::string Pipe;                  // a named pipe to make there, or ""
    std::string Link, LinkTarget;      // a symbolic link to make, or ""
    uint64_t Budget = 0;               // a budget of this many bytes (0: the import's own)
    bool Colour = false;               // --missing-textures=colour
    double Scale = 0;                  // --scale (0: none)
    std::string Error;                 // part of the import's error; "" when it must come in
    std::string CarriedProblem;                // part of the reason the carried set is refused
    std::string Warning;               // part of a warning the reader gives
    size_t Triangles = 0;              // at least this many triangles read, when it comes in
};

inline std::string Base64(const std::string& in) {
    static const char* d = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
        out += {d[v >> 18], d[(v >> 12) & 63], i + 1 < in.size() ? d[(v >> 6) & 63] : '=', i + 2 < in.size() ? d[v & 63] : '='};
    }
    return out;
}

inline std::string Floats(const std::vector<float>& v) { return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4); }

// A picture of one colour as a run-length TGA: a few bytes a row however
// wide, so that a huge picture costs nothing on disk.
inline std::string Tga(int width, int height) {
    std::string t(18, '\0');
    t[2] = 10;
    t[12] = char(width & 255), t[13] = char(width >> 8), t[14] = char(height & 255), t[15] = char(height >> 8);
    t[16] = 32, t[17] = 0x28;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 128) {
            const int n = std::min(128, width - x);
            t += char(0x80 | (n - 1));
            t += std::string("\x40\x80\xC0\xFF", 4);
        }
    return t;
}

// The first bytes of a PNG file, as a picture renamed to a model would have.
inline std::string PngStart() {
    static const char start[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    return std::string(start, sizeof start - 1);
}

// A glTF file of one triangle mesh; nodes, scene nodes, materials and the
// rest are given as JSON.  buffer: the triangle's bytes unless given.
struct Gltf {
    std::string Nodes = R"([{"mesh":0}])";
    std::string SceneNodes = "[0]";
    std::string SceneExtras;                   // "" for none
    std::string Primitive = R"({"attributes":{"POSITION":0}})";
    std::string More;                          // further members: ,"materials":[...]
    std::string BufferUri;                     // "" for the triangle as data
    std::vector<float> Triangle{0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string Text() const {
        const std::string bytes = Floats(Triangle);
        const std::string uri = BufferUri.empty() ? "data:application/octet-stream;base64," + Base64(bytes) : BufferUri;
        return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":)" + SceneNodes +
               (SceneExtras.empty() ? "" : ",\"extras\":" + SceneExtras) + R"(}],"nodes":)" + Nodes +
               R"(,"meshes":[{"primitives":[)" + Primitive + R"(]}],"buffers":[{"byteLength":)" + std::to_string(bytes.size()) +
               R"(,"uri":")" + uri + R"("}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(bytes.size()) +
               R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + std::to_string(Triangle.size() / 3) +
               R"(,"type":"VEC3"}])" + More + "}";
    }
};

// A textured triangle whose picture is named by uri, on materials materials.
inline Gltf Textured(const std::string& uri, int materials = 1) {
    Gltf g;
    g.Primitive = R"({"attributes":{"POSITION":0},"material":0})";
    std::string list;
    for (int i = 0; i < materials; ++i) list += std::string(i ? "," : "") + R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}})";
    g.More = R"(,"materials":[)" + list + R"(],"textures":[{"source":0}],"images":[{"uri":")" + uri + R"("}])";
    return g;
}

// shpexport's carried files, names and contents as given.
inline std::string Carried(const std::vector<File>& files) {
    std::string list;
    for (const File& f : files)
        list += std::string(list.empty() ? "" : ",") + R"({"name":")" + Base64(f.Name) + R"(","data":")" + Base64(f.Bytes) + "\"}";
    return R"({"shpview":{"version":1,"corners":[0,0,0,1,0,0,0,1,0],"files":[)" + list + "]}}";
}

inline std::string ObjSquare(const std::string& head) {
    return head + "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3 4/4\n";
}

// n corners round a circle; every other one pulled in when star.
inline std::string ObjPolygon(size_t n, bool star) {
    std::string s;
    char line[80];
    for (size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * double(i) / double(n), r = star && i % 2 ? 0.5 : 1.0;
        std::snprintf(line, sizeof line, "v %.9f %.9f 0\n", r * std::cos(a), r * std::sin(a));
        s += line;
    }
    s += "f";
    for (size_t i = 0; i < n; ++i) s += " " + std::to_string(i + 1);
    return s + "\n";
}

// n nodes of one name below one top node, a triangle each, on a grid.
inline std::string Siblings(size_t n) {
    Gltf g;
    std::string nodes = R"([{"name":"top","children":[)";
    for (size_t i = 1; i <= n; ++i) nodes += std::string(i > 1 ? "," : "") + std::to_string(i);
    nodes += "]}";
    for (size_t i = 0; i < n; ++i)
        nodes += R"(,{"name":"Cube.001","mesh":0,"translation":[)" + std::to_string(i % 100) + "," + std::to_string(i / 100) + ",0]}";
    g.Nodes = nodes + "]";
    return g.Text();
}

// n nodes of one name, each the child of the one before, a triangle each.
inline std::string Chain(size_t n) {
    Gltf g;
    std::string nodes = "[";
    for (size_t i = 0; i < n; ++i)
        nodes += std::string(i ? "," : "") + R"({"name":"Cube.001","mesh":0,"translation":[0.001,0,0])" +
                 (i + 1 < n ? ",\"children\":[" + std::to_string(i + 1) + "]" : "") + "}";
    g.Nodes = nodes + "]";
    return g.Text();
}

// big: the size of the cases that are large for their own sake (smaller
// for the fuzz seeds).
inline std::vector<Case> Cases(size_t big = 100000) {
    std::vector<Case> c;
    const std::string secret = "secret/logo.tga";
    const File logo{secret, Tga(4, 4)};
    const auto gltf = [](const Gltf& g) { return File{"model/m.gltf", g.Text()}; };

    // Only the model's folder.
    c.push_back({"a picture above the model's folder", "model/m.gltf", {gltf(Textured("../secret/logo.tga")), logo},
                 {}, {}, {}, 0, false, 0, "../secret/logo.tga is outside the model's folder (--allow-outside reads it)"});
    c.push_back({"the same, percent-encoded", "model/m.gltf", {gltf(Textured("%2e%2e/secret/logo.tga")), logo},
                 {}, {}, {}, 0, false, 0, "is outside the model's folder"});
    c.push_back({"a picture by its absolute name", "model/m.gltf", {gltf(Textured("/etc/passwd"))},
                 {}, {}, {}, 0, false, 0, "/etc/passwd is outside the model's folder"});
    c.push_back({"a picture through a link to outside", "model/m.gltf", {gltf(Textured("link.tga")), logo},
                 {}, "model/link.tga", "../secret/logo.tga", 0, false, 0, "link.tga is outside the model's folder"});
    {
        Gltf g;
        g.BufferUri = "../secret/secret.bin";
        c.push_back({"a buffer above the model's folder", "model/m.gltf", {gltf(g), {"secret/secret.bin", Floats(g.Triangle)}},
                     {}, {}, {}, 0, false, 0, "../secret/secret.bin is outside the model's folder"});
    }
    c.push_back({"a picture that is a named pipe", "model/m.gltf", {gltf(Textured("pipe.tga"))},
                 "model/pipe.tga", {}, {}, 0, false, 0, "pipe.tga is a named pipe"});
    c.push_back({"a picture only in the current directory", "model/m.gltf", {gltf(Textured("rose.tga")), {"rose.tga", Tga(2, 2)}},
                 {}, {}, {}, 0, false, 0, "image rose.tga is not there"});
    c.push_back({"a missing picture, its colour asked for", "model/m.gltf", {gltf(Textured("rose.tga"))},
                 {}, {}, {}, 0, true, 0, "", "", "missing texture rose.tga", 1});
    c.push_back({"an OBJ picture by its absolute name", "model/m.obj",
                 {{"model/m.obj", ObjSquare("mtllib m.mtl\n")}, {"model/m.mtl", "newmtl skin\nmap_Kd /etc/passwd\n"}},
                 {}, {}, {}, 0, false, 0, "map_Kd /etc/passwd is outside the model's folder"});
    c.push_back({"an OBJ picture above, with backslashes", "model/m.obj",
                 {{"model/m.obj", ObjSquare("mtllib m.mtl\n")}, {"model/m.mtl", "newmtl skin\nmap_Kd ..\\secret\\logo.tga\n"}, logo},
                 {}, {}, {}, 0, false, 0, "map_Kd ..\\secret\\logo.tga is outside the model's folder"});
    c.push_back({"an OBJ material file above", "model/m.obj", {{"model/m.obj", ObjSquare("mtllib ../../../etc/passwd\n")}},
                 {}, {}, {}, 0, false, 0, "line 1: mtllib ../../../etc/passwd is outside the model's folder"});
    c.push_back({"a missing OBJ material file", "model/m.obj", {{"model/m.obj", ObjSquare("mtllib missing.mtl\n")}},
                 {}, {}, {}, 0, false, 0, "line 1: mtllib missing.mtl is not there"});
    c.push_back({"a material file name with spaces", "model/m.obj",
                 {{"model/m.obj", ObjSquare("mtllib Haus \xC3\xA4 \xC3\xB6.mtl\n")},
                  {"model/Haus \xC3\xA4 \xC3\xB6.mtl", "newmtl skin\nmap_Kd T\xC3\xBCr Holz.tga\n"},
                  {"model/T\xC3\xBCr Holz.tga", Tga(2, 2)}},
                 {}, {}, {}, 0, false, 0, "", "", "", 2});
    c.push_back({"a missing OBJ picture, its colour asked for", "model/m.obj",
                 {{"model/m.obj", ObjSquare("mtllib m.mtl\n")}, {"model/m.mtl", "newmtl skin\nKd 1 0 0\nmap_Kd gone.tga\n"}},
                 {}, {}, {}, 0, true, 0, "", "", "missing texture gone.tga", 2});

    // No recursion.
    c.push_back({"extras nested 15,000 deep", "model/m.gltf",
                 {[&] { Gltf g; g.SceneExtras = std::string(15000, '[') + std::string(15000, ']'); return gltf(g); }()},
                 {}, {}, {}, 0, false, 0, "not a glTF file (the JSON nests deeper than 64 at byte"});
    c.push_back({"a picture renamed .glb", "model/m.glb", {{"model/m.glb", PngStart()}},
                 {}, {}, {}, 0, false, 0, "model/m.glb: not a glTF file (the JSON does not parse at byte 0)"});
    c.push_back({"a picture renamed .obj", "model/m.obj", {{"model/m.obj", PngStart()}},
                 {}, {}, {}, 0, false, 0, "model/m.obj: not an OBJ file (byte 8 is not text)"});

    c.push_back({"an OBJ face naming vertex 0", "model/m.obj", {{"model/m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"}},
                 {}, {}, {}, 0, false, 0, "model/m.obj: a damaged OBJ file (line 4: a face names vertex 0 or counts back past the first vertex)"});

    // Bounded memory.
    const size_t side = big >= 100000 ? 4096 : 300;
    c.push_back({"one large picture named by ten materials", "model/m.gltf",
                 {gltf(Textured("big.tga", 10)), {"model/big.tga", Tga(int(side), int(side))}},
                 {}, {}, {}, uint64_t(side * side * 4) * 3 / 2 + (uint64_t(8) << 20), false, 0, "", "", "", 1});
    {
        std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", mtl;
        for (int i = 0; i < 10; ++i) {
            obj += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
            mtl += "newmtl m" + std::to_string(i) + "\nmap_Kd big.tga\n";
        }
        c.push_back({"one large picture named by ten OBJ materials", "model/m.obj",
                     {{"model/m.obj", obj}, {"model/m.mtl", mtl}, {"model/big.tga", Tga(int(side), int(side))}},
                     {}, {}, {}, uint64_t(side * side * 4) * 3 / 2 + (uint64_t(8) << 20), false, 0, "", "", "", 10});
    }
    {
        Gltf g;
        const size_t n = big / 100;   // instances, each of n triangles
        g.Triangle.clear();
        for (size_t i = 0; i < n; ++i)
            for (float v : {0.f, 0.f, float(i), 1.f, 0.f, float(i), 0.f, 1.f, float(i)}) g.Triangle.push_back(v);
        std::string nodes = "[", scene = "[";
        for (size_t i = 0; i < n; ++i) {
            nodes += std::string(i ? "," : "") + R"({"mesh":0,"translation":[)" + std::to_string(i) + ",0,0]}";
            scene += std::string(i ? "," : "") + std::to_string(i);
        }
        g.Nodes = nodes + "]";
        g.SceneNodes = scene + "]";
        c.push_back({"a mesh instanced on many nodes", "model/m.gltf", {gltf(g)}, {}, {}, {}, uint64_t(n * n) * 16, false, 0,
                     "not enough memory for the triangles of mesh 0 on node"});
    }
    c.push_back({"a large file carried in the extras", "model/m.gltf",
                 {[&] { Gltf g; g.SceneExtras = Carried({{"SCENE.SHP", std::string(big * 10, 'x')}}); return gltf(g); }()},
                 {}, {}, {}, uint64_t(big) * 40, false, 0, "not enough memory for the parsed glTF file"});

    // Linear time.
    c.push_back({"siblings of one name", "model/m.gltf", {{"model/m.gltf", Siblings(big / 5)}}, {}, {}, {}, 0, false, 0.1, "", "", "", big / 5});
    c.push_back({"a chain of nodes of one name", "model/m.gltf", {{"model/m.gltf", Chain(big)}}, {}, {}, {}, 0, false, 0.01, "", "", "", big});
    c.push_back({"a convex face of many corners", "model/m.obj", {{"model/m.obj", ObjPolygon(big, false)}},
                 {}, {}, {}, 0, false, 0.0001, "", "", "", big - 2});
    c.push_back({"a star face of many corners", "model/m.obj", {{"model/m.obj", ObjPolygon(big, true)}},
                 {}, {}, {}, 0, false, 0.0001, "", "", "that is not convex: cut as a strip from its first corner", big - 2});
    c.push_back({"a small star face", "model/m.obj", {{"model/m.obj", ObjPolygon(10, true)}},
                 {}, {}, {}, 0, false, 0.01, "", "", "", 8});

    // Nothing to show.
    c.push_back({"a triangle that rounds to nothing", "model/m.gltf", {gltf(Gltf{})}, {}, {}, {}, 0, false, 1000,
                 "nothing to show: all 1 triangle has no area after rounding to whole units at --scale 1000"});
    c.push_back({"nodes 1e308 apart", "model/m.gltf",
                 {[&] { Gltf g; g.Nodes = R"([{"mesh":0,"translation":[1e308,0,0]},{"mesh":0,"translation":[-1e308,0,0]}])";
                        g.SceneNodes = "[0,1]"; return gltf(g); }()},
                 {}, {}, {}, 0, false, 0, "the model cannot be brought to the viewer's scale: its extent is inf"});
    c.push_back({"a model beyond 16 bits at its scale", "model/m.gltf",
                 {[&] { Gltf g; g.Triangle = {0, 0, 0, 1e6f, 0, 0, 0, 1, 0}; return gltf(g); }()}, {}, {}, {}, 0, false, 1,
                 "times too large for the viewer's 16-bit coordinates at --scale 1"});
    c.push_back({"a position that is not a number", "model/m.gltf",
                 {[&] { Gltf g; g.Triangle = {0, 0, 0, NAN, 0, 0, 0, 1, 0}; return gltf(g); }()}, {}, {}, {}, 0, false, 0,
                 "positions: accessor 0 holds a number that is not finite"});

    // Carried scene sets that would lead the viewer elsewhere.
    const std::string scene = "#object\npoint 1 (0,0,0)\n#end\n";
    const auto carried = [&](const std::string& what, const std::vector<File>& files, const std::string& why) {
        Gltf g;
        g.SceneExtras = Carried(files);
        return Case{what, "model/m.gltf", {gltf(g)}, {}, {}, {}, 0, false, 0, "", why, "", 1};
    };
    c.push_back(carried("a carried file on a drive", {{"SCENE.SHP", scene}, {"C:\\x", "x"}}, "the name \"C:/x\" leaves the folder"));
    c.push_back(carried("a carried name with a control character", {{"SCENE.SHP", scene}, {"A\x07.PCX", "x"}},
                        "the name \"A?.PCX\" leaves the folder"));
    c.push_back(carried("two carried files of one name", {{"SCENE.SHP", scene}, {"A.PCX", "1"}, {"a.pcx", "2"}},
                        "two different files are named \"a.pcx\""));
    c.push_back(carried("a carried scene naming a file above",
                        {{"SCENE.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"../../secret/secret.txt\"\n#end\n"}},
                        "SCENE.SHP line 3 names \"../../secret/secret.txt\", which leaves the folder"));
    c.push_back(carried("a carried scene naming a picture above, unquoted",
                        {{"SCENE.SHP", "#object\npoint 1 (0,0,0)\r\nface 1 (0,0) 1 (0,0) 1 (0,0) 1 (0,0) ..\\..\\X\r\n#end\n"}},
                        "SCENE.SHP line 3 names \"..\\..\\X\", which leaves the folder"));
    c.push_back(carried("a carried name longer than the viewer reads", {{"SCENE.SHP", scene}, {std::string(256, 'A'), "x"}},
                        "a name of more than 255 characters"));
    return c;
}

}  // namespace hostile

#pragma GCC diagnostic pop
