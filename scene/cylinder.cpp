#include "scene/cylinder.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/wrap.h"

namespace scene {

namespace {

// The number after the first occurrence of letter in mode; 0 when the
// letter is absent, followed by no number, or the number is negative.
int32_t CountAfter(const std::string& mode, char letter) {
    size_t at = mode.find(letter);
    if (at == std::string::npos) return 0;
    std::string after = mode.substr(at + 1);
    int32_t n = textdoc::StrToInt(textdoc::NextToken(after));
    return n < 0 ? 0 : n;
}

// Even placement of particle k among count values of [lower, lower + span).
int64_t EvenValue(int64_t lower, int64_t span, int64_t k, int64_t count) {
    return lower + (span * ((k % count) + 1)) / (count + 1);
}

}  // namespace

PlacementCounts ReadPlacementMode(const std::string& mode) {
    return PlacementCounts{CountAfter(mode, 'r'), CountAfter(mode, 'h'), CountAfter(mode, 'l')};
}

void PlaceParticle(Face& f, Vertex& v, int32_t k, const std::string& mode) {
    (void)v;
    PlaceParticle(f, k, ReadPlacementMode(mode));
}

void PlaceParticle(Face& face, int32_t k, const PlacementCounts& counts) {
    if (!face.Cylinder) return;
    CylinderData& f = *face.Cylinder;
    if (k < 0 || size_t(k) >= f.Particles.size() || size_t(k) >= f.Velocities.size()) return;
    // Spans are at most 65536 and counts at most 2^31 - 1, so the products
    // below need 64 bits to stay exact.
    const int64_t minR = f.MinState.Radius, minH = f.MinState.Height;
    const int64_t sr = int64_t(f.MaxState.Radius) - minR + 1;
    const int64_t sh = int64_t(f.MaxState.Height) - minH + 1;
    const int64_t nr = counts.R, nh = counts.H, nl = counts.L;

    int64_t radius = nr == 0 ? minR + plat::Random(int32_t(sr)) : EvenValue(minR, sr, k, nr);
    int64_t height = nh == 0 ? minH + plat::Random(int32_t(sh)) : EvenValue(minH, sh, k, nh);
    int64_t angle;
    if (nl == 0) {
        angle = plat::Random(360);
    } else {
        int64_t q = 1, d = 1;
        if (nh != 0) {
            q = k / nh;
            d = sh / nh + 2;
        }
        angle = ((k % nl) * 360) / nl + (d == 0 ? 0 : (q * 360) / d);
    }
    f.Particles[size_t(k)] = ParticleState{plat::Wrap16(radius), plat::Wrap16(height), plat::Wrap16(angle)};
    f.Velocities[size_t(k)] = f.StartVelocity;
}

Face* AddPixelCylinder(SceneObject& obj, const CylinderFields& c, int32_t line) {
    Face* f = NewFace(obj.Faces);
    f->Kind = FacePixelCylinder;
    f->Line = line;
    CylinderData& cd = NewCylinder(*f);
    cd.Offset = c.Offset;
    cd.Orientation = c.Orientation;
    cd.FirstId = c.FirstId;
    cd.LastId = c.LastId;
    cd.Color = c.Color;
    cd.MaxState = c.MaxState;
    cd.MinState = c.MinState;
    cd.StartVelocity = c.StartVelocity;
    if (cd.MaxState.Angle == 0) cd.MaxState.Angle = 359;

    const int64_t n = int64_t(c.LastId) - int64_t(c.FirstId) + 1;
    if (n <= 0) return f;

    // Everything the particles will take, checked before any of it is made:
    // the two arrays (kept on the budget), and the vertices with their
    // working coordinates (charged again as they are made).
    const uint64_t arrays = uint64_t(n) * (sizeof(ParticleState) + sizeof(Vec3));
    const uint64_t vertices = uint64_t(n) * (sizeof(Vertex) + sizeof(Vec3));
    plat::ChargeMemory(arrays + vertices, "ReadPixelCylinders");
    plat::ReleaseMemory(vertices);
    cd.Particles.resize(size_t(n));
    cd.Velocities.resize(size_t(n));

    const PlacementCounts counts = ReadPlacementMode(c.Mode);
    for (int64_t id = c.FirstId; id <= int64_t(c.LastId); ++id) {
        Vertex* v = NewVertex(obj);
        v->Id = int32_t(id);
        if (!cd.FirstParticle) cd.FirstParticle = v;
        cd.LastParticle = v;
        PlaceParticle(*f, int32_t(id - c.FirstId), counts);
    }
    return f;
}

void ReadPixelCylinders(const textdoc::DocLine& block, SceneObject& obj) {
    textdoc::LineCursor cursor;
    for (textdoc::DocLine* line = textdoc::FindFirstLine(cursor, block.Children, "pixelcyl", false); line;
         line = textdoc::FindNextLine(cursor)) {
        plat::LineScope at(line->Number);  // a failure names this line
        AddPixelCylinder(obj, ParseCylinder(line->Rest), line->Number);
    }
}

}  // namespace scene
