/*
 * Checks how AddPixelCylinder turns the fields of a cylinder line into a face, its particles and
 * their vertices. The cases cover even and random placement, the link between particles and
 * vertices, the edges of the Id range and the refusal of huge counts. Random values come from one
 * shared generator, so a test that expects exact draws has to call plat::ResetRandom first, and
 * the order of the draws is part of what is checked.
 */
#include "scene/cylinder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/random.h"

using namespace scene;

namespace {

// Fills in just the fields these tests vary; the others keep the defaults of CylinderFields.
CylinderFields Cylinder(const std::string& mode, int32_t first, int32_t last, ParticleState min, ParticleState max) {
    CylinderFields c;
    c.Mode = mode;
    c.FirstId = first;
    c.LastId = last;
    c.MinState = min;
    c.MaxState = max;
    // Three different components, one of them negative, so that a swapped axis or a lost sign
    // shows up when a particle's velocity is checked.
    c.StartVelocity = Vec3{3, -4, 5};
    return c;
}

// Radii, Heights and Angles each pull one coordinate out of the particles in index order, so that
// a whole placement sequence can be compared at once.
std::vector<int> Radii(const Face& f) {
    std::vector<int> v;
    for (const ParticleState& p : f.Cylinder->Particles) v.push_back(p.Radius);
    return v;
}
std::vector<int> Heights(const Face& f) {
    std::vector<int> v;
    for (const ParticleState& p : f.Cylinder->Particles) v.push_back(p.Height);
    return v;
}
std::vector<int> Angles(const Face& f) {
    std::vector<int> v;
    for (const ParticleState& p : f.Cylinder->Particles) v.push_back(p.Angle);
    return v;
}

TEST(PixelCylinder, EvenPlacementSequences) {
    plat::ResetRandom();
    scene::OwnedScene g;
    Face* r3 = AddPixelCylinder(g.Root, Cylinder("r3", 0, 4, {0, 0, 0}, {99, 0, 0}), 1);
    // The span 0..99 holds 100 values, and 100 div (3 + 1) = 25 is the step: particle i lands on
    // 25 * (i mod 3 + 1), so the fourth starts over at 25.
    EXPECT_EQ(Radii(*r3), (std::vector<int>{25, 50, 75, 25, 50}));
    Face* h4 = AddPixelCylinder(g.Root, Cylinder("h4", 10, 14, {0, -10, 0}, {0, 9, 0}), 2);
    // The span -10..9 holds 20 values, 20 div 5 = 4, so the heights are -10 + 4, -10 + 8 and so
    // on, starting over with the fifth.
    EXPECT_EQ(Heights(*h4), (std::vector<int>{-6, -2, 2, 6, -6}));
    Face* l4 = AddPixelCylinder(g.Root, Cylinder("l4", 20, 24, {0, 0, 0}, {0, 0, 0}), 3);
    // The steps are 360 div 4 = 90 apart. Stored angles may pass 359; the transform step brings
    // them back into range.
    EXPECT_EQ(Angles(*l4), (std::vector<int>{360, 450, 540, 630, 360}));
    Face* rhl = AddPixelCylinder(g.Root, Cylinder("r2h2l2", 30, 33, {0, 0, 0}, {0, 9, 0}), 4);
    // Two angles lie 180 apart, and the second pair is turned further by 360 div (10 div 2 + 2) =
    // 360 div 7 = 51.
    EXPECT_EQ(Angles(*rhl), (std::vector<int>{0, 180, 51, 231}));
    for (const ParticleState& p : rhl->Cylinder->Particles) EXPECT_TRUE(p.Height == 3 || p.Height == 6);
    EXPECT_EQ(rhl->Cylinder->Velocities[3].X, 3);
    EXPECT_EQ(rhl->Cylinder->Velocities[3].Y, -4);
    EXPECT_EQ(rhl->Cylinder->Velocities[3].Z, 5);
}

// The expected values follow from PCG32 (XSH-RR) started at state
// 0x853c49e6748fea9b, increment 0xda3e39cb94b95bdb, with Random(n) the high
// 32 bits of output * n: the first outputs give Random(100) = 8, then
// Random(10) = 0, Random(360) = 285, Random(100) = 97, Random(10) = 1,
// Random(360) = 231; the same outputs read as Random(10), Random(360), ...
// give 0, 3, 7, 350.
TEST(PixelCylinder, RandomPlacementDrawsRadiusHeightAngleInIdOrder) {
    // None of these modes yields a positive count: there is no number, the counts are negative, or
    // the letters are capitals. All three coordinates are therefore drawn, and the reset in the
    // loop gives every mode the same draws.
    for (const char* mode : {"0", "random", "", "r-1h-1l-1", "R5H5L5"}) {
        SCOPED_TRACE(mode);
        plat::ResetRandom();
        scene::OwnedScene g;
        Face* f = AddPixelCylinder(g.Root, Cylinder(mode, 1, 2, {0, 0, 0}, {99, 9, 0}), 1);
        // An upper angle bound of 0 was passed in and becomes 359.
        EXPECT_EQ(f->Cylinder->MaxState.Angle, 359);
        ASSERT_EQ(f->Cylinder->Particles.size(), 2u);
        EXPECT_EQ(Radii(*f), (std::vector<int>{8, 97}));
        EXPECT_EQ(Heights(*f), (std::vector<int>{0, 1}));
        EXPECT_EQ(Angles(*f), (std::vector<int>{285, 231}));
    }
}

TEST(PixelCylinder, EvenAxesAndEmptySpansDrawNothing) {
    plat::ResetRandom();
    scene::OwnedScene g;
    // Radius even: each particle draws height, then angle.
    Face* f = AddPixelCylinder(g.Root, Cylinder("r3", 1, 2, {0, 0, 0}, {99, 9, 5}), 1);
    EXPECT_EQ(f->Cylinder->MaxState.Angle, 5);
    EXPECT_EQ(Heights(*f), (std::vector<int>{0, 7}));
    // 350 lies above the upper angle bound of 5: the starting angle is drawn from the full 360,
    // and the bound does not limit it.
    EXPECT_EQ(Angles(*f), (std::vector<int>{3, 350}));

    // An upper radius bound below the lower one: no draw, the lower bound.
    plat::ResetRandom();
    Face* e = AddPixelCylinder(g.Root, Cylinder("", 5, 5, {10, 0, 0}, {5, 9, 0}), 2);
    EXPECT_EQ(e->Cylinder->Particles[0].Radius, 10);
    // Height 0 and angle 3 are the first two outputs read as Random(10) and Random(360), which
    // shows that the radius used up none.
    EXPECT_EQ(e->Cylinder->Particles[0].Height, 0);
    EXPECT_EQ(e->Cylinder->Particles[0].Angle, 3);
}

TEST(PixelCylinder, OddCountsAndDivisors) {
    plat::ResetRandom();
    scene::OwnedScene g;
    // Height span -4 with two heights: the angle divisor -4 div 2 + 2 is 0,
    // so there is no extra turn.
    Face* f = AddPixelCylinder(g.Root, Cylinder("h2l1", 0, 2, {0, 0, 0}, {0, -5, 0}), 1);
    EXPECT_EQ(Angles(*f), (std::vector<int>{0, 0, 0}));
    // -4 div (2 + 1) truncates to -1, so the heights are -1 and -2, then -1 again.
    EXPECT_EQ(Heights(*f), (std::vector<int>{-1, -2, -1}));

    // Past 32768 particles the index keeps counting.
    Face* big = AddPixelCylinder(g.Root, Cylinder("r3", 0, 40000, {0, 0, 0}, {99, 0, 0}), 2);
    // 32768 mod 3 = 2 gives 3 * 25 = 75, and 40000 mod 3 = 1 gives 2 * 25 = 50. An index wrapped
    // to signed 16 bits would be negative here.
    EXPECT_EQ(big->Cylinder->Particles[32768].Radius, 75);
    EXPECT_EQ(big->Cylinder->Particles[40000].Radius, 50);
}

TEST(PixelCylinder, ParticlesAreTheCylindersOwnNewVertices) {
    plat::ResetRandom();
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    for (int i = 0; i < 8; ++i) NewVertex(o)->Id = 100 + i % 2;  // Ids 100 and 101 already taken
    Vertex* lastPoint = o.Vertices.Tail;
    Face* f = AddPixelCylinder(o, Cylinder("r3", 100, 109, {0, 0, 0}, {99, 9, 0}), 1);
    EXPECT_EQ(o.Vertices.Count, 18);
    EXPECT_EQ(o.Faces.Count, 1);
    EXPECT_EQ(f->Kind, FacePixelCylinder);
    // FirstParticle has to be the vertex appended right after the old tail, not an earlier one
    // that happens to carry Id 100.
    EXPECT_EQ(f->Cylinder->FirstParticle, lastPoint->Next);
    EXPECT_EQ(f->Cylinder->LastParticle, o.Vertices.Tail);
    int32_t id = 100;
    for (Vertex* v = f->Cylinder->FirstParticle; v; v = v->Next) EXPECT_EQ(v->Id, id++);
    // Ending at 110 proves that the walk met exactly ten vertices, 100 to 109.
    EXPECT_EQ(id, 110);

    Face* one = AddPixelCylinder(o, Cylinder("", 7, 7, {0, 0, 0}, {0, 0, 0}), 2);
    EXPECT_EQ(one->Cylinder->FirstParticle, one->Cylinder->LastParticle);
    EXPECT_EQ(o.Vertices.Count, 19);
}

TEST(PixelCylinder, IdRangeEdges) {
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    // A last Id below the first still adds the face, but no particles or vertices.
    Face* none = AddPixelCylinder(o, Cylinder("", 9, 5, {0, 0, 0}, {0, 0, 0}), 1);
    EXPECT_EQ(o.Faces.Count, 1);
    EXPECT_EQ(o.Vertices.Count, 0);
    EXPECT_TRUE(none->Cylinder->Particles.empty());
    EXPECT_TRUE(none->Cylinder->Velocities.empty());
    EXPECT_EQ(none->Cylinder->FirstParticle, nullptr);
    EXPECT_EQ(none->Cylinder->LastParticle, nullptr);

    // The range ends at the largest int32_t, so stepping an Id of that type past the last particle
    // would overflow.
    Face* top = AddPixelCylinder(o, Cylinder("", 2147483645, 2147483647, {0, 0, 0}, {0, 0, 0}), 2);
    EXPECT_EQ(o.Vertices.Count, 3);
    EXPECT_EQ(top->Cylinder->LastParticle->Id, 2147483647);
}

TEST(PixelCylinder, AbsurdCountsMeetTheMemoryBudget) {
    // The second range holds 2^32 Ids, a count that would become 0 if kept in 32 bits.
    for (auto [first, last] : {std::pair<int32_t, int32_t>{1, 2000000000}, {INT32_MIN, INT32_MAX}}) {
        scene::OwnedScene g;
        uint64_t before = plat::ChargedMemory();
        try {
            AddPixelCylinder(g.Root, Cylinder("", first, last, {0, 0, 0}, {0, 0, 0}), 1);
            ADD_FAILURE() << "no error for " << first << ".." << last;
        } catch (const plat::RuntimeError& e) {
            EXPECT_EQ(e.Code, 203);
        }
        // The failed call must leave no vertices behind, and the memory charged may have grown by
        // less than 1 MiB.
        EXPECT_EQ(g.Root.Vertices.Count, 0);
        EXPECT_LT(plat::ChargedMemory() - before, uint64_t(1) << 20);
    }
}

TEST(PixelCylinder, PlaceParticleReadsTheModeLikeTheLoader) {
    scene::OwnedScene g;
    Face* f = AddPixelCylinder(g.Root, Cylinder("r3", 0, 4, {0, 0, 0}, {99, 0, 0}), 1);
    // Index 0 under "r1" gives 100 div 2 = 50, replacing the 25 that "r3" had placed there.
    PlaceParticle(*f, *g.Root.Vertices.Head, 0, "r1");
    EXPECT_EQ(f->Cylinder->Particles[0].Radius, 50);
    // A leading quote and a space between letter and number are both accepted.
    PlacementCounts c = ReadPlacementMode("\"r 8 h4 l12");
    EXPECT_EQ(c.R, 8);
    EXPECT_EQ(c.H, 4);
    EXPECT_EQ(c.L, 12);
    c = ReadPlacementMode("rh3");
    EXPECT_EQ(c.R, 0);  // the token after "r" is the word "h3"
    EXPECT_EQ(c.H, 3);
}

}  // namespace
