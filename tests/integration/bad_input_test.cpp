// The bad-input catalogue (docs/robustness.md): each row builds a scene
// directory of hostile files, runs one real program on it and checks the
// documented outcome: exit code, standard output, no signal, no time-out,
// no sanitizer report and, where it matters, bounded memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"

using namespace testsupport;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The inner #if stands
// apart because a compiler without __has_feature could not parse the call. The constant stretches
// the time limits and switches off the memory bounds.
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// ---- file builders ----------------------------------------------------

// A PCX header: width and height from the bounds, line length planes x bpl.
std::string PcxHeader(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax, uint8_t planes, uint16_t bpl) {
    // Fields not set below stay zero, and nothing checks the values against each other, so the
    // callers can build headers that contradict themselves or their data.
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    // Low byte first, as PCX stores its words: 65534 becomes FE FF.
    auto put16 = [&](int at, uint16_t v) {
        h[size_t(at)] = char(v & 255);
        h[size_t(at) + 1] = char(v >> 8);
    };
    // The bounds are inclusive, so 0, 0, 1, 1 describes a 2x2 picture.
    put16(4, xmin), put16(6, ymin), put16(8, xmax), put16(10, ymax);
    h[65] = char(planes);
    put16(66, bpl);
    return h;
}

// 2x2 picture, every pixel 5.
std::string SmallPicture() { return PictureFile(2, 2, 5); }

// Fixed pseudo-random bytes (a 32-bit LCG), the same in every run.
std::string Garbage(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (auto& c : s) {
        // Unsigned arithmetic wraps by definition, which keeps the sequence the same on all
        // platforms. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return s;
}

// Four corners of an 80x80 square with ids 1 to 4, which the faces in the builders refer to. There
// is no face in it, so a scene of this alone has vertices and nothing to draw between them.
const char* const Quad = "point 1 (-40,-40,0)\npoint 2 (40,-40,0)\npoint 3 (40,40,0)\npoint 4 (-40,40,0)\n";

std::string Object(const std::string& body) { return "#object\n" + body + "#end\n"; }

// The palette is there, so the missing scene file is the one thing wrong.
void MissingScene(const TempDir& d) { d.Write("GRAPHICS/HOUSE.PCX", PalettePicture()); }
void MissingSubObject(const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"GONE.SHP\"\n")); }
// Written without WriteScene, because that would supply the palette picture as well.
void MissingPalette(const TempDir& d) { d.Write("SCENE.SHP", Object(Quad)); }

void ShortTexture(const TempDir& d) {
    WriteScene(d, Object(std::string(Quad) + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"SHORT.PCX\"\n"));
    // 60 bytes end inside the 128-byte header, so the read fails before any pixel data.
    d.Write("SHORT.PCX", PcxHeader(0, 0, 1, 1, 1, 2).substr(0, 60));
}

void ShortPalette(const TempDir& d) {
    d.Write("SCENE.SHP", Object(Quad));
    // 128 + 4 + 500 = 632 bytes, fewer than the 768 that a palette alone takes. The scene is
    // written directly, as WriteScene would bring a complete palette.
    d.Write("GRAPHICS/HOUSE.PCX", PcxHeader(0, 0, 1, 1, 1, 2) + std::string(4, '\x01') + std::string(500, '\x30'));
}

// The scene leads into the loop but is not part of it: SCENE.SHP, A.SHP, B.SHP, then A.SHP again.
// The expected message names A.SHP and B.SHP in that order.
void Cycle(const TempDir& d) {
    WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"A.SHP\"\n"));
    d.Write("A.SHP", Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"B.SHP\"\n"));
    d.Write("B.SHP", Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"A.SHP\"\n"));
}

// The scene names itself, spelled in small letters.
void SelfCycle(const TempDir& d) { WriteScene(d, Object("point 1 (0,0,0)\nsubobj 1 (0,0,0) \"scene.shp\"\n")); }

