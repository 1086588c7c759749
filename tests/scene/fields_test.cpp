// How each field of the scene lines reads: the values the loader takes, and
// the list of fields that read differently from what is written.
#include "scene/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Kind { Point, Face, SubObject, Cylinder };

bool Same(scene::Vec3 a, scene::Vec3 b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

// Parses rest as a line of kind, with and without the list; the values must
// be the same either way.  Returns the list, one "field|written|value|note"
// string per entry.
std::vector<std::string> Readings(Kind kind, const std::string& rest) {
    // Only the second parse of each pair gets the list, so a parser that changed its result while
    // recording would fail the comparisons below. These are EXPECT checks, so the list is still
    // returned after a mismatch.
    scene::FieldReadings list;
    switch (kind) {
        case Kind::Point: {
            scene::PointFields a = scene::ParsePoint(rest), b = scene::ParsePoint(rest, &list);
            EXPECT_EQ(a.Id, b.Id);
            EXPECT_TRUE(Same(a.Position, b.Position));
            EXPECT_EQ(a.Left, b.Left);
            break;
        }
        case Kind::Face: {
            scene::FaceFields a = scene::ParseFace(rest), b = scene::ParseFace(rest, &list);
            // All four corners are compared, including those the line was too short to fill.
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(a.Corners[k], b.Corners[k]);
                EXPECT_EQ(a.TexCoords[k].U, b.TexCoords[k].U);
                EXPECT_EQ(a.TexCoords[k].V, b.TexCoords[k].V);
            }
            EXPECT_EQ(a.Texture, b.Texture);
            EXPECT_EQ(a.Left, b.Left);
            break;
        }
        case Kind::SubObject: {
            scene::SubObjectFields a = scene::ParseSubObject(rest), b = scene::ParseSubObject(rest, &list);
            EXPECT_EQ(a.Anchor, b.Anchor);
            EXPECT_TRUE(Same(a.Angles, b.Angles));
            EXPECT_EQ(a.File, b.File);
            break;
        }
        case Kind::Cylinder: {
            scene::CylinderFields a = scene::ParseCylinder(rest), b = scene::ParseCylinder(rest, &list);
            EXPECT_EQ(a.Mode, b.Mode);
            // The three triples share one check, so a failure here does not tell which of them
            // differs.
            EXPECT_TRUE(Same(a.Offset, b.Offset) && Same(a.Orientation, b.Orientation) && Same(a.StartVelocity, b.StartVelocity));
            EXPECT_EQ(a.FirstId, b.FirstId);
            EXPECT_EQ(a.LastId, b.LastId);
            EXPECT_EQ(a.Color, b.Color);
            EXPECT_EQ(a.Left, b.Left);
            break;
        }
    }
    std::vector<std::string> out;
    // The parts are joined without escaping, so a test line should not contain "|" itself. An
    // entry without a note ends in "|".
    for (const scene::FieldReading& r : list) out.push_back(r.Field + "|" + r.Written + "|" + r.Value + "|" + r.Note);
    return out;
}

// The part of a cylinder line after the placement mode. In order: offset, orientation, first and
// last particle Id, an unused number, colour, upper bounds, lower bounds, velocity and an unused
// triple.
const char* const Cyl = "(0,0,0) (0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)";
// The expected note for a texture position outside the range. The value is reported as read, 300
// staying 300, and is not reduced to 44.
const char* const Repeats = "outside the texture's 0 to 255, where the texture repeats every 256 texels";
// The expected note when no ")" follows up to the end of the line. If a later field has one, the
// triple runs on to that instead and gets no such note: "(0,0 2 (255,0)" is read as a single
// texture position.
const char* const Unclosed = "without its \")\" it takes the rest of the line";

// One line to parse and the entries it must produce, in the order the fields are read. An empty
// Expected means that every field reads as written.
struct Case {
    Kind K;
    std::string Rest;
    std::vector<std::string> Expected;
};

