// Writes the seed corpora of the fuzz targets: fuzz_seeds OUT_DIR creates
// OUT_DIR/document, OUT_DIR/pcx, OUT_DIR/scene, OUT_DIR/export,
// OUT_DIR/gltf and OUT_DIR/obj (with the hostile models of the import
// tests, small).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/pcx_writer.h"
#include "tests/import/hostile_models.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs as they are, and the length comes from the string, so zero bytes
// inside are written too.
void Put(const fs::path& dir, const std::string& name, const std::string& data) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
}

// A pixel is 0 where the sum is a multiple of 9, and otherwise i % 5 + 1. With w 16 and seed 1,
// pixel 0 has the sum 1 and becomes 1, pixel 5 has the sum 36 and becomes 0.
std::string Picture(int w, int h, int seed) {
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / w * 3 + seed) % 9 == 0 ? 0 : i % 5 + 1);
    std::vector<uint8_t> palette(768);
    // Wraps at 256: byte 51 is 255 and byte 52 is 4. FF is thus never followed by FE here, which
    // would cut the picture where it is not the last part of a seed.
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 5);
    std::vector<uint8_t> pcx = image::EncodePcx(w, h, pixels.data(), palette.data());
    return std::string(pcx.begin(), pcx.end());
}

// Lines end in CR LF here, in Sub in LF. The two faces take the same four points in opposite order
// and name the picture once quoted with its extension, once bare.
const char* const Scene =
    "// seed scene\r\n"
    "#object\r\n"
    "  point 1 (-40, -40, 0)\r\n"
    "  point 2 (40, -40, 0)\r\n"
    "  point 3 (40, 40, 0)\r\n"
    "  point 4 (-40, 40, 0)\r\n"
    "  point 5 (0, 60, 0)\r\n"
    "  face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"TEX.PCX\"\r\n"
    "  face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) TEX\r\n"
    "  subobj 5 (0, 90, 0) \"SUB.SHP\"\r\n"
    "  pixelcyl r2h2l2 (0, 10, 0) (0, 0, 0) 100 107 0 15 (20, 30, 0) (5, 0, 0) (10, 20, 100) (0,0,0)\r\n"
    "  pixelcyl x (0, 0, 0) (90, 0, 0) 200 220 0 7 (20, 30, 360) (0, -30, 0) (-150, 99, 30) (0,0,0)\r\n"
    "#end\r\n";

const char* const Sub =
    "#object\n"
    "point 1 (0,0,0)\npoint 2 (10,0,0)\npoint 3 (10,10,0)\npoint 4 (0,10,0)\n"
    "face 1 (0,0) 2 (63,0) 3 (63,63) 4 (0,63) \"TEX.PCX\"\n"
    "#end\n";

