/*
 * Checks the scene tree's linked lists, vertex lookup, per-object arrays and freeing. The tests
 * fill a SceneObject through the New functions, which return the element just appended, then
 * compare list ends, lookups or counts with what went in. The deep-tree test frees a bare root
 * itself, while the others keep theirs in an OwnedScene. The last test follows a memory budget's
 * charge through a move, a swap and a free.
 */
#include "scene/model.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "platform/memory.h"


using namespace scene;

namespace {

TEST(SceneModel, AppendKeepsOrderCountAndTail) {
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    Vertex* a = NewVertex(o);
    Vertex* b = NewVertex(o);
    EXPECT_EQ(o.Vertices.Head, a);
    EXPECT_EQ(o.Vertices.Tail, b);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(o.Vertices.Count, 2);
    // A fresh vertex has Id -1 until the caller assigns one; Work stays null until
    // BuildObjectArrays runs.
    EXPECT_EQ(a->Id, -1);
    EXPECT_EQ(a->Work, nullptr);
    EXPECT_EQ(a->Child, nullptr);

    Face* f = NewFace(o.Faces);
    EXPECT_EQ(f->Kind, FaceQuad);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f->Corners[k], nullptr);
        EXPECT_EQ(f->TexCoords[k].U, 0);
    }
    EXPECT_EQ(f->Tex, nullptr);
    EXPECT_EQ(o.Faces.Count, 1);
}

TEST(SceneModel, FindVertexFindsTheFirstOfRepeatedIds) {
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    EXPECT_EQ(FindVertex(o, 1), nullptr);
    Vertex* a = NewVertex(o);
    a->Id = 4;
    // This lookup runs before b and c exist, so the later ones show that appends, even of a
    // repeated Id, leave the answer for 4 unchanged.
    EXPECT_EQ(FindVertex(o, 4), a);
    Vertex* b = NewVertex(o);
    b->Id = 4;
    Vertex* c = NewVertex(o);
    c->Id = 9;
    EXPECT_EQ(FindVertex(o, 4), a);   // the earliest one
    EXPECT_EQ(FindVertex(o, 9), c);   // added after the index was first built
    EXPECT_EQ(FindVertex(o, 5), nullptr);
    // -1 is the Id of a fresh vertex, but all three here were given others, so nothing matches.
    EXPECT_EQ(FindVertex(o, -1), nullptr);
}

// Dense Ids, then Ids far outside their range, then dense again after the
// index is dropped: every lookup as a walk of the list would answer.
TEST(SceneModel, FindVertexAgreesWithTheListWalkForDenseAndSparseIds) {
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    // The reference answer: walking from Head meets the earliest of several equal Ids first.
    auto walk = [&](int32_t id) -> Vertex* {
        for (Vertex* v = o.Vertices.Head; v; v = v->Next)
            if (v->Id == id) return v;
        return nullptr;
    };
    auto check = [&](std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) EXPECT_EQ(FindVertex(o, id), walk(id)) << id;
    };
    // The remainder keeps its sign, so -5 to -1 stay negative, and 250 to 299 wrap to 0 to 49,
    // which then occur twice. 250, 299 and 300 are absent.
    for (int32_t id = -5; id < 300; ++id) NewVertex(o)->Id = id % 250;   // repeats: the first wins
    check({-5, -1, 0, 1, 249, 250, 299, 300, INT32_MIN, INT32_MAX});
    // INT32_MIN and INT32_MAX lie further apart than an int32_t can count, and 7 repeats an
    // earlier Id.
    for (int32_t id : {INT32_MAX, 400, INT32_MIN, 7}) NewVertex(o)->Id = id;
    check({-5, 7, 249, 400, 401, INT32_MIN, INT32_MAX, 0});
    // Vertices added before the drop, such as -5 and 400, must still be found along with the new
    // ones; 1100 is one past the last.
    DropVertexIndex(o);
    for (int32_t id = 1000; id < 1100; ++id) NewVertex(o)->Id = id;
    check({-5, 7, 400, 1000, 1099, 1100, INT32_MIN, INT32_MAX});
}

