// model.h — the scene model: a tree of SceneObjects, each owning its
// vertices, faces and textures.
//
// The loader builds the tree once; the renderer reads it every frame and
// keeps its working data inside it (WorkArray, DepthKey, the order of
// FaceOrder, particle states, the Model of particle vertices).  Lists are
// singly linked, appended at the tail, and own their elements.  Nothing is
// removed while the program runs, so pointers into the model stay valid.
// FreeObject releases a whole tree iteratively (any list length, any depth).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace scene {

struct Vec3 {
    int16_t X, Y, Z;
};

// Radius, height, angle (degrees).
struct ParticleState {
    int16_t Radius, Height, Angle;
};

struct SceneObject;

struct Texture {
    Texture* Next;
    std::string Name;          // exactly as asked for and loaded
    uint8_t Pixels[65536];     // 256 rows of 256 texels; texel (c, r) is r*256 + c
};

struct TextureList {
    Texture* Head = nullptr;
    Texture* Tail = nullptr;
    // Name -> texture, so that a lookup costs the same however many
    // textures the object has.
    std::unordered_map<std::string, Texture*> Index;
};

struct Vertex {
    Vertex* Next = nullptr;
    int32_t Id = -1;
    int32_t Line = 0;              // source line of the defining "point" line, 0 if none
    Vec3* Work = nullptr;          // this vertex's element of WorkArray
    SceneObject* Child = nullptr;  // sub-object hung here (owned by its face)
    Vec3 Model{0, 0, 0};
};

enum FaceKind : int32_t {
    FaceQuad = 0,
    FaceSubObject = 1,
    FacePixelCylinder = 2,
};

struct TexCoord {
    int16_t U, V;
};

// The fields of a pixel cylinder, in a record of its own so that the many
// quads of a large object stay small.
struct CylinderData {
    Vec3 Offset{0, 0, 0};
    Vec3 Orientation{0, 0, 0};
    int32_t FirstId = 0;
    int32_t LastId = 0;
    Vertex* FirstParticle = nullptr;
    Vertex* LastParticle = nullptr;
    std::vector<ParticleState> Particles;
    std::vector<Vec3> Velocities;
    uint8_t Color = 0;
    ParticleState MinState{0, 0, 0};
    ParticleState MaxState{0, 0, 0};
    Vec3 StartVelocity{0, 0, 0};
};

// One record for the three kinds; the fields of the other kinds stay zero.
struct Face {
    Face* Next = nullptr;

    // FaceQuad
    Vertex* Corners[4] = {nullptr, nullptr, nullptr, nullptr};
    TexCoord TexCoords[4] = {};
    Texture* Tex = nullptr;

    // FaceSubObject
    SceneObject* Child = nullptr;  // owning
    Vertex* Anchor = nullptr;
    Vec3 ChildAngles{0, 0, 0};

    int16_t DepthKey = 0;
    FaceKind Kind = FaceQuad;
    int32_t Line = 0;              // source line, 0 if unknown

    // FacePixelCylinder: owning, set by NewCylinder
    CylinderData* Cylinder = nullptr;
};

// Vertices and faces are taken from an arena that their list owns: a few
// large allocations per object instead of one per element, the first for
// one element (small objects stay small), at most 65536 elements each.
constexpr size_t LargestBlockElements = 65536;

struct VertexList {
    Vertex* Head = nullptr;
    Vertex* Tail = nullptr;
    int32_t Count = 0;
    plat::Arena Store{LargestBlockElements * sizeof(Vertex)};
};

struct FaceList {
    Face* Head = nullptr;
    Face* Tail = nullptr;
    int32_t Count = 0;
    plat::Arena Store{LargestBlockElements * sizeof(Face)};
};

// FindVertex's index, made when it is first needed and extended when
// vertices were added since.  When the Ids are about as many as the numbers
// between the smallest and the largest (the usual 1, 2, 3 ...), a table
// with one entry per number (DirectIndex, from DirectBase): neighbouring Ids
// sit side by side, so faces on neighbouring points read neighbouring
// memory.  Otherwise open addressing over (Id, vertex) slots with room for
// all vertices of the object.
struct VertexSlot {
    Vertex* V;
    int32_t Id;
};

