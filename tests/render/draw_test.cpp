/*
 * Checks how an object's faces are projected, given depth keys, sorted and painted from deepest to
 * nearest into the shared 320 by 200 frame buffer. A drawing test builds a small scene, calls
 * BuildObjectArrays, usually writes working coordinates by hand, draws, and then reads keys, face
 * order and pixels. That order matters, since the coordinates are set after the arrays are built.
 * Drawing projects them in place, so they have to be written anew before another draw. The sorting
 * tests set the keys directly and call SortFaces alone.
 */
#include "render/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/framebuffer.h"
#include "render/frame.h"
#include "render/projection.h"
#include "render/transform.h"
#include "tests/render/render_helpers.h"

namespace {

using rendertest::AddPoint;
using rendertest::AddQuad;
using scene::Face;
using scene::SceneObject;
using scene::Vec3;
using scene::Vertex;

// Rows of 320 bytes from the top; x and y are not checked, so callers must stay within 0 to 319
// and 0 to 199.
uint8_t Pixel(int x, int y) { return display::FrameBuffer[y * 320 + x]; }

int CountPixels(uint8_t value) {
    return int(std::count(display::FrameBuffer, display::FrameBuffer + 64000, value));
}

// Working coordinates at depth z = 360 that project to the screen point
// (sx, sy): there a column is x + 160 and a row round(y * 5/6) + 100.
void AtScreen(Vertex* v, int sx, int sy) {
    // The integer division gives a first guess that the loops correct. For sy = 199 it is 99 * 6 /
    // 5 = 118, which projects to row 198, so y goes up to 119, which projects to 199.
    int y = (sy - 100) * 6 / 5;
    while (render::ProjectY(int16_t(y), 360) < sy) ++y;
    while (render::ProjectY(int16_t(y), 360) > sy) --y;
    *v->Work = Vec3{int16_t(sx - 160), int16_t(y), 360};
}

class Draw : public ::testing::Test {
protected:
    void SetUp() override { rendertest::PrepareRenderer(); }
    // The frame buffer outlives the test, and the pixel counts of the next one rely on starting
    // from a cleared frame.
    void TearDown() override { display::ClearFrame(display::FrameBuffer); }

    scene::OwnedScene S;