// Numbers are read as far as they make sense, and the next field goes on from there: "4.5" gives
// vertex 4 and leaves ".5 (1,2,3)", whose first three numbers are 5, 1 and 2. Inside a triple,
// words are skipped and missing numbers become 0, so "(1, two, 3)" is (1, 3, 0). Coordinates keep
// their low 16 bits (70000 - 65536 = 4464) and colours their low 8 (300 - 256 = 44), but a vertex
// number too large for 32 bits reads as 0.
TEST(FieldReadings, EveryFieldThatReadsOtherwiseThanWritten) {
    // A std::string, because a literal such as "r1 " cannot be joined to a char pointer with +.
    const std::string cyl = Cyl;
    // One slip can shift the fields after it. With "1e3" as the last Id, the Id is 1, "e3" is
    // taken as the unused number, the written 0 becomes the colour, and the upper bounds start at
    // 15, giving (15, 9, 9). A missing mode does less harm: the mode takes only the "(", and the
    // offset still finds its three zeros before the ")". Once a line has run out, a single entry
    // with empty written text stands for the rest, so "r1" alone reports the offset and nothing
    // after it.
    const Case cases[] = {
        // Lines written as meant give no entry, in every accepted spelling.
        {Kind::Point, "1 (1, 2, 3)", {}},
        {Kind::Point, "+4 1 2 3)", {}},
        {Kind::Point, "-7(-32768,32767,+0)", {}},
        {Kind::Face, "1 (0,0) 2 (255,0,9) 3 (255,255) 4 (0,255) \"WALL.PCX\"", {}},
        {Kind::SubObject, "1 (0, 90, 0) \"PART.SHP\"", {}},
        {Kind::Cylinder, "r8h4l12 " + cyl, {}},
        {Kind::Cylinder, "0 " + cyl, {}},
        {Kind::Cylinder, "\"r2 h3 l4\" " + cyl, {}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,0,0)", {}},  // unused triple left out

        // The vertex number.
        {Kind::Point, "x (1,2,3)", {"vertex number|x|0|"}},
        {Kind::Point, "4.5 (1,2,3)", {"vertex number|4.5|4|", "position|.5 (1,2,3)|(5, 1, 2)|"}},
        {Kind::Point, "2147483648 (1,2,3)", {"vertex number|2147483648|0|"}},
        {Kind::Point, "- (1,2,3)", {"vertex number|-|0|"}},
        {Kind::Point, "$1F (1,2,3)", {"vertex number|$1F|1|", "position|F (1,2,3)|(1, 2, 3)|"}},
        {Kind::Point, "(1,2,3)", {"vertex number|(|0|"}},
        // The position: words, decimal points, 16 bits, counts, the ")".
        {Kind::Point, "2 (1, two, 3)", {"position|(1, two, 3)|(1, 3, 0)|"}},
        {Kind::Point, "3 (1.5, 2, 3)", {"position|(1.5, 2, 3)|(1, 5, 2)|"}},
        {Kind::Point, "5", {"position||(0, 0, 0)|"}},
        {Kind::Point, "6 (70000,0,0)", {"position|(70000,0,0)|(4464, 0, 0)|"}},
        {Kind::Point, "6 (1,2)", {"position|(1,2)|(1, 2, 0)|"}},
        {Kind::Point, "6 (1,2,3,4)", {"position|(1,2,3,4)|(1, 2, 3)|"}},
        {Kind::Point, "7 (1, 2, 3", {"position|(1, 2, 3|(1, 2, 3)|" + std::string(Unclosed)}},
        // Face corners and texture positions.
        {Kind::Face, "1 (zz,0) 2 (255,0) 3 (255,255) 4 (0,255) W", {"corner 0 texture position|(zz,0)|(0, 0)|"}},
        {Kind::Face,
         "1 (0,0) 2 (300,0) 3 (255,255) 4 (0,-1) W",
         {"corner 1 texture position|(300,0)|(300, 0)|" + std::string(Repeats),
          "corner 3 texture position|(0,-1)|(0, -1)|" + std::string(Repeats)}},
        {Kind::Face, "1 300 2 (255,0) 3 (255,255) 4 (0,255) W",
         {"corner 0 texture position|300 2 (255,0)|(300, 2)|", "corner 3 vertex number|W|0|",
          "corner 3 texture position||(0, 0)|"}},
        {Kind::Face, "1 (0) 2 (255,0) 3 (255,255) 4 (0,255) W", {"corner 0 texture position|(0)|(0, 0)|"}},
        {Kind::Face, "1 (0,0) 2 (255,0) 3 (255,255) four (0,255) W", {"corner 3 vertex number|four|0|"}},
        {Kind::Face,
         "1 (0,0 2 (255,0) 3 (255,255) 4 (0,255) W",
         {"corner 0 texture position|(0,0 2 (255,0)|(0, 0)|", "corner 3 vertex number|W|0|",
          "corner 3 texture position||(0, 0)|"}},
        {Kind::Face, "1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255", {"corner 3 texture position|(0,255|(0, 255)|" + std::string(Unclosed)}},
        {Kind::Face, "1 (0,0) 2", {"corner 1 texture position||(0, 0)|"}},
        // Sub-objects.
        {Kind::SubObject, "one (0,0,0) \"P.SHP\"", {"anchor vertex number|one|0|"}},
        {Kind::SubObject, "1 (0,90.5,0) \"P.SHP\"", {"angles|(0,90.5,0)|(0, 90, 5)|"}},
        // Pixel cylinders: the mode, every triple and number.
        {Kind::Cylinder, cyl, {"placement mode|(0,0,0)|\"(\"|"}},
        {Kind::Cylinder, "r8.5 " + cyl, {"placement mode|r8.5|\"r8\"|", "offset|5 (0,0,0)|(5, 0, 0)|"}},
        {Kind::Cylinder, "", {"placement mode||\"\"|"}},
        {Kind::Cylinder, "r1", {"offset||(0, 0, 0)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10", {"colour||0|"}},
        {Kind::Cylinder, "r1 (0,0,x) (0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)", 
         // a word takes the character after it along, here the ")"
         {"offset|(0,0,x) (0,0,0)|(0, 0, 0)|", "orientation|1 10 0 15 (9,9,0)|(1, 10, 0)|", "first particle Id|(|0|",
          "unused number|,|0|", "upper bounds|,0)|(0, 0, 0)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)",
         {"orientation|(0,0,0,0)|(0, 0, 0)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) a 10 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)", {"first particle Id|a|0|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 1e3 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)",
         {"last particle Id|1e3|1|", "unused number|e3|0|", "upper bounds|15 (9,9,0)|(15, 9, 9)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 300 (9,9,0) (0,0,0) (0,0,0) (0,0,0)", {"colour|300|44|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 -1 (9,9,0) (0,0,0) (0,0,0) (0,0,0)", {"colour|-1|255|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 15 (9,9) (0,0,0) (0,0,0) (0,0,0)", {"upper bounds|(9,9)|(9, 9, 0)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 15 (9,9,0) (0,0,40000) (0,0,0) (0,0,0)",
         {"lower bounds|(0,0,40000)|(0, 0, -25536)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,1.5,0) (0,0,0)",
         {"velocity|(0,1.5,0)|(0, 1, 5)|"}},
        {Kind::Cylinder, "r1 (0,0,0) (0,0,0) 1 10 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0", {"unused triple|(0,0|(0, 0, 0)|" + std::string(Unclosed)}},
    };
    // All the lines share this one test, so the text of the line is printed to show which case
    // failed.
    for (const Case& c : cases) EXPECT_EQ(Readings(c.K, c.Rest), c.Expected) << c.Rest;
}

}  // namespace