// An object owns its arenas, textures and sub-objects: a move hands them
// over and leaves the source empty (a move onto an object frees what it
// held first); nothing copies one, which would free them twice.
struct SceneObject {
    SceneObject() = default;
    SceneObject(SceneObject&& other) noexcept;
    SceneObject& operator=(SceneObject&& other) noexcept;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    VertexList Vertices;
    FaceList Faces;
    TextureList Textures;
    std::vector<Vec3> WorkArray;
    std::vector<Face*> FaceOrder;
    Vec3 Angles{0, 0, 0};

    std::vector<VertexSlot> VertexIndex;
    std::vector<Vertex*> DirectIndex;
    int32_t DirectBase = 0;
    Vertex* IndexedUpTo = nullptr;
    int32_t IndexedCount = 0;
};

void InitVertexList(VertexList& list);   // empties the list; releases nothing
void InitFaceList(FaceList& list);
Vertex* NewVertex(SceneObject& obj);
Face* NewFace(FaceList& list);
// Gives a face of kind FacePixelCylinder its (empty) cylinder record.
CylinderData& NewCylinder(Face& f);
// Appends a texture record (not yet filled) to the list and its index.
Texture* NewTexture(TextureList& list, const std::string& name);
// The first vertex in list order with this Id, or nullptr.  Constant time on
// average: an index per object, extended when vertices were added.
Vertex* FindVertex(SceneObject& obj, int32_t id);
void BuildObjectArrays(SceneObject& obj);
// Drops FindVertex's index (it is made again when needed).
void DropVertexIndex(SceneObject& obj);

// Calls visit(object) for root and every sub-object below it, once each,
// without recursion: root first, then each sub-object's tree, the last
// "subobj" face's first (the order of a stack that takes the children in
// face order).  For walks that only visit; visit must not change the tree.
template <typename Object, typename Visit>
void ForEachObject(Object& root, Visit visit) {
    std::vector<Object*> todo{&root};
    while (!todo.empty()) {
        Object* obj = todo.back();
        todo.pop_back();
        visit(*obj);
        for (auto* f = obj->Faces.Head; f; f = f->Next)
            if (f->Kind == FaceSubObject && f->Child) todo.push_back(f->Child);
    }
}

// Releases everything obj owns, sub-objects included, without recursion,
// and leaves obj empty.
void FreeObject(SceneObject& obj);

// Moves the charges of the tree's arenas that stand on budget from to
// budget to (the budget itself moved with the tree's owner).
void MoveArenaCharges(SceneObject& root, const plat::Budget& from, plat::Budget& to);

struct OwnedScene;
// Frees the tree and gives its charge back to the scene's budget.
void FreeOwnedScene(OwnedScene& scene);

// The owner of a loaded tree and of the budget its load charged (load it
// under a plat::BudgetScope of Budget): FreeObject when it goes, which gives
// the charge back; a move hands tree and charge over and leaves the source
// empty.
struct OwnedScene {
    SceneObject Root;
    plat::Budget Budget;

    OwnedScene() = default;
    OwnedScene(OwnedScene&& other) noexcept
        : Root(std::exchange(other.Root, SceneObject{})),
          Budget(std::exchange(other.Budget, plat::Budget{other.Budget.Limit, 0})) {
        MoveArenaCharges(Root, other.Budget, Budget);
    }
    OwnedScene& operator=(OwnedScene&& other) noexcept {
        if (this != &other) {
            FreeOwnedScene(*this);
            Root = std::exchange(other.Root, SceneObject{});
            Budget = std::exchange(other.Budget, plat::Budget{other.Budget.Limit, 0});
            MoveArenaCharges(Root, other.Budget, Budget);
        }
        return *this;
    }
    OwnedScene(const OwnedScene&) = delete;
    OwnedScene& operator=(const OwnedScene&) = delete;
    ~OwnedScene() { FreeOwnedScene(*this); }
};

}  // namespace scene
