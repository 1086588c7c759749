// fields.h — the fields of the scene keyword lines, taken apart from a
// line's parameter text.
//
// Fields are read from left to right; each reader consumes its field from
// the front of the text and leaves the rest for the next one:
//   integer  the next token as a 32-bit number (0 when it is not one)
//   triple   a "(x, y, z)" group: up to three numbers, up to the next ")"
//   name     the next token without one leading and one trailing '"'
//   mode     the next token as it stands
// Missing fields read as 0, an empty name or an empty mode.  The Parse*
// functions read one whole line kind; Left is what remains of the text after
// the last field (normally blank), for the scene checker.
//
// Given a list of FieldReadings, the Parse* functions also say which fields
// read differently from what is written, for the scene checker: a number
// that is not a plain decimal number ("x", "1.5", "$1F", "-"), a value that
// does not fit its field (70000 in 16 bits, 300 as a colour), a triple
// without its ")" or with more or fewer numbers than the field takes, a
// texture position outside the 256x256 texture, a mode that is not one word.
// The values are the loader's own: the fields are read exactly as without
// the list.  Of the fields that are missing because the line ends early,
// only the first is listed; unused fields are listed only when written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/model.h"

namespace scene {

int32_t ReadInteger(std::string_view& text);
Vec3 ReadTriple(std::string_view& text);
// quoted (optional) tells whether the token was written in double quotes.
std::string_view ReadName(std::string_view& text, bool* quoted = nullptr);
std::string_view ReadMode(std::string_view& text);

struct FieldReading {
    std::string Field;    // "position", "corner 2 texture position", ...
    std::string Written;  // the field's text as written, blanks at its ends removed
    std::string Value;    // what it reads as: "0", "(4464, 0, 0)", "\"(\""
    std::string Note;     // why, where the value alone does not show it; or empty
};
using FieldReadings = std::vector<FieldReading>;

// "point": vertex number, position.
struct PointFields {
    int32_t Id = 0;
    Vec3 Position{0, 0, 0};
    std::string Left;
};

// "face" as the loader keeps it until the points are all read: the file
// name is a view into the parameter text.
struct QuadFields {
    int32_t Corners[4] = {0, 0, 0, 0};
    TexCoord TexCoords[4] = {};
    std::string_view Texture;
};
// Reads the fields of a "face" line; what is left of rest stays in rest.
void ReadQuad(std::string_view& rest, QuadFields& q, bool* quoted = nullptr);

// "face": four corners (vertex number, texture position), texture file.
struct FaceFields {
    int32_t Corners[4] = {0, 0, 0, 0};
    TexCoord TexCoords[4] = {};
    std::string Texture;
    bool Quoted = false;
    std::string Left;
};

// "subobj": anchor vertex number, angles, scene file.
struct SubObjectFields {
    int32_t Anchor = 0;
    Vec3 Angles{0, 0, 0};
    std::string File;
    bool Quoted = false;
    std::string Left;
};

// "pixelcyl": mode, offset, orientation, first and last Id, an unused
// integer, colour, upper bounds, lower bounds, velocity, an unused triple.
struct CylinderFields {
    std::string Mode;
    Vec3 Offset{0, 0, 0};
    Vec3 Orientation{0, 0, 0};
    int32_t FirstId = 0;
    int32_t LastId = 0;
    uint8_t Color = 0;
    ParticleState MaxState{0, 0, 0};
    ParticleState MinState{0, 0, 0};
    Vec3 StartVelocity{0, 0, 0};
    std::string Left;
};

PointFields ParsePoint(std::string_view rest, FieldReadings* readings = nullptr);
FaceFields ParseFace(std::string_view rest, FieldReadings* readings = nullptr);
SubObjectFields ParseSubObject(std::string_view rest, FieldReadings* readings = nullptr);
CylinderFields ParseCylinder(std::string_view rest, FieldReadings* readings = nullptr);

}  // namespace scene
