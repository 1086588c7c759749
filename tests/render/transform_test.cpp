#include "render/transform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "driver/driver.h"
#include "render/draw.h"
#include "render/projection.h"
#include "tests/render/render_helpers.h"

namespace {

using rendertest::AddPoint;
using scene::SceneObject;
using scene::Vec3;
using scene::Vertex;

Vec3 Rotate(int a, int b, int c, Vec3 p) {
    Vec3 r;
    render::RotatePoint(int16_t(a), int16_t(b), int16_t(c), p.X, p.Y, p.Z, r.X, r.Y, r.Z);
    return r;
}

class Transform : public ::testing::Test {
protected:
    void SetUp() override { rendertest::PrepareRenderer(); }
};

TEST_F(Transform, RotatePointQuarterTurnsAndZero) {
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-700, 250, 32767}, {123, -32767, -45}};
    for (const Vec3& p : points) {
        EXPECT_EQ(Rotate(0, 0, 0, p), p);
        EXPECT_EQ(Rotate(0, 90, 0, p), (Vec3{p.Z, p.Y, int16_t(-p.X)}));
        EXPECT_EQ(Rotate(90, 0, 0, p), (Vec3{p.X, int16_t(-p.Z), p.Y}));
        EXPECT_EQ(Rotate(0, 0, 90, p), (Vec3{int16_t(-p.Y), p.X, p.Z}));
        // Angles are used modulo 360.
        EXPECT_EQ(Rotate(360, -1, 719, p), Rotate(0, 359, 359, p));
    }
    // 14189 >> 14 is 0; the negated sine -8192 >> 14 is -1.
    EXPECT_EQ(Rotate(0, 30, 0, {1, 0, 0}), (Vec3{0, 0, -1}));
}

TEST_F(Transform, RotatePointOrderIsYThenXThenZ) {
    // (1000, 0, 0): b = 90 about y gives (0, 0, -1000); a = 90 about x gives
    // (0, 1000, 0); c = 90 about z gives (-1000, 0, 0).
    EXPECT_EQ(Rotate(90, 90, 90, {1000, 0, 0}), (Vec3{-1000, 0, 0}));
    EXPECT_EQ(Rotate(90, 90, 0, {1000, 0, 0}), (Vec3{0, 1000, 0}));
}

TEST_F(Transform, ProjectionInFrontOfTheViewer) {
    for (int x : {-32768, -1000, -1, 0, 1, 159, 32767}) EXPECT_EQ(render::ProjectX(int16_t(x), 360), int16_t(x + 160));
    // round(y * 5/6) + 100 away from the halves.
    for (int y = -600; y <= 600; ++y) {
        if ((5 * y) % 6 == 3 || (5 * y) % 6 == -3) continue;
        EXPECT_EQ(render::ProjectY(int16_t(y), 360), int16_t(std::lround(5.0 * y / 6.0) + 100)) << y;
    }
    // At the halves the extended constant decides: 400/3 held in 64 bits is
    // a little below 400/3, so 57 * K / 160 lies just under 47.5.
    EXPECT_EQ(render::ProjectY(3, 360), 102);
    EXPECT_EQ(render::ProjectY(57, 360), 147);
    EXPECT_EQ(render::ProjectY(-57, 360), 53);
    // Quotients 0.5, 1.5, -0.5, -1.5 round to even.
    EXPECT_EQ(render::ProjectX(1, 520), 160);
    EXPECT_EQ(render::ProjectX(3, 520), 162);
    EXPECT_EQ(render::ProjectX(-1, 520), 160);
    EXPECT_EQ(render::ProjectX(-3, 520), 158);
    EXPECT_EQ(render::ProjectX(10, 201), 1760);   // d = 1
    // 160 * 300 / 1 does not fit in 16 bits: the low 16 bits are kept.
    EXPECT_EQ(render::ProjectX(300, 201), int16_t(48160));
    EXPECT_EQ(render::ProjectX(-32768, 201), 160);          // -5242880 + 160
    EXPECT_EQ(render::ProjectY(-32768, 201), int16_t(-4369067 + 100));
}

TEST_F(Transform, ProjectionAtAndBehindTheViewerMagnifies) {
    EXPECT_EQ(render::ProjectX(10, 200), 170);      // 10 * 161/160 = 10.06
    EXPECT_EQ(render::ProjectX(-100, 0), -66);      // -100 * 361/160 = -225.6
    EXPECT_EQ(render::ProjectX(1, 121), 162);       // 240/160 = 1.5 rounds to 2
    EXPECT_EQ(render::ProjectX(1, -39), 162);       // 400/160 = 2.5 rounds to 2
    // d = -32768: 160 * 32929 / 160 + 160 keeps its low 16 bits.
    EXPECT_EQ(render::ProjectX(160, -32568), int16_t(33089));
    EXPECT_EQ(render::ProjectY(60, 0), 213);        // 361 * 50 / 160 = 112.8
    EXPECT_EQ(render::ProjectY(-6, 199), 95);       // 162 * -5 / 160 = -5.06
}

