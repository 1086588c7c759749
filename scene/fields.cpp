#include "scene/fields.h"

#include "textdoc/textdoc.h"

namespace scene {

int32_t ReadInteger(std::string_view& text) { return textdoc::TakeIntView(text); }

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

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return IsBlank(c) || c == '(' || c == ')' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The word written at the front of text, after blanks: up to the next
// separator (a "(", ")" or "," at the front stands alone), or with
// toBlank up to the next blank.
std::string WrittenWord(const std::string& text, bool toBlank) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return std::string();
    if (!toBlank && IsSeparator(text[i])) return text.substr(i, 1);
    size_t j = i;
    while (j < text.size() && !(toBlank ? IsBlank(text[j]) : IsSeparator(text[j]))) ++j;
    return text.substr(i, j - i);
}

// A decimal number as the field syntax means it: an optional sign, then
// digits only, within 32 bits (what StrToInt reads without failing).
bool PlainDecimal(const std::string& s) {
    size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!IsDigit(s[k])) return false;
    bool ok = false;
    textdoc::StrToInt16(s, ok);
    return ok;
}

std::string Shown(Vec3 v, bool texture) {
    std::string s = "(" + std::to_string(v.X) + ", " + std::to_string(v.Y);
    if (!texture) s += ", " + std::to_string(v.Z);
    return s + ")";
}

// Reads the fields of one line with the readers above; with a list, also
// notes the fields that read differently from what is written.
struct FieldReader {
    std::string_view& Text;
    FieldReadings* Out;
    int Corner = -1;     // the face corner being read, which the field names
    bool Ended = false;  // a missing field has been listed

    // Names are made only for the list, so the loader's reading stays as cheap as it was.
    void Add(const char* field, const std::string& written, const std::string& value,
             const std::string& note = std::string()) {
        std::string name = Corner < 0 ? field : "corner " + std::to_string(Corner) + " " + field;
        Out->push_back(FieldReading{std::move(name), written, value, note});
    }

    // True when nothing is left for the field; the first such field that is
    // used is listed.
    bool Missing(const std::string& before, const char* field, const std::string& value, bool used) {
        if (!textdoc::Trim(before).empty()) return false;
        if (used && !Ended) {
            Add(field, std::string(), value);
            Ended = true;
        }
        return true;
    }

    // eightBits: the field keeps the low 8 bits (a colour).
    int32_t Integer(const char* field, bool eightBits = false, bool used = true) {
        if (!Out) return ReadInteger(Text);
        const std::string before(Text);
        const std::string token(textdoc::NextTokenView(Text));
        const int32_t value = textdoc::StrToIntView(token);
        const int32_t kept = eightBits ? int32_t(uint32_t(value) & 0xFFu) : value;
        if (Missing(before, field, "0", used)) return value;
        const std::string written = WrittenWord(before, false);
        if (written != token || !PlainDecimal(token) || kept != value) Add(field, written, std::to_string(kept));
        return value;
    }

    // A texture position takes 2 or 3 numbers (the third has no effect),
    // every other triple 3.
    Vec3 Triple(const char* field, bool texture = false, bool used = true) {
        if (!Out) return ReadTriple(Text);
        const std::string before(Text);
        const Vec3 v = ReadTriple(Text);
        if (Missing(before, field, Shown(v, texture), used)) return v;
        const std::string taken = Text.size() <= before.size() ? before.substr(0, before.size() - Text.size()) : before;
        const std::string written = textdoc::Trim(taken);
        const bool closed = !written.empty() && written.back() == ')';
        bool plain = true;
        size_t numbers = 0;
        for (size_t i = 0; i < written.size();) {
            if (IsSeparator(written[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < written.size() && !IsSeparator(written[j])) ++j;
            const std::string item = written.substr(i, j - i);
            ++numbers;
            if (!PlainDecimal(item)) {
                plain = false;
            } else {
                const int32_t n = textdoc::StrToInt(item);
                if (n < -32768 || n > 32767) plain = false;
            }
            i = j;
        }
        const size_t fewest = texture ? 2 : 3;
        if (!closed) {
            Add(field, written, Shown(v, texture), "without its \")\" it takes the rest of the line");
            Ended = true;  // the fields after it are missing for that reason
        } else if (!plain || numbers < fewest || numbers > 3) {
            Add(field, written, Shown(v, texture));
        } else if (texture && (v.X < 0 || v.X > 255 || v.Y < 0 || v.Y > 255)) {
            Add(field, written, Shown(v, texture),
                "outside the texture's 0 to 255, where the texture repeats every 256 texels");
        }
        return v;
    }

    std::string Mode(const char* field) {
        if (!Out) return std::string(ReadMode(Text));
        const std::string before(Text);
        const std::string token(ReadMode(Text));
        if (Missing(before, field, "\"\"", true)) return token;
        const char c = token.empty() ? '\0' : token[0];
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsDigit(c);
        const std::string written = WrittenWord(before, true);
        if (c != '"' && (!word || written != token)) Add(field, written, "\"" + token + "\"");
        return token;
    }
};

}  // namespace

PointFields ParsePoint(std::string_view rest, FieldReadings* readings) {
    PointFields p;
    FieldReader r{rest, readings};
    p.Id = r.Integer("vertex number");
    p.Position = r.Triple("position");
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

FaceFields ParseFace(std::string_view rest, FieldReadings* readings) {
    FaceFields f;
    if (!readings) {
        QuadFields q;
        ReadQuad(rest, q, &f.Quoted);
        for (int k = 0; k < 4; ++k) {
            f.Corners[k] = q.Corners[k];
            f.TexCoords[k] = q.TexCoords[k];
        }
        f.Texture = q.Texture;
    } else {
        FieldReader r{rest, readings};
        for (int k = 0; k < 4; ++k) {
            r.Corner = k;
            f.Corners[k] = r.Integer("vertex number");
            Vec3 t = r.Triple("texture position", true);
            f.TexCoords[k] = TexCoord{t.X, t.Y};
        }
        f.Texture = ReadName(rest, &f.Quoted);
    }
    f.Left = rest;
    return f;
}

SubObjectFields ParseSubObject(std::string_view rest, FieldReadings* readings) {
    SubObjectFields s;
    FieldReader r{rest, readings};
    s.Anchor = r.Integer("anchor vertex number");
    s.Angles = r.Triple("angles");
    s.File = ReadName(rest, &s.Quoted);
    s.Left = rest;
    return s;
}

static ParticleState AsState(Vec3 v) { return ParticleState{v.X, v.Y, v.Z}; }

CylinderFields ParseCylinder(std::string_view rest, FieldReadings* readings) {
    CylinderFields c;
    FieldReader r{rest, readings};
    c.Mode = r.Mode("placement mode");
    c.Offset = r.Triple("offset");
    c.Orientation = r.Triple("orientation");
    c.FirstId = r.Integer("first particle Id");
    c.LastId = r.Integer("last particle Id");
    r.Integer("unused number", false, false);
    c.Color = static_cast<uint8_t>(static_cast<uint32_t>(r.Integer("colour", true)) & 0xFFu);
    c.MaxState = AsState(r.Triple("upper bounds"));
    c.MinState = AsState(r.Triple("lower bounds"));
    c.StartVelocity = r.Triple("velocity");
    r.Triple("unused triple", false, false);
    c.Left = rest;
    return c;
}

}  // namespace scene
