/*
 * Writes small scene files into temporary directories, loads them with LoadObject and compares the
 * resulting vertex, face and texture lists with hand-worked values. A test fills a TempDir, enters
 * it with InDirectory because the scene names its files relative to the current directory, and
 * loads into an OwnedScene. Failing loads go through two helpers that turn the thrown error into a
 * code or a message. Another pair of helpers writes a loaded tree as text and rebuilds the same
 * tree pass by pass, which pins the order of the passes. That order shows in the results, since it
 * decides the positions in the lists and which particle gets which random draw.
 */
#include "scene/loader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "scene/cylinder.h"
#include "tests/support/scene_files.h"
#include "tests/support/temp_dir.h"

using namespace scene;
using testsupport::InDirectory;
using testsupport::PictureFile;
using testsupport::TempDir;

namespace {

// Copies the list's links in order, so that a test can index vertices by position. The pointers
// are the object's own, which lets tests check identity (a corner is this vertex) and not just
// equal Ids, as Ids may repeat.
std::vector<Vertex*> VertexList(const SceneObject& o) {
    std::vector<Vertex*> v;
    for (Vertex* p = o.Vertices.Head; p; p = p->Next) v.push_back(p);
    return v;
}
// Quads, sub-objects and cylinders share this one list, ordered by the loader's passes and not by
// the file alone: quads first, then sub-objects, then cylinders. The indexes used in the tests
// below depend on that.
std::vector<Face*> FaceList(const SceneObject& o) {
    std::vector<Face*> v;
    for (Face* p = o.Faces.Head; p; p = p->Next) v.push_back(p);
    return v;
}

// Gives the code of the plat::RuntimeError that loading SCENE.SHP in dir raises, or 0 when the
// load completes. The scene is local, so a partly built tree is released on either way out.
int RuntimeErrorOf(const std::string& dir) {
    InDirectory in(dir);
    scene::OwnedScene g;
    try {
        LoadObject(g.Root, "SCENE.SHP");
    } catch (const plat::RuntimeError& e) {
        return e.Code;
    }
    return 0;
}

// Gives the message of the plat::FatalError, checking on the way that it carries exit code 1 and
// is meant for standard output. A load that succeeds yields "(loaded)", so one comparison covers
// both outcomes.
std::string FatalMessageOf(const std::string& dir) {
    InDirectory in(dir);
    scene::OwnedScene g;
    try {
        LoadObject(g.Root, "SCENE.SHP");
    } catch (const plat::FatalError& e) {
        EXPECT_EQ(e.Code, 1);
        EXPECT_TRUE(e.ToStdout);
        return e.Message;
    }
    return "(loaded)";
}

// Point lines are read leniently: missing brackets or commas don't matter, numbers left over are
// ignored, and a field that is absent or not a number becomes 0. No line here is rejected, so the
// list has one vertex for each of the eight lines.
TEST(SceneLoader, PointFieldVariants) {
    TempDir dir;
    dir.Write("SCENE.SHP",
              "#object\n"
              "point 1 (1, 2, 3)\n"
              "point 2 1 2 3)\n"
              "point 3 (1 2 3)\n"
              "point 4 (1, 2)\n"
              "point 5 (70000, 0, 0)\n"
              "point 1.5 (1, 2, 3)\n"
              "point 7 (-1,65535,+9) 10\n"
              "point x (4, 4, 4)\n"
              "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    struct Want {
        int32_t Id;
        int16_t X, Y, Z;
    };
    // Coordinates keep their low 16 bits: 70000 - 65536 = 4464, and 65535 becomes -1. In "1.5 (1,
    // 2, 3)" the dot ends the Id, so the Id is 1 and the coordinates are the next three numbers,
    // 5, 1 and 2; the 3 is left over.
    const Want want[] = {{1, 1, 2, 3}, {2, 1, 2, 3}, {3, 1, 2, 3}, {4, 1, 2, 0},
                         {5, 4464, 0, 0}, {1, 5, 1, 2}, {7, -1, -1, 9}, {0, 4, 4, 4}};
    std::vector<Vertex*> v = VertexList(g.Root);
    ASSERT_EQ(v.size(), std::size(want));
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i]->Id, want[i].Id);
        EXPECT_EQ(v[i]->Model.X, want[i].X);
        EXPECT_EQ(v[i]->Model.Y, want[i].Y);
        EXPECT_EQ(v[i]->Model.Z, want[i].Z);
        // Lines are numbered from 1 and #object takes the first, so vertex i stands on line i + 2.
        EXPECT_EQ(v[i]->Line, int32_t(i) + 2);
        // Work points into the object's WorkArray at the vertex's own list position, so the array
        // has to be built after the last vertex is added.
        EXPECT_EQ(v[i]->Work, &g.Root.WorkArray[i]);
    }
    EXPECT_EQ(FindVertex(g.Root, 1), v[0]);  // the first of the repeated Id
}