TEST_F(Transform, ParticleVelocitiesMoveByWholeHundredths) {
    scene::OwnedScene s;
    scene::Face* cyl = rendertest::AddCylinder(s.Root, 1, 1, {50, 10, 0}, {99, -150, 0}, {0, -100, 0},
                                               {1000, 100, 359}, 7);
    scene::BuildObjectArrays(s.Root);
    for (int frame = 0; frame < 3; ++frame) render::TransformObject(s.Root);
    EXPECT_EQ(cyl->Cylinder->Particles[0].Radius, 50);     // 99 div 100 = 0
    EXPECT_EQ(cyl->Cylinder->Particles[0].Height, 7);      // -150 div 100 = -1 per frame
    // The position of the third frame comes from the state before its step.
    EXPECT_EQ(s.Root.Vertices.Head->Model, (Vec3{50, 8, 0}));
}

TEST_F(Transform, ParticlePlacementTurnsThenOrientsThenOffsets) {
    scene::OwnedScene s;
    scene::Face* cyl = rendertest::AddCylinder(s.Root, 1, 2, {100, 5, 90}, {0, 0, 0}, {0, 0, 0}, {1000, 100, 359}, 7);
    cyl->Cylinder->Particles[1] = {100, 5, 450};   // stored angles may exceed 359
    cyl->Cylinder->Offset = {1, 2, 3};
    cyl->Cylinder->Orientation = {90, 0, 0};
    scene::BuildObjectArrays(s.Root);
    render::TransformObject(s.Root);
    // (100, 5, 0) by 90 about y: (0, 5, -100); by 90 about x: (0, 100, 5);
    // plus the offset.
    EXPECT_EQ(s.Root.Vertices.Head->Model, (Vec3{1, 102, 8}));
    EXPECT_EQ(s.Root.Vertices.Head->Next->Model, (Vec3{1, 102, 8}));
    EXPECT_EQ(*s.Root.Vertices.Head->Work, (Vec3{1, 102, 8}));
    EXPECT_EQ(cyl->Cylinder->Particles[1].Angle, 90);      // normalised by the step
}

TEST_F(Transform, ParticlesWrapAtTheirBounds) {
    scene::OwnedScene s;
    // Radius bounds 10..20, height bounds -5..5, angle bounds 100..200.
    scene::Face* cyl = rendertest::AddCylinder(s.Root, 1, 3, {19, 0, 150}, {300, 0, 0}, {10, -5, 100},
                                               {20, 5, 200}, 7);
    cyl->Cylinder->Particles[1] = {15, -4, 150};
    cyl->Cylinder->Velocities[1] = {0, -200, 0};
    cyl->Cylinder->Particles[2] = {15, 0, 190};
    cyl->Cylinder->Velocities[2] = {0, 0, 2000};
    scene::BuildObjectArrays(s.Root);

    render::TransformObject(s.Root);
    // Radius 19 + 3 = 22 > 20: back to the lower bound, velocity to the start.
    EXPECT_EQ(cyl->Cylinder->Particles[0].Radius, 10);
    // Height -4 - 2 = -6 < -5: to the upper bound, velocity to the start.
    EXPECT_EQ(cyl->Cylinder->Particles[1].Height, 5);
    EXPECT_EQ(cyl->Cylinder->Velocities[1], (Vec3{300, 0, 0}));
    // Angle 190 + 20 = 210 > 200: minus the range 100; velocity kept.
    EXPECT_EQ(cyl->Cylinder->Particles[2].Angle, 110);
    EXPECT_EQ(cyl->Cylinder->Velocities[2], (Vec3{0, 0, 2000}));
    // This frame still showed the overshooting particle at radius 19.
    EXPECT_EQ(s.Root.Vertices.Head->Model, (Vec3{int16_t(render::FixMul(render::AngleTable[150].Cos, 19)), 0,
                                                 int16_t(render::FixMul(-render::AngleTable[150].Sin, 19))}));
    render::TransformObject(s.Root);
    EXPECT_EQ(cyl->Cylinder->Particles[0].Radius, 13);
    EXPECT_EQ(s.Root.Vertices.Head->Model.X, render::FixMul(render::AngleTable[150].Cos, 10));
}