TEST(SceneModel, BuildObjectArraysLinksWorkAndFaceOrder) {
    scene::OwnedScene g;
    SceneObject& o = g.Root;
    for (int i = 0; i < 5; ++i) NewVertex(o)->Id = i;
    Face* f0 = NewFace(o.Faces);
    Face* f1 = NewFace(o.Faces);
    // Nonzero angles, so that the zeros checked below can only come from BuildObjectArrays.
    o.Angles = Vec3{1, 2, 3};
    BuildObjectArrays(o);
    // An ASSERT, because the loop below indexes WorkArray by list position.
    ASSERT_EQ(o.WorkArray.size(), 5u);
    int k = 0;
    for (Vertex* v = o.Vertices.Head; v; v = v->Next, ++k) EXPECT_EQ(v->Work, &o.WorkArray[k]);
    ASSERT_EQ(o.FaceOrder.size(), 2u);
    EXPECT_EQ(o.FaceOrder[0], f0);
    EXPECT_EQ(o.FaceOrder[1], f1);
    EXPECT_EQ(o.Angles.X, 0);
    EXPECT_EQ(o.Angles.Y, 0);
    EXPECT_EQ(o.Angles.Z, 0);
}

TEST(SceneModel, MillionElementListsAndDeepTreesFreeWithoutRecursion) {
    SceneObject root;
    for (int i = 0; i < 1000000; ++i) NewVertex(root);
    for (int i = 0; i < 1000000; ++i) NewFace(root.Faces);
    // A chain of 100,000 nested sub-objects.
    SceneObject* parent = &root;
    // Each pass hangs a new object under the current one and steps into it, so depth grows by one
    // per pass.
    for (int i = 0; i < 100000; ++i) {
        Face* f = NewFace(parent->Faces);
        f->Kind = FaceSubObject;
        f->Child = new SceneObject;
        parent = f->Child;
    }
    FreeObject(root);
    EXPECT_EQ(root.Vertices.Count, 0);
    EXPECT_EQ(root.Faces.Head, nullptr);
}

TEST(SceneModel, TexturesAppendAndFreeWithTheirObject) {
    scene::OwnedScene g;
    Texture* a = NewTexture(g.Root.Textures, "A.PCX");
    Texture* b = NewTexture(g.Root.Textures, std::string(300, 'x'));
    EXPECT_EQ(g.Root.Textures.Head, a);
    EXPECT_EQ(g.Root.Textures.Tail, b);
    EXPECT_EQ(a->Next, b);
    // 300 characters go in and 255 are kept.
    EXPECT_EQ(b->Name.size(), 255u);
}

// A copy of an object would free its arenas twice: there is none.
static_assert(!std::is_copy_constructible_v<SceneObject> && !std::is_copy_assignable_v<SceneObject>);

// A tree moved with its owner gives its whole charge back to the budget
// that moved with it, freed in whatever scope.
TEST(SceneModel, AMovedSceneGivesItsChargeBackToItsOwnBudget) {
    // The total before any scene exists; the last check expects it back.
    const uint64_t program = plat::ChargedMemory();
    OwnedScene a;
    {
        // Allocations in this block are charged to a.Budget.
        plat::BudgetScope charged(a.Budget);
        NewVertex(a.Root);
        Face* f = NewFace(a.Root.Faces);
        f->Kind = FaceSubObject;
        f->Child = new SceneObject;
        NewVertex(*f->Child);
        NewFace(f->Child->Faces);
        NewTexture(f->Child->Textures, "A.PCX");
        BuildObjectArrays(*f->Child);
        BuildObjectArrays(a.Root);
    }
    const uint64_t loaded = a.Budget.Charged;
    ASSERT_GT(loaded, 0u);
    OwnedScene b = std::move(a);
    EXPECT_EQ(b.Budget.Charged, loaded);
    EXPECT_EQ(a.Budget.Charged, 0u);
    EXPECT_EQ(a.Root.Faces.Head, nullptr);
    OwnedScene c;
    // Now c holds the loaded tree and its charge, and b the empty scene.
    std::swap(b, c);   // as the watch mode swaps the scene shown for the next
    plat::Budget other;
    {
        // Another budget is current during the free, yet the charge must leave c.Budget and other
        // must stay at zero.
        plat::BudgetScope elsewhere(other);
        FreeOwnedScene(c);
    }
    EXPECT_EQ(c.Budget.Charged, 0u);
    EXPECT_EQ(b.Budget.Charged, 0u);
    EXPECT_EQ(other.Charged, 0u);
    EXPECT_EQ(plat::ChargedMemory(), program);
}

}  // namespace