// SCENE.SHP -> N/1.SHP -> ... -> N/depth.SHP, each hung on its only vertex.
void Chain(const TempDir& d, int depth, bool turns) {
    // The angles are the same at each level. Zeros leave the deepest chain without any turning.
    const std::string angles = turns ? "(10, 20, 30)" : "(0, 0, 0)";
    // The scene text names its files with a backslash, while on disk they are written under N/
    // with a slash, so the loader has to translate the separator.
    auto link = [&](int k) { return "point 1 (3,5,0)\nsubobj 1 " + angles + " \"N\\" + std::to_string(k) + ".SHP\"\n"; };
    WriteScene(d, Object(link(1)));
    // File k names file k + 1. With depth 1000, files 1 to 999 are links and file 1000 is the
    // square that ends the chain.
    for (int k = 1; k < depth; ++k) d.Write("N/" + std::to_string(k) + ".SHP", Object(link(k + 1)));
    d.Write("N/" + std::to_string(depth) + ".SHP", Object(Quad));
}
void Chain1000(const TempDir& d) { Chain(d, 1000, true); }
void Chain100000(const TempDir& d) { Chain(d, 100000, false); }

void MillionNestedBlocks(const TempDir& d) {
    std::string text = "#object\npoint 1 (1,2,3)\n";
    // The text comes to 24 + 999,999 * 8 + 1,000,000 * 5 = 13,000,016 bytes, so this one
    // reservation holds all of it.
    text.reserve(14000000);
    // Starts at 1 because the first block is open already; the loop below then closes exactly as
    // many as were opened.
    for (int i = 1; i < 1000000; ++i) text += "#object\n";
    for (int i = 0; i < 1000000; ++i) text += "#end\n";
    WriteScene(d, text);
}

// 65535 x 65535 claimed by the header of a 200-byte file.
std::string HugeHeaderPicture() { return PcxHeader(0, 0, 65534, 65534, 1, 65535) + Garbage(72, 7); }
void HugeHeader(const TempDir& d) {
    // The claimed picture has over four billion pixels, so the 96 MB bound in the table fails a
    // program that allocates what the header says. The run is still expected to end with 0.
    WriteScene(d, Object(std::string(Quad) + "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"HUGE.PCX\"\n"));
    d.Write("HUGE.PCX", HugeHeaderPicture());
}

void GarbageScene(const TempDir& d) {
    // The palette is rubbish too, but its 4000 bytes are well over the 768 needed, so it does not
    // end the run the way ShortPalette does.
    d.Write("SCENE.SHP", Garbage(256 * 1024, 1));
    d.Write("GRAPHICS/HOUSE.PCX", Garbage(4000, 2));
}

// Lines ended by carriage returns alone, then 100,000 of them.
void CarriageReturns(const TempDir& d) {
    // No line feed is put in here, so a reader that splits at line feeds alone would see one long
    // line. The expected 4 and 1 show that the points and the face were told apart.
    std::string text = "#object\rpoint 1 (0,0,0)\rpoint 2 (9,0,0)\rpoint 3 (9,9,0)\rpoint 4 (0,9,0)\r"
                       "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\r#end\r";
    WriteScene(d, text + std::string(100000, '\r'));
    d.Write("T.PCX", SmallPicture());
}

// NUL bytes skipped between tokens; a NUL inside a file name makes a name
// that no file has (the file "T" before the NUL must not be opened).
void NulBytes(const TempDir& d) {
    using namespace std::string_literals;
    // The s suffix gives the string its full length; built from a plain literal it would end at
    // the first NUL and be empty. When editing, keep digits from following \0 directly, since they
    // would be read as part of the octal escape.
    std::string text = "\0\0#object\0\n"
                       "\0point\0 1 (1,\0 2, 3)\n"
                       "\0\0\0\0\n"
                       " point 2\0(4,5,6)\0\0\n"
                       "point 3 (7,8,9)\npoint 4 (1,1,1)\n"
                       "face 1 (0,0) 2 (0,0) 3 (0,0) 4 (0,0) \"T\0.PCX\"\n"
                       "face\0 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"T.PCX\"\0\n"
                       "#end\0\n"s;
    WriteScene(d, text);
    // A name cut at its NUL would open this file. Its 9 bytes are too short for a header, and a
    // short texture ends the run with 100 instead of the 0 expected.
    d.Write("T", "not a pic");
    d.Write("T.PCX", SmallPicture());
}