// Lines outside the first #object block, lines in a block nested in it and a whole second block
// are skipped. Keywords must be in lower case, so "Point 2" and "FACE 1" are passed over too,
// while leading blanks do no harm.
TEST(SceneLoader, OnlyTheFirstBlocksOwnLinesCount) {
    TempDir dir;
    dir.Write("SCENE.SHP",
              "point 50 (0,0,0)\n"
              "#object\n"
              "  point 1 (1,1,1)\n"
              "  Point 2 (0,0,0)\n"
              "  FACE 1 (0,0) 1 (0,0) 1 (0,0) 1 (0,0) X\n"
              "  #object\n"
              "    point 3 (0,0,0)\n"
              "  #end\n"
              "  face 1 (0,0) 4 (9,8,7) 1 (0,0) 5 (0,0) MISSING\n"
              "  point 4 (2,2,2)\n"
              "#end\n"
              "point 60 (0,0,0)\n"
              "#object\n"
              "  point 70 (0,0,0)\n"
              "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    std::vector<Vertex*> v = VertexList(g.Root);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->Id, 1);
    EXPECT_EQ(v[1]->Id, 4);
    std::vector<Face*> f = FaceList(g.Root);
    ASSERT_EQ(f.size(), 1u);
    // The number counts from the top of the file, including the skipped lines and the nested
    // block.
    EXPECT_EQ(f[0]->Line, 9);
    // The face comes before point 4 in the file and still finds it; the
    // missing vertex 5 and the missing picture stay none.
    EXPECT_EQ(f[0]->Corners[0], v[0]);
    EXPECT_EQ(f[0]->Corners[1], v[1]);
    EXPECT_EQ(f[0]->Corners[2], v[0]);
    EXPECT_EQ(f[0]->Corners[3], nullptr);
    // The texture coordinate was written (9,8,7): the first two numbers are taken and the 7 is
    // dropped without being mistaken for the next corner's Id.
    EXPECT_EQ(f[0]->TexCoords[1].U, 9);
    EXPECT_EQ(f[0]->TexCoords[1].V, 8);
    EXPECT_EQ(f[0]->Tex, nullptr);
    // A picture that can't be found is no error, and it leaves no entry in the texture list
    // either.
    EXPECT_EQ(g.Root.Textures.Head, nullptr);
    ASSERT_EQ(g.Root.FaceOrder.size(), 1u);
    EXPECT_EQ(g.Root.FaceOrder[0], f[0]);
}

// The last text has its block opener in capitals, which does not open a block. In all three cases
// LoadObject returns normally with an empty object.
TEST(SceneLoader, FilesWithoutAnObjectBlockAreEmpty) {
    for (const char* text : {"", "point 1 (0,0,0)\nface 1 (0,0) 1 (0,0) 1 (0,0) 1 (0,0) T\n", "#end\n#OBJECT\n"}) {
        TempDir dir;
        dir.Write("SCENE.SHP", text);
        InDirectory in(dir.Path);
        scene::OwnedScene g;
        LoadObject(g.Root, "SCENE.SHP");
        EXPECT_EQ(g.Root.Vertices.Count, 0);
        EXPECT_EQ(g.Root.Faces.Count, 0);
        EXPECT_TRUE(g.Root.WorkArray.empty());
    }
}

// Pictures exist both as WALL and as WALL.PCX, so the name stored shows where reading stopped: an
// unquoted name ends at the dot, a quoted one keeps its extension, and "//" cuts the rest off even
// inside quotes.
TEST(SceneLoader, TextureNames) {
    TempDir dir;
    for (const char* name : {"WALL", "WALL.PCX", "TEX", "LONG", "LONGNAME"}) dir.Write(name, PictureFile(4, 4, 7));
    const std::string corners = "1 (0,0) 1 (255,0) 1 (255,255) 1 (0,255) ";
    // With "face " in front, the name starts after 5 + 124 = 129 characters. Only its first four
    // characters, up to the 133rd of the line, are read, which gives LONG; the line with five more
    // blanks pushes the name past that limit and gets no texture.
    std::string padded = corners + std::string(124 - corners.size(), ' ');
    // The zero byte is appended as a character because a literal holding it would be cut there
    // when made into a string. That face must end up without a texture: if the zero byte ended the
    // name, the existing picture WALL would be found.
    dir.Write("SCENE.SHP", "#object\n"
                           "point 1 (0,0,0)\n"
                           "face " + corners + "WALL.PCX\n"
                           "face " + corners + "\"WALL.PCX\"\n"
                           "face " + corners + "\"TEX//X.PCX\"\n"
                           "face " + padded + "LONGNAME\n"
                           "face " + padded + "     LONGNAME\n"
                           "face " + corners + "\n"
                           "face " + corners + "WALL\n" +
                           "face " + corners + std::string("\"WALL") + '\0' + ".PCX\"\n" +
                           // names seen before, after others
                           "face " + corners + "\"TEX//X.PCX\"\n"
                           "face " + corners + "\n"
                           "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    std::vector<Face*> f = FaceList(g.Root);
    ASSERT_EQ(f.size(), 10u);
    const char* want[] = {"WALL", "WALL.PCX", "TEX", "LONG", nullptr, nullptr, "WALL", nullptr, "TEX", nullptr};
    for (size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        if (!want[i]) {
            EXPECT_EQ(f[i]->Tex, nullptr);
        } else {
            ASSERT_NE(f[i]->Tex, nullptr);
            EXPECT_EQ(f[i]->Tex->Name, want[i]);
        }
    }
    EXPECT_EQ(f[0]->Tex, f[6]->Tex);  // one texture per name and object
    EXPECT_EQ(f[2]->Tex, f[8]->Tex);
    int textures = 0;
    for (Texture* t = g.Root.Textures.Head; t; t = t->Next) ++textures;
    // One entry each for WALL, WALL.PCX, TEX and LONG; repeated names reuse their entry and failed
    // ones add none.
    EXPECT_EQ(textures, 4);
}

// The first subobj line stands before the points and the quad, yet its anchor is found and the
// quad comes first in the face list, because points, faces and sub-objects are read in separate
// passes over the block.
TEST(SceneLoader, SubObjectsLoadDepthFirstWithTheirAngles) {
    TempDir dir;
    dir.Write("T", PictureFile(2, 2, 3));
    dir.Write("SCENE.SHP", "#object\n"
                           "subobj 2 (0, 90, 0) \"PARTS\\ARM.SHP\"\n"
                           "point 1 (0,0,0)\n"
                           "point 2 (5,0,0)\n"
                           "face 1 (0,0) 2 (0,0) 1 (0,0) 2 (0,0) T\n"
                           "subobj 2 (1, 2, 3) HAND\n"
                           "subobj 9 (4, 5, 6) HAND\n"
                           "#end\n");
    dir.Write("PARTS/ARM.SHP", "#object\n"
                               "point 1 (0,0,0)\n"
                               "face 1 (0,0) 1 (0,0) 1 (0,0) 1 (0,0) T\n"
                               "subobj 1 (0, 0, 45) HAND\n"
                               "#end\n");
    // HAND lies in the top directory although PARTS/ARM.SHP names it too: file names are taken
    // from the current directory, not from the directory of the file that mentions them.
    dir.Write("HAND", "#object\npoint 1 (0,0,0)\npoint 2 (0,0,0)\n#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    SceneObject& root = g.Root;
    EXPECT_EQ(root.Vertices.Count, 2);
    EXPECT_EQ(root.Faces.Count, 4);
    EXPECT_EQ(root.Angles.X, 0);
    EXPECT_EQ(root.Angles.Y, 0);
    std::vector<Face*> f = FaceList(root);
    EXPECT_EQ(f[0]->Kind, FaceQuad);
    ASSERT_EQ(f[1]->Kind, FaceSubObject);
    ASSERT_EQ(f[2]->Kind, FaceSubObject);
    ASSERT_EQ(f[3]->Kind, FaceSubObject);

    SceneObject* arm = f[1]->Child;
    EXPECT_EQ(arm->Angles.Y, 90);
    EXPECT_EQ(arm->Vertices.Count, 1);
    EXPECT_EQ(arm->Faces.Count, 2);
    // Each object has its own texture list.
    ASSERT_NE(arm->Textures.Head, nullptr);
    EXPECT_NE(arm->Textures.Head, root.Textures.Head);
    EXPECT_EQ(FaceList(*arm)[0]->Tex, arm->Textures.Head);
    SceneObject* hand = FaceList(*arm)[1]->Child;
    EXPECT_EQ(hand->Angles.Z, 45);
    EXPECT_EQ(hand->Vertices.Count, 2);
    EXPECT_EQ(arm->Vertices.Head->Child, hand);

    // Two sub-objects on vertex 2: the vertex keeps the later one.  The one
    // on the missing vertex 9 has no anchor but is loaded all the same.
    Vertex* v2 = VertexList(root)[1];
    EXPECT_EQ(f[1]->Anchor, v2);
    EXPECT_EQ(v2->Child, f[2]->Child);
    EXPECT_EQ(f[2]->Child->Angles.X, 1);
    EXPECT_EQ(f[3]->Anchor, nullptr);
    EXPECT_EQ(f[3]->Child->Angles.Z, 6);
    EXPECT_EQ(f[3]->Child->Vertices.Count, 2);
}

// Everything the loader makes of an object and its sub-objects, as text.
std::string Describe(const SceneObject& o) {
    // Pointers are written as Ids, with "-" for none, so that two trees built separately can be
    // compared as text. Only what is written here takes part in the comparison, so a field newly
    // filled by the loader has to be added to be covered.
    std::ostringstream out;
    auto id = [](const Vertex* v) { return v ? std::to_string(v->Id) : std::string("-"); };
    out << "angles " << o.Angles.X << " " << o.Angles.Y << " " << o.Angles.Z << "\n";
    for (const Vertex* v : VertexList(o))
        out << "vertex " << v->Id << " (" << v->Model.X << " " << v->Model.Y << " " << v->Model.Z << ") line "
            << v->Line << " child " << (v->Child != nullptr) << "\n";
    for (const Face* f : FaceList(o)) {
        out << "face " << f->Kind << " line " << f->Line << ":";
        for (int k = 0; k < 4; ++k) out << " " << id(f->Corners[k]) << " " << f->TexCoords[k].U << "," << f->TexCoords[k].V;
        out << " tex " << (f->Tex ? f->Tex->Name : "-") << " anchor " << id(f->Anchor) << " angles "
            << f->ChildAngles.X << " " << f->ChildAngles.Y << " " << f->ChildAngles.Z << "\n";
        if (const CylinderData* c = f->Cylinder) {
            out << "  cylinder " << c->FirstId << ".." << c->LastId << " " << id(c->FirstParticle) << " "
                << id(c->LastParticle) << " colour " << int(c->Color) << " max " << c->MaxState.Angle << ":";
            for (const ParticleState& p : c->Particles) out << " " << p.Radius << "/" << p.Height << "/" << p.Angle;
            out << "\n";
        }
        // The child's text is nested in braces right after its face, so a child hung on the wrong
        // face changes the result.
        if (f->Child) out << "{\n" << Describe(*f->Child) << "}\n";
    }
    out << "work " << o.WorkArray.size() << " order " << o.FaceOrder.size() << "\n";
    return out.str();
}

// The object built from a document with the passes, one after the other,
// the sub-objects' files loaded (with LoadObject) between the sub-object
// pass and the cylinders, as LoadObject orders them.
void LoadWithThePasses(SceneObject& obj, const std::string& name) {
    textdoc::OwnedDocument doc;
    LoadSceneDocument(doc.Doc, name);
    textdoc::LineCursor cursor;
    const textdoc::DocLine* block = textdoc::FindFirstLine(cursor, doc.Doc, "#object", false);
    // ASSERT_NE can only be used in a function returning void, and on failure it leaves this
    // function alone: the caller goes on with an empty object.
    ASSERT_NE(block, nullptr);
    // Points come first because faces and sub-objects look up their vertices by Id while they are
    // read, and a face may stand above its points in the file.
    ReadPoints(*block, obj);
    ReadFaces(*block, obj);
    std::vector<PendingChild> pending;
    ReadSubObjects(*block, obj, pending);
    for (const PendingChild& p : pending) {
        EXPECT_EQ(p.F->Child->Vertices.Count, 0);   // made empty, loaded here
        LoadObject(*p.F->Child, p.File);
        // Assigned in file order, so when two sub-objects share a vertex the later one stays as
        // its Child. An unanchored one is still reachable through its face.
        if (p.F->Anchor) p.F->Anchor->Child = p.F->Child;
        p.F->Child->Angles = p.F->ChildAngles;
    }
    // Cylinders come after the children are loaded, since both take numbers from the same random
    // sequence and the children's particles draw first.
    ReadPixelCylinders(*block, obj);
    // Has to be last: the cylinder pass still adds vertices and faces, and the arrays are sized to
    // the finished lists.
    BuildObjectArrays(obj);
}

TEST(SceneLoader, ThePassesOverADocumentBuildWhatLoadObjectBuilds) {
    TempDir dir;
    dir.Write("TEX.PCX", PictureFile(4, 4, 9));
    dir.Write("SCENE.SHP",
              "point 5 (1, 1, 1)\n"                                              // outside the block
              "#object\n"
              "face 1 (0,0) 2 (255,0) 3 (255,255) 4 (0,255) \"TEX.PCX\"\n"      // before its points
              "point 1 (-10, 0, 0)\n"
              "point 2 (10, 0, 0)\n"
              "subobj 2 (0, 90, 0) \"CHILD.SHP\"\n"
              "pixelcyl r4h0l0 (0, 5, 0) (0, 0, 0) 100 103 0 14 (20, 10, 0) (5, 0, 0) (0, 1, 2) (0,0,0)\n"
              "point 3 (10, 20, 0)\n"
              "  #object\n"
              "  point 9 (9, 9, 9)\n"                                           // nested: not read
              "  #end\n"
              "Point 6 (0, 0, 0)\n"
              "point 4 (-10, 20, 0)\n"
              "face 4 (0,0) 3 (9,0) 2 (9,9) 7 (0,9) MISSING\n"
              "subobj 7 (1, 2, 3) \"CHILD.SHP\"\n"
              "#end\n");
    dir.Write("CHILD.SHP",
              "#object\n"
              "point 1 (0, 0, 0)\n"
              "pixelcyl r0h0l0 (0,0,0) (0,0,0) 1 3 0 9 (4, 4, 90) (1, 1, 0) (0,0,1) (0,0,0)\n"
              "face 1 (0,0) 1 (1,0) 1 (1,1) 1 (0,1) \"TEX.PCX\"\n"
              "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene loaded, passes;
    // Reset before each of the two loads, as otherwise the second would carry on in the random
    // sequence and its particles would differ.
    plat::ResetRandom();
    LoadObject(loaded.Root, "SCENE.SHP");
    plat::ResetRandom();
    LoadWithThePasses(passes.Root, "SCENE.SHP");
    EXPECT_EQ(Describe(passes.Root), Describe(loaded.Root));
    // The passes made what the file says: four points, then the particles.
    EXPECT_EQ(passes.Root.Vertices.Count, 8);
    // Two quads, two sub-objects and one cylinder. "Point 6" and the nested point 9 add nothing to
    // the eight vertices above.
    EXPECT_EQ(passes.Root.Faces.Count, 5);
    EXPECT_EQ(FaceList(passes.Root)[0]->Corners[0], VertexList(passes.Root)[0]);
}

// Both cylinder lines stand above the subobj line, but the child's cylinder gets the first draw,
// and the object's own two follow in file order. Changing the order of the passes or the number of
// draws per particle changes these values.
TEST(SceneLoader, RandomDrawsFollowTheLoadOrder) {
    // PCG32 from its fixed start: particle draws (radius of 0..99, height of
    // 0..9, angle) come out as (8, 0, 285), (97, 1, 231), (39, 0, 258).
    TempDir dir;
    const std::string cyl = "pixelcyl 0 (0,0,0) (0,0,0) 1 1 0 15 (99,9,0) (0,0,0) (0,0,0) (0,0,0)\n";
    dir.Write("SCENE.SHP", "#object\npoint 1 (0,0,0)\n" + cyl + cyl + "subobj 1 (0,0,0) CHILD\n#end\n");
    dir.Write("CHILD", "#object\n" + cyl + "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    plat::ResetRandom();
    LoadObject(g.Root, "SCENE.SHP");
    std::vector<Face*> f = FaceList(g.Root);
    ASSERT_EQ(f.size(), 3u);
    const ParticleState child = FaceList(*f[0]->Child)[0]->Cylinder->Particles.at(0);
    const ParticleState first = f[1]->Cylinder->Particles.at(0), second = f[2]->Cylinder->Particles.at(0);
    EXPECT_EQ((std::vector<int>{child.Radius, child.Height, child.Angle}), (std::vector<int>{8, 0, 285}));
    EXPECT_EQ((std::vector<int>{first.Radius, first.Height, first.Angle}), (std::vector<int>{97, 1, 231}));
    EXPECT_EQ((std::vector<int>{second.Radius, second.Height, second.Angle}), (std::vector<int>{39, 0, 258}));
}

// A cylinder adds one vertex for each Id from first to last, here 2 + 10 = 12 and 8 + 10 = 18,
// even where a point already has that Id. The range 3..2 is empty: it adds a face but no vertices.
TEST(SceneLoader, CountsWithCylinders) {
    TempDir dir;
    std::string points;
    for (int i = 1; i <= 8; ++i) points += "point " + std::to_string(i) + " (0,0,0)\n";
    dir.Write("SCENE.SHP", "#object\n"
                           "point 1 (0,0,0)\npoint 2 (0,0,0)\n"
                           "pixelcyl r8h4l12 (0,0,0) (0,0,0) 1 10 0 15 (50,20,0) (10,-20,0) (0,0,0) (0,0,0)\n"
                           "#end\n");
    dir.Write("B.SHP", "#object\n" + points +
                           "pixelcyl r8 (0,0,0) (0,0,0) 100 109 0 15 (50,20,0) (10,-20,0) (0,0,0) (0,0,0)\n"
                           "pixelcyl r8 (0,0,0) (0,0,0) 3 2 0 15 (50,20,0) (10,-20,0) (0,0,0) (0,0,0)\n"
                           "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    EXPECT_EQ(g.Root.Vertices.Count, 12);
    EXPECT_EQ(g.Root.Faces.Count, 1);
    EXPECT_EQ(g.Root.WorkArray.size(), 12u);

    // Loading again into the same object starts from nothing, index included.
    LoadObject(g.Root, "B.SHP");
    EXPECT_EQ(g.Root.Vertices.Count, 18);
    EXPECT_EQ(g.Root.Faces.Count, 2);
    EXPECT_EQ(VertexList(g.Root)[8]->Id, 100);
    EXPECT_EQ(FindVertex(g.Root, 1), g.Root.Vertices.Head);
    EXPECT_EQ(FindVertex(g.Root, 109), g.Root.Vertices.Tail);
    // Id 10 belonged to a particle of the first scene, so an index kept over from that load would
    // still find it.
    EXPECT_EQ(FindVertex(g.Root, 10), nullptr);
    // The empty range has no first particle, although a point with Id 3 exists.
    EXPECT_EQ(FaceList(g.Root)[1]->Cylinder->FirstParticle, nullptr);
}

TEST(SceneLoader, CylinderLineLayout) {
    // Mode, offset, orientation, first and last Id, an unused integer,
    // colour, upper bounds, lower bounds, velocity, an unused triple.
    TempDir dir;
    dir.Write("SCENE.SHP", "#object\n"
                           "point 5 (0,0,0)\n"
                           "pixelcyl r2 (1,2,3) (10,20,30) 5 6 77 300 (40,8,0) (20,-8,7) (3,-4,5) (9,9,9)\n"
                           "#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    std::vector<Face*> f = FaceList(g.Root);
    ASSERT_EQ(f.size(), 1u);
    const Face& c = *f[0];
    ASSERT_EQ(c.Kind, FacePixelCylinder);
    EXPECT_EQ((std::vector<int>{c.Cylinder->Offset.X, c.Cylinder->Offset.Y, c.Cylinder->Offset.Z}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{c.Cylinder->Orientation.X, c.Cylinder->Orientation.Y, c.Cylinder->Orientation.Z}), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(c.Cylinder->FirstId, 5);
    EXPECT_EQ(c.Cylinder->LastId, 6);
    EXPECT_EQ(c.Cylinder->Color, 44);  // 300 mod 256
    // The upper angle was written as 0 and comes out as 359, while the lower angle is kept as
    // written.
    EXPECT_EQ((std::vector<int>{c.Cylinder->MaxState.Radius, c.Cylinder->MaxState.Height, c.Cylinder->MaxState.Angle}), (std::vector<int>{40, 8, 359}));
    EXPECT_EQ((std::vector<int>{c.Cylinder->MinState.Radius, c.Cylinder->MinState.Height, c.Cylinder->MinState.Angle}), (std::vector<int>{20, -8, 7}));
    EXPECT_EQ((std::vector<int>{c.Cylinder->StartVelocity.X, c.Cylinder->StartVelocity.Y, c.Cylinder->StartVelocity.Z}), (std::vector<int>{3, -4, 5}));
    // Radius span 21 placed evenly in two: 20 + 21 * 1 / 3 and 20 + 21 * 2 / 3.
    ASSERT_EQ(c.Cylinder->Particles.size(), 2u);
    // The span counts both bounds, 40 - 20 + 1 = 21, and dividing by one more than the number of
    // particles keeps the two away from the lower bound.
    EXPECT_EQ(c.Cylinder->Particles[0].Radius, 27);
    EXPECT_EQ(c.Cylinder->Particles[1].Radius, 34);
    for (const Vec3& v : c.Cylinder->Velocities) EXPECT_EQ((std::vector<int>{v.X, v.Y, v.Z}), (std::vector<int>{3, -4, 5}));
    std::vector<Vertex*> v = VertexList(g.Root);
    ASSERT_EQ(v.size(), 3u);
    // Point 5 has the same Id as the first particle and comes earlier in the list, so the range
    // must be tied to the vertices the cylinder made and not to a lookup by Id.
    EXPECT_EQ(c.Cylinder->FirstParticle, v[1]);
    EXPECT_EQ(c.Cylinder->LastParticle, v[2]);
}

// Covers a missing top file, a missing child file and a subobj line with no name at all. Unlike a
// missing picture, none of these is passed over.
TEST(SceneLoader, MissingFilesAreRuntimeError2) {
    TempDir none, missingChild, noName;
    missingChild.Write("SCENE.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"NOPE.SHP\"\n#end\n");
    noName.Write("SCENE.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0)\n#end\n");
    EXPECT_EQ(RuntimeErrorOf(none.Path), 2);
    EXPECT_EQ(RuntimeErrorOf(missingChild.Path), 2);
    EXPECT_EQ(RuntimeErrorOf(noName.Path), 2);
}

// A file is compared with those on the path from the top file down to it. The comparison ignores
// letter case, so a.shp closes the loop with A.SHP, but the message shows each name as it was
// spelled. The sub-objects here have no vertex 1 to hang on and are followed all the same.
TEST(SceneLoader, CyclesStopWithTheChainAsWritten) {
    TempDir three, self, spelled, shared;
    three.Write("SCENE.SHP", "#object\nsubobj 1 (0,0,0) \"A.SHP\"\n#end\n");
    three.Write("A.SHP", "#object\nsubobj 1 (0,0,0) \"B.SHP\"\n#end\n");
    three.Write("B.SHP", "#object\nsubobj 1 (0,0,0) \"a.shp\"\n#end\n");
    EXPECT_EQ(FatalMessageOf(three.Path), "SCENE.SHP -> A.SHP -> B.SHP -> a.shp");

    self.Write("SCENE.SHP", "#object\nsubobj 1 (0,0,0) \"SCENE.SHP\"\n#end\n");
    EXPECT_EQ(FatalMessageOf(self.Path), "SCENE.SHP -> SCENE.SHP");

    // The two spellings differ as text and meet only once "SUB\.." is resolved.
    spelled.Write("SCENE.SHP", "#object\nsubobj 1 (0,0,0) \"SUB\\A.SHP\"\n#end\n");
    spelled.Write("SUB/A.SHP", "#object\nsubobj 1 (0,0,0) \"SUB\\..\\SUB\\A.SHP\"\n#end\n");
    EXPECT_EQ(FatalMessageOf(spelled.Path), "SCENE.SHP -> SUB\\A.SHP -> SUB\\..\\SUB\\A.SHP");

    // The same file twice side by side, or at two depths, is no cycle.
    shared.Write("SCENE.SHP", "#object\nsubobj 1 (0,0,0) A\nsubobj 1 (0,0,0) A\nsubobj 1 (0,0,0) B\n#end\n");
    shared.Write("B", "#object\nsubobj 1 (0,0,0) A\n#end\n");
    shared.Write("A", "#object\npoint 1 (0,0,0)\n#end\n");
    EXPECT_EQ(FatalMessageOf(shared.Path), "(loaded)");
}

// SCENE.SHP names F1, each file names the next, and F5000 has no sub-object, so the walk below
// takes exactly 5000 steps. It follows the first face of each object, which is its only one, and
// checks that vertex and face agree on the child.
TEST(SceneLoader, DeepChainsLoadWithoutRecursion) {
    constexpr int Depth = 5000;
    TempDir dir;
    dir.Write("SCENE.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,7) \"F1\"\n#end\n");
    for (int i = 1; i < Depth; ++i)
        dir.Write("F" + std::to_string(i),
                  "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,7) \"F" + std::to_string(i + 1) + "\"\n#end\n");
    dir.Write("F" + std::to_string(Depth), "#object\npoint 1 (0,0,0)\n#end\n");
    InDirectory in(dir.Path);
    scene::OwnedScene g;
    LoadObject(g.Root, "SCENE.SHP");
    int depth = 0;
    for (SceneObject* o = &g.Root; o->Faces.Head; o = o->Faces.Head->Child) {
        ASSERT_EQ(o->Vertices.Head->Child, o->Faces.Head->Child);
        ++depth;
    }
    EXPECT_EQ(depth, Depth);
}

TEST(SceneLoader, MemoryBeyondTheBudgetIsRuntimeError203) {
    TempDir huge, textures;
    // The range asks for two billion particles, which must end in the error code and not in an
    // attempt to build them all.
    huge.Write("SCENE.SHP", "#object\npixelcyl 0 (0,0,0) (0,0,0) 1 2000000000 0 15 (9,9,9) (0,0,0) (0,0,0) (0,0,0)\n#end\n");
    EXPECT_EQ(RuntimeErrorOf(huge.Path), 203);

    // Faces that each name the one picture in another spelling: every
    // spelling is a texture of its own, and the budget runs out.
    textures.Write("TEXTURES.PCX", PictureFile(2, 2, 1));
    std::string text = "#object\npoint 1 (0,0,0)\n";
    const std::string base = "TEXTURES";
    for (int mask = 0; mask < 256; ++mask) {
        std::string name = base;
        // Each bit of mask puts one letter in lower case: mask 3 gives "teXTURES". The eight
        // letters yield 256 different names.
        for (int b = 0; b < 8; ++b)
            if (mask & (1 << b)) name[size_t(b)] = char(name[size_t(b)] - 'A' + 'a');
        text += "face 1 (0,0) 1 (0,0) 1 (0,0) 1 (0,0) \"" + name + ".PCX\"\n";
    }
    textures.Write("SCENE.SHP", text + "#end\n");
    // Spread over 256 names, 8388608 leaves 32768 for each, so the error depends on a texture
    // being charged more than that on average, however small its picture is. The scope starts
    // here, after the particle case above has run without it.
    plat::Budget tight{uint64_t(8) << 20, 0};
    plat::BudgetScope charged(tight);
    EXPECT_EQ(RuntimeErrorOf(textures.Path), 203);
}

}  // namespace
