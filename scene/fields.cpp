#include "scene/fields.h"

#include "textdoc/textdoc.h"

namespace scene {

int32_t ReadInteger(std::string_view& text) { return textdoc::StrToIntView(textdoc::NextTokenView(text)); }

Vec3 ReadTriple(std::string_view& text) {
    textdoc::Triple t{0, 0, 0};
    textdoc::ParseTripleView(t, text);
    return Vec3{t.X, t.Y, t.Z};
}

std::string_view ReadName(std::string_view& text, bool* quoted) {
    std::string_view token = textdoc::NextTokenView(text);
    if (quoted) *quoted = !token.empty() && token[0] == '"';
    // Unquote: one double quote off each end.
    if (!token.empty() && token.front() == '"') token.remove_prefix(1);
    if (!token.empty() && token.back() == '"') token.remove_suffix(1);
    return token;
}

std::string_view ReadMode(std::string_view& text) { return textdoc::NextTokenView(text); }

PointFields ParsePoint(std::string_view rest) {
    PointFields p;
    p.Id = ReadInteger(rest);
    p.Position = ReadTriple(rest);
    p.Left = rest;
    return p;
}

void ReadQuad(std::string_view& rest, QuadFields& q, bool* quoted) {
    for (int k = 0; k < 4; ++k) {
        q.Corners[k] = ReadInteger(rest);
        Vec3 t = ReadTriple(rest);
        q.TexCoords[k] = TexCoord{t.X, t.Y};
    }
    q.Texture = ReadName(rest, quoted);
}

FaceFields ParseFace(std::string_view rest) {
    FaceFields f;
    QuadFields q;
    ReadQuad(rest, q, &f.Quoted);
    for (int k = 0; k < 4; ++k) {
        f.Corners[k] = q.Corners[k];
        f.TexCoords[k] = q.TexCoords[k];
    }
    f.Texture = q.Texture;
    f.Left = rest;
    return f;
}

SubObjectFields ParseSubObject(std::string_view rest) {
    SubObjectFields s;
    s.Anchor = ReadInteger(rest);
    s.Angles = ReadTriple(rest);
    s.File = ReadName(rest, &s.Quoted);
    s.Left = rest;
    return s;
}

static ParticleState AsState(Vec3 v) { return ParticleState{v.X, v.Y, v.Z}; }

CylinderFields ParseCylinder(std::string_view rest) {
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
    c.Left = rest;
    return c;
}

}  // namespace scene