// Lines of 100,000 characters: cut at 255, parameters at 128.
void LongLines(const TempDir& d) {
    std::string text = "#object\n";
    // The cut falls in the row of nines, after the coordinates, so the point still counts. The
    // line of y's is no command and adds nothing to the counts.
    text += "point 1 (1,2,3) " + std::string(100000, '9') + "\n";
    text += std::string(100000, 'y') + "\n";
    text += "point 2 (4,5,6)\npoint 3 (7,8,9)\npoint 4 (1,1,1)\n";
    // The name is cut to the 117 characters that fit into 128.
    text += "subobj 1 (0,0,0) \"" + std::string(100000, 'A') + "\n";
    // The name starts after the 128th character of the parameters: empty.
    text += "face 1 (0,0) 2 (0,0) 3 (0,0) 4 (0,0) " + std::string(200, ' ') + "\"T.PCX\"\n";
    // No newline follows, so the text also ends in the middle of an overlong line.
    text += "#end " + std::string(100000, 'z');
    WriteScene(d, text);
    // The parameters before the name, 1 (0,0,0) and the quote, take 11 of 128 characters, which
    // leaves 117. Any other cut would look for a file that is not there, and a missing sub-object
    // ends the run with 2.
    d.Write(std::string(117, 'A'), Object("point 1 (0,0,0)\n"));
    d.Write("T.PCX", SmallPicture());
}

void IdsOutOfRange(const TempDir& d) {
    // Ids at and beyond the 32-bit limits, on points, faces, a sub-object and particles. The table
    // expects 9 vertices: 4 points, then 2 + 2 + 0 + 1 particles, as the range 10 to 5 is empty
    // and 0 to 0 holds one. The 7 are 2 faces, 1 sub-object and 4 particle lines. A loop up to
    // 2147483647 must end without stepping past it.
    WriteScene(d, Object("point 2147483648 (1,1,1)\n"
                         "point -2147483648 (2,2,2)\n"
                         "point 2147483647 (3,3,3)\n"
                         "point 99999999999999999999 (4,4,4)\n"
                         "face 2147483647 (0,0) -2147483648 (0,0) 0 (0,0) 123456 (0,0) \"T.PCX\"\n"
                         "face 5 (0,0) 6 (0,0) 7 (0,0) 8 (0,0) \"T.PCX\"\n"
                         "subobj 42 (0,0,0) \"C.SHP\"\n"
                         "pixelcyl r2 (0,0,0) (0,0,0) 2147483646 2147483647 0 300 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"
                         "pixelcyl r2 (0,0,0) (0,0,0) -2147483648 -2147483647 0 7 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"
                         "pixelcyl r2 (0,0,0) (0,0,0) 10 5 0 7 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"
                         "pixelcyl r2 (0,0,0) (0,0,0) 0 0 0 7 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"));
    // The file exists, so what is odd about the sub-object is its vertex 42, which no line
    // defines.
    d.Write("C.SHP", Object("point 1 (0,0,0)\n"));
    d.Write("T.PCX", SmallPicture());
}