// A triangle on a node with a moved, animated child (glTF), and a
// textured square with a line (OBJ); the first byte chooses the reader.
const char* const Gltf = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"top\",\"mesh\":0,\"children\":[1]},{\"name\":\"child\",\"mesh\":0,\"translation\":[2,0,0],\"rotation\":[0,0,0,1]}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"material\":0}]}],\"materials\":[{\"name\":\"m\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0.5,0.2,1]},\"alphaMode\":\"MASK\"}],\"buffers\":[{\"byteLength\":100,\"uri\":\"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/AAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAIEENT8AAAAAgQQ1Pw==\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,\"byteLength\":24},{\"buffer\":0,\"byteOffset\":60,\"byteLength\":8},{\"buffer\":0,\"byteOffset\":68,\"byteLength\":32}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]},{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"},{\"bufferView\":2,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\",\"min\":[0],\"max\":[1]},{\"bufferView\":3,\"componentType\":5126,\"count\":2,\"type\":\"VEC4\"}],\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":1,\"path\":\"rotation\"}}],\"samplers\":[{\"input\":2,\"output\":3}]}]}";

// Two textured triangles cover the square, then a four-cornered face without texture coordinates
// covers it again.
const char* const Obj =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\nf 1 2 3 4\nl 1 3\np 2\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    fs::path out = argv[1];
    Put(out / "document", "scene.shp", Scene);
    // The block words are those of the second keyword table in fuzz_document, nested and with both
    // middle words of begin.
    Put(out / "document", "blocks.txt", "begin\n x\nelse\n  begin\n  or\n  end\nend\n#a\n#b\n#c\n\x1a tail");
    // Mixes CR, CR LF and LF, and stops without a line end. The first byte, a, makes the piece
    // size 1 + 97 % 61 = 37, so the 300 z spread over at least nine pieces.
    Put(out / "document", "endings.txt", std::string("a\rb\r\nc\n//x\n\t  // y\n\"quoted // text\n") + std::string(300, 'z'));
    Put(out / "gltf", "triangle.gltf", std::string("\x00") + Gltf);
    // Byte 2 leaves bit 0 clear, which picks the glTF reader, and sets bit 1, which poses the
    // model at frame 35.
    Put(out / "gltf", "posed.gltf", std::string("\x02") + Gltf);
    Put(out / "obj", "square.obj", std::string("\x00") + Obj);
    int k = 0;
    for (const hostile::Case& c : hostile::Cases(200)) {
        const std::string& model = c.Files.front().Bytes;
        if (model.size() > 60000) continue;
        // The length test keeps size() - 4 from wrapping on short names.
        const bool obj = c.Model.size() > 4 && c.Model.compare(c.Model.size() - 4, 4, ".obj") == 0;
        Put(out / (obj ? "obj" : "gltf"), "hostile" + std::to_string(k++) + (obj ? ".obj" : ".gltf"), std::string("\x00") + model);
    }
    Put(out / "pcx", "small.pcx", Picture(16, 9, 1));
    Put(out / "pcx", "fold.pcx", Picture(320, 200, 2));
    Put(out / "pcx", "scale.pcx", Picture(33, 70, 3));
    std::string sep = "\xFF\xFE";
    // The picture goes last because the last part is taken whole, even with the separator among
    // its bytes.
    Put(out / "scene", "full", std::string(Scene) + sep + Sub + sep + Picture(64, 64, 4));
    Put(out / "scene", "empty", "#object\n#end\n" + sep + sep);
    // A header that claims 65535 x 65535 pixels over a few bytes of data.
    std::string huge(128, '\0');
    huge[0] = 10, huge[1] = 5, huge[2] = 1, huge[3] = 8;
    // Low byte first, both maxima are FFFE, or 65534; with minima of 0 that makes 65535 each way.
    // Bytes 9 and 10 form the separator FF FE, so in a scene seed this header must stay in the
    // last part.
    huge[8] = huge[10] = '\xFE', huge[9] = huge[11] = '\xFF';
    huge[65] = 1, huge[66] = huge[67] = '\xFF';
    // C5 07 is a run of five 7s, 01 and 02 are single pixels, and C0 09 is a run of length zero:
    // seven pixels in all.
    Put(out / "pcx", "huge.pcx", huge + "\xC5\x07\x01\x02\xC0\x09");
    // Values at the ends of their ranges and placement modes that divide by zero.
    Put(out / "scene", "extremes",
        "#object\npoint 1 (32767,-32768,32767)\npoint 2 (-32768,32767,-32768)\npoint 2147483647 (1,1,1)\n"
        "face 1 (32767,-32768) 2 (-32768,32767) 2147483647 (0,0) 9 (0,0) TEX\n"
        "subobj 2 (32767,-32768,360) \"SUB.SHP\"\n"
        "pixelcyl r-1h1l2147483647 (32767,0,-32768) (360,-360,0) 10 40 0 300 (32767,-3,0) (-32768,0,0) "
        "(32767,-32768,32767) (0,0,0)\n#end\n" +
        sep + "#object\npoint 1 (0,0,0)\n#end\n" + sep + huge + "\xC1\x05");
    // Exports start from the scene seeds; these name their files in bytes
    // that are not UTF-8 (Latin-1, code page 437, a cut-short sequence).
    Put(out / "export", "names",
        "#object\npoint 1 (0,0,0)\npoint 2 (10,0,0)\npoint 3 (10,10,0)\npoint 4 (0,10,0)\n"
        "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"CAF\xC9.PCX\"\n"
        "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"\x82T\x82.PCX\"\n"
        "subobj 1 (0,90,0) \"\xC9T\xC9.SHP\"\n#end\n" +
            sep + Sub + sep + Picture(64, 64, 5) + sep + "\xC9T\xC9.SHP" + sep + "CAF\xC9.PCX");
    // E2 82 begins a three-byte UTF-8 sequence. The scene text still asks for SUB.SHP, so the
    // sub-object lies under another name than the one wanted.
    Put(out / "export", "broken",
        std::string(Scene) + sep + Sub + sep + Picture(32, 32, 6) + sep + "\xE2\x82.SHP" + sep + "TEX.PCX");
    return 0;
}
