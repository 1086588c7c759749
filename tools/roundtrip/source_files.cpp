#include "tools/roundtrip/source_files.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace roundtrip {
namespace {

constexpr const char* Key = "shpview";

struct Fnv {
    uint64_t H = 1469598103934665603ull;
    void Add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            H ^= uint64_t(v >> (8 * i)) & 0xFF;
            H *= 1099511628211ull;
        }
    }
    void AddReal(double v, double step) { Add(std::isfinite(v) ? int64_t(std::llround(v / step)) : INT64_MIN); }
};

// An accessor's values into the fingerprint; false when it cannot be read.
bool AddAccessor(const tinygltf::Model& m, int index, Fnv& f) {
    if (index < 0 || size_t(index) >= m.accessors.size()) return false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size() || a.sparse.isSparse) return false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) return false;
    const std::vector<unsigned char>& d = m.buffers[size_t(v.buffer)].data;
    const int n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (n <= 0 || size <= 0) return false;
    const size_t element = size_t(n) * size_t(size), stride = v.byteStride ? v.byteStride : element;
    if (v.byteOffset > d.size() || v.byteLength > d.size() - v.byteOffset || a.byteOffset > v.byteLength) return false;
    const size_t room = v.byteLength - a.byteOffset;
    if (a.count && (element > room || stride < element || (a.count - 1) > (room - element) / stride)) return false;
    f.Add(int64_t(a.count));
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < n; ++c) {
            const unsigned char* p = d.data() + v.byteOffset + a.byteOffset + i * stride + size_t(c) * size_t(size);
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: { float x; std::memcpy(&x, p, 4); f.AddReal(x, 1e-4); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f.Add(p[0]); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t x; std::memcpy(&x, p, 2); f.Add(x); break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t x; std::memcpy(&x, p, 4); f.Add(x); break; }
            default: return false;
            }
        }
    return true;
}

constexpr const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], Digits[(v >> 6) & 63], Digits[v & 63]};
    }
    if (i + 1 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8;
        out += {Digits[v >> 18], Digits[(v >> 12) & 63], Digits[(v >> 6) & 63], '='};
    }
    return out;
}

// false for text that is not base64 as Base64 writes it.
bool FromBase64(const std::string& in, std::string& out) {
    out.clear();
    if (in.size() % 4) return false;
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            const char* at = c ? std::strchr(Digits, c) : nullptr;
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            if (!at || pad) return false;
            v = v << 6 | uint32_t(at - Digits);
        }
        out += char(v >> 16);
        if (pad < 2) out += char((v >> 8) & 0xFF);
        if (pad < 1) out += char(v & 0xFF);
    }
    return true;
}

std::string Hex(uint64_t v) {
    char s[20];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

}  // namespace

uint64_t GeometryFingerprint(const tinygltf::Model& model) {
    Fnv f;
    f.Add(int64_t(model.nodes.size()));
    for (const tinygltf::Node& n : model.nodes) {
        f.Add(n.mesh);
        f.Add(int64_t(n.children.size()));
        for (int c : n.children) f.Add(c);
        for (size_t i = 0; i < 3; ++i) f.AddReal(i < n.translation.size() ? n.translation[i] : 0, 1e-4);
        for (size_t i = 0; i < 4; ++i) f.AddReal(i < n.rotation.size() ? n.rotation[i] : i == 3, 1e-5);
        for (size_t i = 0; i < 3; ++i) f.AddReal(i < n.scale.size() ? n.scale[i] : 1, 1e-5);
        f.Add(int64_t(n.matrix.size()));
        for (double v : n.matrix) f.AddReal(v, 1e-5);
    }
    f.Add(int64_t(model.meshes.size()));
    for (const tinygltf::Mesh& mesh : model.meshes) {
        f.Add(int64_t(mesh.primitives.size()));
        for (const tinygltf::Primitive& p : mesh.primitives) {
            f.Add(p.mode);
            f.Add(p.material);
            for (const char* attr : {"POSITION", "TEXCOORD_0"}) {
                const auto it = p.attributes.find(attr);
                if (it == p.attributes.end()) f.Add(-1);
                else if (!AddAccessor(model, it->second, f)) f.Add(-2);
            }
            if (p.indices < 0) f.Add(-1);
            else if (!AddAccessor(model, p.indices, f)) f.Add(-2);
        }
    }
    return f.H;
}

void StoreSourceFiles(tinygltf::Model& model, const std::vector<SourceFile>& files) {
    tinygltf::Value::Array list;
    for (const SourceFile& s : files) {
        tinygltf::Value::Object o;
        o["name"] = tinygltf::Value(Base64(s.Name));
        o["data"] = tinygltf::Value(Base64(s.Bytes));
        list.emplace_back(std::move(o));
    }
    tinygltf::Value::Object ours;
    ours["version"] = tinygltf::Value(1);
    ours["geometry"] = tinygltf::Value(Hex(GeometryFingerprint(model)));
    ours["files"] = tinygltf::Value(std::move(list));
    tinygltf::Value::Object extras = model.asset.extras.IsObject() ? model.asset.extras.Get<tinygltf::Value::Object>() : tinygltf::Value::Object{};
    extras[Key] = tinygltf::Value(std::move(ours));
    model.asset.extras = tinygltf::Value(std::move(extras));
}

Carried LoadSourceFiles(const tinygltf::Model& model, std::vector<SourceFile>& files) {
    files.clear();
    if (!model.asset.extras.IsObject() || !model.asset.extras.Has(Key)) return Carried::None;
    const tinygltf::Value& ours = model.asset.extras.Get(Key);
    if (!ours.IsObject() || !ours.Has("files") || !ours.Has("geometry") || !ours.Get("files").IsArray() ||
        !ours.Get("geometry").IsString())
        return Carried::Damaged;
    const tinygltf::Value& list = ours.Get("files");
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& f = list.Get(int(i));
        if (!f.IsObject() || !f.Has("name") || !f.Has("data") || !f.Get("name").IsString() || !f.Get("data").IsString())
            return files.clear(), Carried::Damaged;
        SourceFile s;
        if (!FromBase64(f.Get("name").Get<std::string>(), s.Name) || !FromBase64(f.Get("data").Get<std::string>(), s.Bytes) ||
            !SafeName(s.Name))
            return files.clear(), Carried::Damaged;
        files.push_back(std::move(s));
    }
    if (files.empty()) return Carried::Damaged;
    return ours.Get("geometry").Get<std::string>() == Hex(GeometryFingerprint(model)) ? Carried::Matches : Carried::Edited;
}

bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            const std::string part = name.substr(start, i - start);
            if (part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
            start = i + 1;
        }
    return true;
}

}  // namespace roundtrip