void Extremes16Bit(const TempDir& d) {
    // Values at the signed 16-bit limits and just outside them: 32768 is one too many, -32769 one
    // too few. They are used for points, texture coordinates, angles and particles, and the case
    // is rendered so that the drawing arithmetic meets them as well. Expected are 4 + 4 * 100 =
    // 404 vertices and 2 + 1 + 4 = 7 items.
    WriteScene(d, Object(
        "point 1 (32768, -32768, 32767)\n"
        "point 2 (-32769, 65535, -32767)\n"
        "point 3 (32767, 32767, -32768)\n"
        "point 4 (-32768, -32768, 32768)\n"
        "face 1 (32767,-32768) 2 (-32768,32767) 3 (65535,0) 4 (0,-1) \"T.PCX\"\n"
        "face 4 (0,0) 3 (255,0) 2 (255,255) 1 (0,255) \"T.PCX\"\n"
        "subobj 1 (32767, -32768, 32768) \"C.SHP\"\n"
        "pixelcyl r4h4l4 (32767,-32768,32767) (32767,-32768,360) 100 199 0 15 "
        "(32767,32767,0) (-32768,-32768,-32768) (32767,-32768,32767) (0,0,0)\n"
        "pixelcyl x (-32768,32767,-32768) (-32768,32767,-32768) 200 299 0 15 "
        "(32767,32767,32767) (-32768,-32768,-32768) (-32768,32767,-32768) (32767,32767,32767)\n"
        "pixelcyl r3h3l3 (0,0,0) (0,0,0) 300 399 0 15 (-32768,-32768,0) (32767,32767,0) (100,100,100) (0,0,0)\n"
        "pixelcyl x (0,0,0) (0,0,0) 400 499 0 15 (-32768,-32768,0) (32767,32767,0) (100,-100,100) (0,0,0)\n"));
    // The two points are 65535 apart on each axis, a difference that does not fit into 16 bits.
    // The face goes back and forth between them and has no area.
    d.Write("C.SHP", Object("point 1 (32767,32767,32767)\npoint 2 (-32768,-32768,-32768)\n"
                            "face 1 (0,0) 2 (0,0) 1 (0,0) 2 (0,0) \"T.PCX\"\n"));
    d.Write("T.PCX", SmallPicture());
}

void PlacementModes(const TempDir& d) {
    const char* const rest = " 0 15 (50,20,0) (10,-20,0) (5,5,5) (0,0,0)\n";
    // The tail begins with its own space, since it follows the last id directly.
    auto cyl = [&](const std::string& mode, int first, int last, const char* tail) {
        return "pixelcyl " + mode + " (0,0,0) (0,0,0) " + std::to_string(first) + " " + std::to_string(last) + tail;
    };
    // The expected 80067 vertices are the one point, two ranges of 40000, six of 10, the 5 ids
    // from 50000 to 50004, and one from the bare "pixelcyl", whose missing numbers act as the
    // range 0 to 0. Change a range here and that total changes with it.
    WriteScene(d, Object(
        "point 1 (0,0,0)\n" +
        cyl("r-1h-1l-1", 1000, 1009, rest) +                                   // negative counts
        cyl("h1l4", 1010, 1019, " 0 15 (50,-3,0) (10,0,0) (5,5,5) (0,0,0)\n") + // height span -2: d = 0
        cyl("r2147483647h2147483647l2147483647", 2000, 41999,                   // count + 1 overflows
            " 0 15 (32767,32767,0) (-32768,-32768,0) (1,1,1) (0,0,0)\n") +
        cyl("r40000h40000l40000", 60000, 99999,                                // span x index passes 2^31
            " 0 15 (32767,32767,0) (-32768,-32768,0) (1,1,1) (0,0,0)\n") +
        cyl("r0", 3030, 3039, " 0 15 (-5,-5,0) (5,5,0) (1,1,1) (0,0,0)\n") +    // random draw over -9 values
        cyl("\"r2 h3 l4\"", 3000, 3009, rest) +                                // quoted mode
        cyl("\"\"", 3010, 3019, rest) +                                        // empty quoted mode
        cyl("hhh$FF", 3020, 3029, rest) +                                      // letters without numbers
        "pixelcyl (0,0,0) (0,0,0) 50000 50004" + rest +                        // the mode is "("
        "pixelcyl\n"));                                                        // nothing at all
}

void TwoBillionParticles(const TempDir& d) {
    // Even one byte per particle would come to about 1900 MB, so the 256 MB bound requires the
    // request to be refused before the memory is used.
    WriteScene(d, Object("pixelcyl r1 (0,0,0) (0,0,0) 1 2000000000 0 15 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"));
}

void EveryIdParticles(const TempDir& d) {
    // The range holds 2^32 ids. Counted in 32 bits that is 0, which would pass for an empty range,
    // so the expected error 203 also shows that the count is taken wide enough.
    WriteScene(d, Object("pixelcyl r1 (0,0,0) (0,0,0) -2147483648 2147483647 0 15 (10,10,0) (0,0,0) (1,1,1) (0,0,0)\n"));
}