TEST_F(Transform, CylinderWalkStopsAtTheEndOfTheVertexList) {
    scene::OwnedScene s;
    scene::Face* cyl = rendertest::AddCylinder(s.Root, 1, 3, {10, 0, 0}, {0, 100, 0}, {0, 0, 0}, {100, 100, 359}, 7);
    cyl->Cylinder->FirstParticle = s.Root.Vertices.Head->Next;   // two vertices before the end
    cyl->Cylinder->LastParticle = nullptr;
    scene::BuildObjectArrays(s.Root);
    render::TransformObject(s.Root);
    EXPECT_EQ(cyl->Cylinder->Particles[0].Height, 1);
    EXPECT_EQ(cyl->Cylinder->Particles[1].Height, 1);
    EXPECT_EQ(cyl->Cylinder->Particles[2].Height, 0);   // no vertex left for it

    // No particles at all: nothing moves, nothing is touched.
    cyl->Cylinder->LastId = 0;
    render::TransformObject(s.Root);
    EXPECT_EQ(cyl->Cylinder->Particles[0].Height, 1);
}

TEST_F(Transform, TwoLevelSubObjectMovesRigidly) {
    scene::OwnedScene s;
    Vertex* a = AddPoint(s.Root, 1, 10, 0, 0);
    Vertex *b = nullptr, *p = nullptr;
    rendertest::AddSubObject(s.Root, a, {0, 90, 0}, [&](SceneObject& c) {
        b = AddPoint(c, 1, 0, 0, 20);
        rendertest::AddSubObject(c, b, {90, 0, 0}, [&](SceneObject& g) { p = AddPoint(g, 1, 0, 5, 0); });
    });
    scene::BuildObjectArrays(s.Root);

    render::TransformObject(s.Root);
    EXPECT_EQ(*a->Work, (Vec3{10, 0, 0}));
    // b: (0, 0, 20) by 90 about y, plus a.
    EXPECT_EQ(*b->Work, (Vec3{30, 0, 0}));
    // p: (0, 5, 0) by 90 about x = (0, 0, 5), plus b's model (0, 0, 25), by
    // 90 about y (25, 0, 0), plus a.
    EXPECT_EQ(*p->Work, (Vec3{35, 0, 0}));

    render::RotateObject(s.Root, 0, 90, 0);
    EXPECT_EQ(*a->Work, (Vec3{0, 0, -10}));
    EXPECT_EQ(*b->Work, (Vec3{0, 0, -30}));
    EXPECT_EQ(*p->Work, (Vec3{0, 0, -35}));

    render::TranslateObject(s.Root, 1, -2, 32767);
    EXPECT_EQ(*a->Work, (Vec3{1, -2, 32757}));
    EXPECT_EQ(*p->Work, (Vec3{1, -2, 32732}));
    render::TranslateObject(s.Root, 0, 0, 100);   // wraps
    EXPECT_EQ(*a->Work, (Vec3{1, -2, int16_t(32857)}));
}

// The placement of the tree written out as plain recursion, to compare the
// renderer's walks against.
void ReferenceRotate(SceneObject& obj, int16_t a, int16_t b, int16_t c) {
    for (Vertex* v = obj.Vertices.Head; v; v = v->Next) {
        Vec3& w = *v->Work;
        render::RotatePoint(a, b, c, w.X, w.Y, w.Z, w.X, w.Y, w.Z);
        if (v->Child) ReferenceRotate(*v->Child, a, b, c);
    }
}
void ReferenceTranslate(SceneObject& obj, const Vec3& d) {
    for (Vertex* v = obj.Vertices.Head; v; v = v->Next) {
        Vec3& w = *v->Work;
        w = Vec3{int16_t(w.X + d.X), int16_t(w.Y + d.Y), int16_t(w.Z + d.Z)};
        if (v->Child) ReferenceTranslate(*v->Child, d);
    }
}
void ReferenceTransform(SceneObject& obj) {
    for (Vertex* v = obj.Vertices.Head; v; v = v->Next) {
        *v->Work = v->Model;
        if (SceneObject* c = v->Child) {
            ReferenceTransform(*c);
            ReferenceRotate(*c, c->Angles.X, c->Angles.Y, c->Angles.Z);
            ReferenceTranslate(*c, v->Model);
        }
    }
}

