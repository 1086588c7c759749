#include "scene/fields.h"

#include "textdoc/textdoc.h"

namespace scene {

int32_t ReadInteger(std::string& text) { return textdoc::StrToInt(textdoc::NextToken(text)); }

Vec3 ReadTriple(std::string& text) {
    textdoc::Triple t{0, 0, 0};
    textdoc::ParseTriple(t, text);
    return Vec3{t.X, t.Y, t.Z};
}

std::string ReadName(std::string& text, bool* quoted) {
    std::string token = textdoc::NextToken(text);
    if (quoted) *quoted = !token.empty() && token[0] == '"';
    return textdoc::Unquote(token);
}

std::string ReadMode(std::string& text) { return textdoc::NextToken(text); }

PointFields ParsePoint(std::string rest) {
    PointFields p;
    p.Id = ReadInteger(rest);
    p.Position = ReadTriple(rest);
    p.Left = std::move(rest);
    return p;
}

FaceFields ParseFace(std::string rest) {
    FaceFields f;
    for (int k = 0; k < 4; ++k) {
        f.Corners[k] = ReadInteger(rest);
        Vec3 t = ReadTriple(rest);
        f.TexCoords[k] = TexCoord{t.X, t.Y};
    }
    f.Texture = ReadName(rest, &f.Quoted);
    f.Left = std::move(rest);
    return f;
}

SubObjectFields ParseSubObject(std::string rest) {
    SubObjectFields s;
    s.Anchor = ReadInteger(rest);
    s.Angles = ReadTriple(rest);
    s.File = ReadName(rest, &s.Quoted);
    s.Left = std::move(rest);
    return s;
}

static ParticleState AsState(Vec3 v) { return ParticleState{v.X, v.Y, v.Z}; }

CylinderFields ParseCylinder(std::string rest) {
    CylinderFields c;
    c.Mode = ReadMode(rest);
    c.Offset = ReadTriple(rest);
    c.Orientation = ReadTriple(rest);
    c.FirstId = ReadInteger(rest);
    c.LastId = ReadInteger(rest);
    ReadInteger(rest);
    c.Color = static_cast<uint8_t>(static_cast<uint32_t>(ReadInteger(rest)) & 0xFFu);
    c.MaxState = AsState(ReadTriple(rest));
    c.MinState = AsState(ReadTriple(rest));
    c.StartVelocity = ReadTriple(rest);
    ReadTriple(rest);
    c.Left = std::move(rest);
    return c;
}

}  // namespace scene