// Pictures whose headers and data disagree, each the texture of a face.
const char* const OddPictures[] = {"RANDOM.PCX", "BACKWARD.PCX", "NOLINE.PCX", "EMPTYRUNS.PCX",
                                   "WIDE.PCX",   "PLANES.PCX",   "FOLD.PCX"};
void OddPcx(const TempDir& d) {
    // All faces use the same four corners, so one run loads and draws all the pictures, and the
    // expected 7 is the number of names in the list.
    std::string text = Quad;
    for (const char* name : OddPictures)
        text += std::string("face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"") + name + "\"\n";
    WriteScene(d, Object(text));
    d.Write("RANDOM.PCX", Garbage(4096, 3));
    d.Write("BACKWARD.PCX", PcxHeader(10, 3, 5, 1, 1, 4) + Garbage(100, 4));        // 65532 x 65535
    d.Write("NOLINE.PCX", PcxHeader(0, 0, 15, 15, 0, 16) + Garbage(50, 5));         // line length 0
    // In PCX the two top bits mark a run and the low six give its length, so C0 is a run of none.
    // A decoder that waits for the line to fill gets no pixels from these and has to stop when the
    // data ends.
    d.Write("EMPTYRUNS.PCX", PcxHeader(0, 0, 15, 15, 1, 16) + std::string(300, '\xC0'));
    // 3 planes of 2 bytes give 6 bytes a line, for a width of 300.
    d.Write("WIDE.PCX", PcxHeader(0, 0, 299, 9, 3, 2) + Garbage(2000, 6));          // wider than its lines
    // 255 * 65535 is about 16.7 million bytes for one line of an 8 pixel wide picture.
    d.Write("PLANES.PCX", PcxHeader(0, 0, 7, 7, 255, 65535) + Garbage(3000, 8));
    // C5 07 is five pixels of 7, then come 1 and 2: seven pixels where the header promises 64000.
    d.Write("FOLD.PCX", PcxHeader(0, 0, 319, 199, 1, 320) + "\xC5\x07\x01\x02");     // folded, data ends at once
}

// ---- the table ----------------------------------------------------------

enum class Tool { Viewer, Render, Check, PcxInfo };

// One row of the catalogue. The fields with defaults stand last, so a row ends after the last
// value it has to change.
struct Case {
    const char* Name;
    void (*Build)(const TempDir&);
    Tool Program;
    int Exit;
    // An empty pattern is not the same as none: "" demands that nothing is printed, std::nullopt
    // leaves the output unchecked.
    std::optional<std::string> Stdout;   // pattern (text_match.h) of the whole output; none: see LastLine
    const char* LastLine;    // pattern of the output's last line (long outputs); nullptr: none
    // Sanitizer builds get ten times as long.
    double Seconds = 60;     // killed after this (normal build)
    long MaxRssMb = 0;       // peak resident memory bound; 0: not checked
    const char* File = "";   // pcxinfo: the picture
};

// These are built at run time and copied into the table, so they must stay above it: within one
// source file such objects are initialised in the order they are written.
const std::string Rte2 = RuntimeErrorLine(2);
const std::string Rte100 = RuntimeErrorLine(100);
const std::string Rte203 = RuntimeErrorLine(203);
const char* const CannotShow = "shpcheck: the scene cannot be shown: *";

// Where two numbers are expected, the first counts the vertices, particles included, and the
// second the faces, sub-objects and particle lines together. Both are for the scene file alone: a
// chain of 1000 files prints 1 and 1. Many builders appear under several programs, because these
// report the same input differently: the cycle ends the viewer with 1 and shpcheck with 2.
const Case Cases[] = {
    {"MissingScene", MissingScene, Tool::Viewer, 2, Rte2, nullptr},
    {"MissingSubObjectFile", MissingSubObject, Tool::Viewer, 2, Rte2, nullptr},
    {"MissingPalettePicture", MissingPalette, Tool::Viewer, 2, Rte2, nullptr},
    {"MissingSceneChecked", MissingScene, Tool::Check, 2, std::nullopt, CannotShow},
    {"TextureShorterThanItsHeader", ShortTexture, Tool::Viewer, 100, Rte100, nullptr},
    {"TextureShorterThanItsHeaderInfo", ShortTexture, Tool::PcxInfo, 100, "", nullptr, 60, 0, "SHORT.PCX"},
    {"PaletteShorterThan768Bytes", ShortPalette, Tool::Viewer, 100, Rte100, nullptr},
    {"SubObjectCycle", Cycle, Tool::Viewer, 1, "*A.SHP*B.SHP*\n", nullptr},
    {"SubObjectCycleRendered", Cycle, Tool::Render, 1, "*A.SHP*B.SHP*\n", nullptr},
    {"SubObjectCycleChecked", Cycle, Tool::Check, 2, std::nullopt, CannotShow},
    {"SceneNamesItselfInSmallLetters", SelfCycle, Tool::Viewer, 1, "*scene.shp*\n", nullptr},
    {"Nested1000SubObjectFiles", Chain1000, Tool::Viewer, 0, "1\n1\n", nullptr},
    {"Nested1000SubObjectFilesRendered", Chain1000, Tool::Render, 0, "1\n1\n", nullptr},
    // The one run of the 100,000-deep chain from files: loaded and drawn.
    {"Nested100000SubObjectFilesRendered", Chain100000, Tool::Render, 0, "1\n1\n", nullptr, 120},
    {"MillionNestedBlocks", MillionNestedBlocks, Tool::Viewer, 0, "1\n0\n", nullptr},
    {"MillionNestedBlocksRendered", MillionNestedBlocks, Tool::Render, 0, "1\n0\n", nullptr},
    {"MillionNestedBlocksChecked", MillionNestedBlocks, Tool::Check, 1, std::nullopt,
     "SCENE.SHP: 1 vertex, 0 faces, 0 textures"},
    {"PcxHeader65535x65535On200Bytes", HugeHeader, Tool::Viewer, 0, "4\n1\n", nullptr, 30, 96},
    {"PcxHeader65535x65535On200BytesRendered", HugeHeader, Tool::Render, 0, "4\n1\n", nullptr, 30, 96},
    {"PcxHeader65535x65535On200BytesInfo", HugeHeader, Tool::PcxInfo, 0, std::nullopt, "Height:       65535", 30, 96, "HUGE.PCX"},
    {"GarbageBytesAsScene", GarbageScene, Tool::Viewer, 0, "0\n0\n", nullptr},
    {"GarbageBytesAsSceneChecked", GarbageScene, Tool::Check, 1, std::nullopt,
     "SCENE.SHP: 0 vertices, 0 faces, 0 textures"},
    {"CarriageReturnsOnly", CarriageReturns, Tool::Viewer, 0, "4\n1\n", nullptr},
    {"NulBytes", NulBytes, Tool::Viewer, 0, "4\n2\n", nullptr},
    {"NulBytesRendered", NulBytes, Tool::Render, 0, "4\n2\n", nullptr},
    {"Lines100000CharactersLong", LongLines, Tool::Viewer, 0, "4\n2\n", nullptr},
    {"IdsOutOfRange", IdsOutOfRange, Tool::Viewer, 0, "9\n7\n", nullptr},
    {"IdsOutOfRangeRendered", IdsOutOfRange, Tool::Render, 0, "9\n7\n", nullptr},
    {"Values16BitExtremes", Extremes16Bit, Tool::Render, 0, "404\n7\n", nullptr},
    {"PlacementModeOddities", PlacementModes, Tool::Viewer, 0, "80067\n10\n", nullptr},
    {"PlacementModeOdditiesRendered", PlacementModes, Tool::Render, 0, "80067\n10\n", nullptr},
    {"TwoBillionParticles", TwoBillionParticles, Tool::Viewer, 203, Rte203, nullptr, 30, 256},
    {"TwoBillionParticlesChecked", TwoBillionParticles, Tool::Check, 2, std::nullopt, CannotShow, 30, 256},
    {"ParticleIdsOverTheWholeRange", EveryIdParticles, Tool::Viewer, 203, Rte203, nullptr, 30, 256},
    {"PicturesWhoseHeadersLie", OddPcx, Tool::Render, 0, "4\n7\n", nullptr, 20, 96},
    {"PicturesWhoseHeadersLieInfo", OddPcx, Tool::PcxInfo, 0, std::nullopt, "Height:       0", 20, 96, "BACKWARD.PCX"},
};

// GoogleTest finds this by its name and the argument's type, and shows the row's name for a failed
// case where it would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class BadInput : public ::testing::TestWithParam<Case> {};

// Takes off one closing newline first, or the last line would be the empty text behind it:
// "a\nb\n" gives "b". Text without a newline comes back whole.
std::string LastLineOf(const std::string& out) {
    std::string s = out;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST_P(BadInput, DocumentedOutcome) {
    const Case& c = GetParam();
    // The frames get a directory of their own, so the drawn files do not mix with the scene being
    // read.
    TempDir dir, frames;
    c.Build(dir);
    ToolRun how{.Stdin = "\n", .TimeoutSeconds = Sanitized ? c.Seconds * 10 : c.Seconds};
    ProgramResult r;
    switch (c.Program) {
        case Tool::Viewer:
            // The viewer takes no argument and finds the scene in its working directory; the other
            // programs are given a path.
            how.WorkDir = dir.Path;
            r = RunTool("shpview", {}, how);
            break;
        case Tool::Render:
            r = RunTool("shprender", {"--frames", "3", "--raw", "--out", frames.Path, dir.Path}, how);
            break;
        case Tool::Check:
            r = RunTool("shpcheck", {dir.Path}, how);
            break;
        case Tool::PcxInfo:
            r = RunTool("pcxinfo", {dir.Path + "/" + c.File}, how);
            break;
    }
    // Recorded ahead of the checks, so time and memory are in the test report for failed cases
    // too.
    RecordProperty("peak_rss_kb", std::to_string(r.MaxRssKb));
    RecordProperty("seconds", std::to_string(r.Seconds));

    // Long output is cut to its last 2000 characters, where the line that matters is. The checks
    // below use the full text.
    const std::string shown = r.Stdout.size() > 2000 ? "..." + r.Stdout.substr(r.Stdout.size() - 2000) : r.Stdout;
    const std::string why = "stdout: " + shown + "\nstderr: " + r.Stderr.substr(0, 4000);
    EXPECT_FALSE(r.TimedOut) << "not finished within " << how.TimeoutSeconds << " s\n" << why;
    // Checked apart from the exit code, so that a crash shows up as one.
    EXPECT_EQ(r.Signal, 0) << why;
    EXPECT_EQ(r.ExitCode, c.Exit) << why;
    // Asks whether a pattern is present, not whether it is empty, so "" is still compared.
    if (c.Stdout) {
        EXPECT_TRUE(Matches(r.Stdout, *c.Stdout)) << why;
    }
    if (c.LastLine) {
        EXPECT_TRUE(Matches(LastLineOf(r.Stdout), c.LastLine)) << why;
    }
    // The undefined-behaviour sanitizer can print "runtime error:" and let the program go on to
    // its normal exit code, so the text has to be searched as well.
    EXPECT_EQ(r.Stderr.find("Sanitizer"), std::string::npos) << why;
    EXPECT_EQ(r.Stderr.find("runtime error:"), std::string::npos) << why;
    // Sanitizer builds keep freed memory in quarantine; bounds hold for the
    // normal build.
    if (c.MaxRssMb && !Sanitized) {
        // The table is in MB and the measurement in kB: 96 becomes 98304.
        EXPECT_LT(r.MaxRssKb, c.MaxRssMb * 1024) << "peak memory in kB";
    }
}

// The row's name becomes the end of the test's name, as in
// Catalogue/BadInput.DocumentedOutcome/NulBytes. GoogleTest therefore needs the names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, BadInput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