void FillRandom(SceneObject& obj, std::mt19937& rng, int depth) {
    auto coord = [&] { return int16_t(int(rng() % 1201) - 600); };
    const int vertices = 1 + int(rng() % 4);
    std::vector<Vertex*> vs;
    for (int k = 0; k < vertices; ++k) vs.push_back(AddPoint(obj, k, coord(), coord(), coord()));
    if (depth == 0) return;
    const int children = int(rng() % 4);
    for (int k = 0; k < children; ++k) {
        // Half the children without a turn, so that moves follow each other.
        Vec3 angles{0, 0, 0};
        if (rng() % 2) angles = Vec3{int16_t(int(rng() % 1441) - 720), int16_t(int(rng() % 1441) - 720), int16_t(rng() % 3 ? 0 : 33)};
        rendertest::AddSubObject(obj, vs[rng() % vs.size()], angles,
                                 [&](SceneObject& c) { FillRandom(c, rng, depth - 1); });
    }
}

std::vector<Vec3> AllWork(SceneObject& root) {
    std::vector<Vec3> all;
    std::vector<SceneObject*> todo{&root};
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        all.insert(all.end(), o->WorkArray.begin(), o->WorkArray.end());
        for (scene::Face* f = o->Faces.Head; f; f = f->Next)
            if (f->Child) todo.push_back(f->Child);
    }
    return all;
}

TEST_F(Transform, TreePlacementMatchesThePlainRecursion) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 40; ++round) {
        scene::OwnedScene s;
        FillRandom(s.Root, rng, 5);
        scene::BuildObjectArrays(s.Root);
        const int16_t frame = int16_t(rng());
        render::TransformObject(s.Root);
        render::RotateObject(s.Root, 30, frame, 0);
        const std::vector<Vec3> got = AllWork(s.Root);
        ReferenceTransform(s.Root);
        ReferenceRotate(s.Root, 30, frame, 0);
        const std::vector<Vec3> want = AllWork(s.Root);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "round " << round << " vertex " << k;
    }
}

TEST_F(Transform, DeepChainOfSubObjects) {
    // 100000 levels, each object one vertex at (1, 0, 0) carrying the next.
    constexpr int Depth = 100000;
    scene::OwnedScene s;
    SceneObject* obj = &s.Root;
    std::vector<Vertex*> chain;
    for (int level = 0; level <= Depth; ++level) {
        chain.push_back(AddPoint(*obj, 1, 1, 0, 0));
        if (level == Depth) break;
        scene::Face* f = scene::NewFace(obj->Faces);
        f->Kind = scene::FaceSubObject;
        f->Anchor = chain.back();
        f->Child = new SceneObject;
        chain.back()->Child = f->Child;
        obj = f->Child;
    }
    // Arrays bottom up, as the loader builds them.
    for (int level = Depth; level >= 0; --level) {
        SceneObject* o = level == 0 ? &s.Root : chain[size_t(level) - 1]->Child;
        scene::BuildObjectArrays(*o);
        if (level == Depth - 1) o->Angles = Vec3{0, 90, 0};   // one turn near the bottom
    }
    render::TransformObject(s.Root);
    for (int level : {0, 1, 2, 1000, Depth - 2}) EXPECT_EQ(chain[size_t(level)]->Work->X, int16_t(level + 1)) << level;
    // The two deepest vertices: (1, 0, 0) and (2, 0, 0) turned by 90 about
    // y, then the Depth - 1 moves above.
    EXPECT_EQ(*chain[Depth - 1]->Work, (Vec3{int16_t(Depth - 1), 0, -1}));
    EXPECT_EQ(*chain[Depth]->Work, (Vec3{int16_t(Depth - 1), 0, -2}));
    render::RotateObject(s.Root, 0, 180, 0);
    EXPECT_EQ(*chain[Depth]->Work, (Vec3{int16_t(1 - Depth), 0, 2}));
    render::DrawObject(s.Root);   // walks the whole chain as well
}

TEST_F(Transform, FrameCounterAnglesAt32767And32768) {
    driver::Viewer viewer;
    Vertex* v = AddPoint(viewer.Scene.Root, 1, 100, 40, -70);
    scene::BuildObjectArrays(viewer.Scene.Root);
    auto frameTurn = [&](uint16_t counter) {
        viewer.FrameCounter = counter;
        driver::RunFrame(viewer);
        return *v->Work;
    };
    auto expected = [](int b) {
        Vec3 r = Rotate(30, b, 0, {100, 40, -70});
        return Vec3{render::ProjectX(r.X, r.Z), render::ProjectY(r.Y, r.Z), r.Z};
    };
    EXPECT_EQ(frameTurn(32767), expected(7));
    EXPECT_EQ(frameTurn(32768), expected(352));   // the angle -32768
    EXPECT_NE(expected(352), expected(8));
}

}  // namespace