    scene::Texture* Solid(SceneObject& obj, uint8_t color) {
        return rendertest::AddTexture(obj, "solid", [color](int, int) { return color; });
    }
    // A quad with its corners at the given screen points.
    Face* ScreenQuad(SceneObject& obj, std::array<std::pair<int, int>, 4> at, scene::Texture* tex) {
        std::array<Vertex*, 4> c{};
        // The points start at the origin; their screen positions wait in Corners until
        // PlaceCorners writes them.
        for (int k = 0; k < 4; ++k) c[size_t(k)] = AddPoint(obj, k, 0, 0, 0);
        Face* f = AddQuad(obj, c, {}, tex);
        Corners.push_back({c, at});
        return f;
    }
    // Places the corners of every ScreenQuad (after BuildObjectArrays).
    void PlaceCorners() {
        for (auto& q : Corners)
            for (int k = 0; k < 4; ++k) AtScreen(q.first[size_t(k)], q.second[size_t(k)].first, q.second[size_t(k)].second);
    }
    // Holds plain pointers to vertices of the scene, so it must be emptied before a scene dies and
    // the fixture is used on.
    std::vector<std::pair<std::array<Vertex*, 4>, std::array<std::pair<int, int>, 4>>> Corners;
};

TEST_F(Draw, ClockwiseQuadsAreDrawnOthersCulled) {
    ScreenQuad(S.Root, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, Solid(S.Root, 3));     // c = -100
    ScreenQuad(S.Root, {{{50, 0}, {50, 10}, {60, 10}, {60, 0}}}, Solid(S.Root, 4));   // c = 100
    // A value of 0 is culled as well: the first three corners decide, even though the fourth gives
    // this quad an area.
    ScreenQuad(S.Root, {{{100, 0}, {105, 5}, {110, 10}, {90, 20}}}, Solid(S.Root, 5)); // 0, 1, 2 on a line
    scene::BuildObjectArrays(S.Root);
    PlaceCorners();
    render::DrawObject(S.Root);
    // Both edges are drawn, so corners at 0 and 10 cover 11 columns and 11 rows.
    EXPECT_EQ(CountPixels(3), 121);
    EXPECT_EQ(Pixel(0, 0), 3);
    EXPECT_EQ(Pixel(10, 10), 3);
    EXPECT_EQ(CountPixels(4), 0);
    EXPECT_EQ(CountPixels(5), 0);
}

TEST_F(Draw, DeeperKeyIsDrawnFirst) {
    // Two squares around the screen centre with keys 400 and 399: the 400
    // one goes first and the other over it, whatever their order before.
    std::array<Vertex*, 4> a{}, b{};
    for (int k = 0; k < 4; ++k) {
        a[size_t(k)] = AddPoint(S.Root, k, 0, 0, 0);
        b[size_t(k)] = AddPoint(S.Root, k, 0, 0, 0);
    }
    // Added first, so that drawing in plain list order would put the farther quad on top and fail
    // the test.
    Face* nearer = AddQuad(S.Root, a, {}, Solid(S.Root, 1));
    Face* farther = AddQuad(S.Root, b, {}, Solid(S.Root, 2));
    scene::BuildObjectArrays(S.Root);
    const int16_t square[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    for (int k = 0; k < 4; ++k) {
        *a[size_t(k)]->Work = Vec3{square[k][0], square[k][1], int16_t(k == 3 ? 99 : 100)};
        *b[size_t(k)]->Work = Vec3{square[k][0], square[k][1], 100};
    }
    render::DrawObject(S.Root);
    // The key of a quad is the sum of its corners' depths: 3 * 100 + 99 = 399 here and 4 * 100 =
    // 400 for the other.
    EXPECT_EQ(nearer->DepthKey, 399);
    EXPECT_EQ(farther->DepthKey, 400);
    EXPECT_EQ(S.Root.FaceOrder, (std::vector<Face*>{farther, nearer}));
    EXPECT_EQ(Pixel(160, 100), 1);
    // Both squares round to the same outline, so none of the farther one shows: 20 * 261 / 160 =
    // 32.6 at depth 100 and 20 * 262 / 160 = 32.75 at depth 99 both become 33.
    EXPECT_EQ(CountPixels(2), 0);
}

TEST_F(Draw, EqualKeysFollowTheQuicksortFromThePreviousOrder) {
    Face* faces[3];
    for (Face*& f : faces) f = scene::NewFace(S.Root.Faces);
    scene::BuildObjectArrays(S.Root);
    faces[0]->DepthKey = 1;
    faces[1]->DepthKey = 2;
    faces[2]->DepthKey = 2;
    // Pivot b: a and c are exchanged, then b with itself.
    render::SortFaces(S.Root);
    EXPECT_EQ(S.Root.FaceOrder, (std::vector<Face*>{faces[2], faces[1], faces[0]}));
    // From that order the two equal keys trade places again.
    render::SortFaces(S.Root);
    // The scans stop at keys equal to the pivot, which is why equal faces change places on every
    // sort. The result depends on the order left by the previous call, so a stable sort would not
    // reproduce it.
    EXPECT_EQ(S.Root.FaceOrder, (std::vector<Face*>{faces[1], faces[2], faces[0]}));

    // Empty entries go before every face.
    S.Root.FaceOrder = {faces[0], nullptr, faces[1]};
    faces[1]->DepthKey = 5;
    render::SortFaces(S.Root);
    EXPECT_EQ(S.Root.FaceOrder, (std::vector<Face*>{nullptr, faces[1], faces[0]}));
}

TEST_F(Draw, SortOfManyFacesIsDeepestFirst) {
    std::vector<Face*> faces;
    for (int k = 0; k < 5000; ++k) faces.push_back(scene::NewFace(S.Root.Faces));
    scene::BuildObjectArrays(S.Root);
    // Spreads the keys over -300 to 300. With 5000 faces for 601 values, every key occurs several
    // times.
    for (int k = 0; k < 5000; ++k) faces[size_t(k)]->DepthKey = int16_t((k * 7919) % 601 - 300);
    render::SortFaces(S.Root);
    EXPECT_TRUE(std::is_sorted(S.Root.FaceOrder.begin(), S.Root.FaceOrder.end(),
                               [](Face* p, Face* q) { return p->DepthKey > q->DepthKey; }));
    // Sorted by address, both lists must be equal, which shows that the sort neither lost nor
    // doubled a face.
    std::vector<Face*> sorted = S.Root.FaceOrder;
    std::sort(sorted.begin(), sorted.end());
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(sorted, faces);
}

TEST_F(Draw, SubObjectKeyIsItsAnchorsZ) {
    // Anchor z = 150 against a quad of key 4 * 40 = 160: the quad goes
    // first although its corners are nearer, and the sub-object's quad is
    // drawn over it.
    std::array<Vertex*, 4> c{};
    for (int k = 0; k < 4; ++k) c[size_t(k)] = AddPoint(S.Root, k, 0, 0, 0);
    Face* quad = AddQuad(S.Root, c, {}, Solid(S.Root, 1));
    Vertex* anchor = AddPoint(S.Root, 9, 0, 0, 0);
    SceneObject* child = rendertest::AddSubObject(S.Root, anchor, {0, 0, 0}, [&](SceneObject& o) {
        ScreenQuad(o, {{{150, 90}, {170, 90}, {170, 110}, {150, 110}}}, Solid(o, 2));
    });
    scene::BuildObjectArrays(S.Root);
    PlaceCorners();
    const int16_t square[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    for (int k = 0; k < 4; ++k) *c[size_t(k)]->Work = Vec3{square[k][0], square[k][1], 40};
    *anchor->Work = Vec3{0, 0, 150};
    render::DrawObject(S.Root);
    EXPECT_EQ(quad->DepthKey, 160);
    // The sub-object is represented in the root by a face at the end of its list, and that face
    // takes the single Z of the anchor, not a sum of four.
    EXPECT_EQ(S.Root.Faces.Tail->DepthKey, 150);
    EXPECT_EQ(S.Root.FaceOrder[0], quad);
    // The child's own quad has a key of 1440, which counts only within the child. Compared with
    // the root's 160 it would have gone first.
    EXPECT_EQ(child->Faces.Head->DepthKey, 4 * 360);
    EXPECT_EQ(Pixel(160, 100), 2);   // the sub-object over the quad
    // The root's quad starts at column 120 (-20 * 321 / 160 = -40) and the child's at 150, so
    // column 125 belongs to the root's quad alone.
    EXPECT_EQ(Pixel(125, 100), 1);   // x = -17 is magnified 321/160 to -34
}

TEST_F(Draw, PixelCylinderKeyIsItsOffsetZ) {
    // One above and one below the quad's key of 4 * 360 = 1440, so the cylinder moves from behind
    // the quad to in front of it.
    for (int16_t offsetZ : {int16_t(1441), int16_t(1439)}) {
        scene::OwnedScene s;
        Face* quad = ScreenQuad(s.Root, {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}}, Solid(s.Root, 1));
        Face* cyl = rendertest::AddCylinder(s.Root, 10, 12, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 7);
        // The extreme X would disturb the key if anything but Z went into it.
        cyl->Cylinder->Offset = Vec3{-32768, 0, offsetZ};
        scene::BuildObjectArrays(s.Root);
        PlaceCorners();
        Vertex* p = cyl->Cylinder->FirstParticle;
        AtScreen(p, 15, 15);                              // under the quad
        AtScreen(p->Next, 319, 199);                      // the last pixel of the screen
        *p->Next->Next->Work = Vec3{-161, 0, 360};        // one column left of the screen
        render::DrawObject(s.Root);
        EXPECT_EQ(cyl->DepthKey, offsetZ);
        EXPECT_EQ(quad->DepthKey, 4 * 360);
        // Deeper than the quad: drawn first and covered; nearer: on top.
        EXPECT_EQ(Pixel(15, 15), offsetZ > 1440 ? 1 : 7);
        EXPECT_EQ(Pixel(319, 199), 7);
        // The third particle lies at column -1 of row 100. Without clipping it would land at
        // offset 31999, the last pixel of row 99, and raise the count.
        EXPECT_EQ(CountPixels(7), offsetZ > 1440 ? 1 : 2);
        display::ClearFrame(display::FrameBuffer);
        // The scene of this round is about to be destroyed; left in place, its vertex pointers
        // would be followed by PlaceCorners in the next round.
        Corners.clear();
    }
}

TEST_F(Draw, QuadsThatCannotBeDrawnAreStillSorted) {
    scene::Texture* tex = Solid(S.Root, 1);
    Face* whole = ScreenQuad(S.Root, {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}}, tex);
    Face* gap = ScreenQuad(S.Root, {{{40, 0}, {70, 0}, {70, 30}, {40, 30}}}, tex);
    Face* bare = ScreenQuad(S.Root, {{{80, 0}, {110, 0}, {110, 30}, {80, 30}}}, nullptr);
    // Only the face loses the corner. The vertex stays in the scene and in Corners, so
    // PlaceCorners can still write to it.
    gap->Corners[1] = nullptr;
    scene::BuildObjectArrays(S.Root);
    PlaceCorners();
    // Entry 1 is the second ScreenQuad, the one with the gap. Its three remaining corners add up
    // to 3 * 500 = 1500, which puts it before the quads with 1440.
    for (int k = 0; k < 4; ++k) Corners[1].first[size_t(k)]->Work->Z = 500;   // key 1500 without corner 1
    render::DrawObject(S.Root);
    EXPECT_EQ(gap->DepthKey, 1500);
    EXPECT_EQ(whole->DepthKey, 1440);
    EXPECT_EQ(bare->DepthKey, 1440);
    EXPECT_EQ(S.Root.FaceOrder[0], gap);
    EXPECT_EQ(CountPixels(1), 31 * 31);   // only the whole quad
}

TEST_F(Draw, SubObjectsThatWereNotPlacedAreNotDrawn) {
    Vertex* shared = AddPoint(S.Root, 1, 0, 0, 50);
    auto fill = [&](uint8_t color) {
        // The colour is captured by value, because the inner function runs after fill has returned
        // and its parameter is gone.
        return [&, color](SceneObject& c) {
            Vertex* p = AddPoint(c, 2, 0, 0, 0);
            Face* cyl = scene::NewFace(c.Faces);
            cyl->Kind = scene::FacePixelCylinder;
            scene::NewCylinder(*cyl);
            cyl->Cylinder->FirstId = cyl->Cylinder->LastId = 2;
            cyl->Cylinder->FirstParticle = cyl->Cylinder->LastParticle = p;
            cyl->Cylinder->Particles.assign(1, {0, 0, 0});
            cyl->Cylinder->Velocities.assign(1, {0, 0, 0});
            cyl->Cylinder->Color = color;
        };
    };
    SceneObject* orphan = rendertest::AddSubObject(S.Root, nullptr, {0, 0, 0}, fill(4));
    // This child and the next share one anchor; the later one takes it over, which leaves this one
    // unplaced.
    SceneObject* replaced = rendertest::AddSubObject(S.Root, shared, {0, 0, 0}, fill(5));
    rendertest::AddSubObject(S.Root, shared, {0, 0, 0}, fill(6));
    scene::BuildObjectArrays(S.Root);
    const Vec3 untouched{1234, 1234, 1234};
    // A marker value that shows afterwards whether the frame wrote to the working coordinates of a
    // child it should have skipped.
    for (SceneObject* o : {orphan, replaced}) std::fill(o->WorkArray.begin(), o->WorkArray.end(), untouched);

    render::RenderFrame(S.Root, 0);
    Face* faces[3] = {S.Root.Faces.Head, S.Root.Faces.Head->Next, S.Root.Faces.Tail};
    EXPECT_EQ(faces[0]->DepthKey, 0);                      // no anchor
    EXPECT_EQ(faces[1]->DepthKey, shared->Work->Z);        // anchor taken over
    EXPECT_EQ(faces[2]->DepthKey, shared->Work->Z);
    for (SceneObject* o : {orphan, replaced})
        for (const Vec3& w : o->WorkArray) EXPECT_TRUE(w.X == 1234 && w.Y == 1234 && w.Z == 1234);
    EXPECT_EQ(CountPixels(4), 0);
    EXPECT_EQ(CountPixels(5), 0);
    EXPECT_EQ(CountPixels(6), 1);   // the placed child's particle
}

TEST_F(Draw, CylindersWithoutParticlesAreNotDrawn) {
    Vertex* point = AddPoint(S.Root, 5, 0, 0, 0);
    Face* cyl = scene::NewFace(S.Root.Faces);
    cyl->Kind = scene::FacePixelCylinder;
    scene::NewCylinder(*cyl);
    cyl->Cylinder->FirstId = 5;
    // The number of particles follows from the Ids, 4 - 5 + 1 = 0, and must win over the valid
    // FirstParticle pointer.
    cyl->Cylinder->LastId = 4;                 // no particles ...
    cyl->Cylinder->FirstParticle = point;      // ... though Id 5 finds a vertex
    cyl->Cylinder->Color = 9;
    Face* open = rendertest::AddCylinder(S.Root, 20, 21, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 8);
    // Particles 20 and 21 are the last vertices added to the root, so a walk to the end of the
    // list draws exactly these two.
    open->Cylinder->LastParticle = nullptr;    // the walk runs to the end of the list
    scene::BuildObjectArrays(S.Root);
    AtScreen(point, 1, 1);
    AtScreen(open->Cylinder->FirstParticle, 2, 2);
    AtScreen(open->Cylinder->FirstParticle->Next, 3, 3);
    render::DrawObject(S.Root);
    EXPECT_EQ(CountPixels(9), 0);
    EXPECT_EQ(CountPixels(8), 2);
}

TEST_F(Draw, ObjectWithoutFacesDrawsNothing) {
    AddPoint(S.Root, 1, 0, 0, 0);
    scene::BuildObjectArrays(S.Root);
    *S.Root.Vertices.Head->Work = Vec3{10, 12, 360};
    render::DrawObject(S.Root);
    EXPECT_EQ(CountPixels(0), 64000);
    // Column 10 + 160 = 170 and row 12 * 5/6 + 100 = 110; the depth is kept.
    EXPECT_EQ(*S.Root.Vertices.Head->Work, (Vec3{170, 110, 360}));   // projected all the same
}

}  // namespace
