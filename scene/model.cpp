#include "scene/model.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/lists.h"
#include "platform/memory.h"

namespace scene {

namespace {

template <typename T>
T* TakeElement(plat::Arena& store, const char* site) {
    return new (plat::ArenaTake(store, sizeof(T), alignof(T), site)) T;
}

uint32_t SlotOf(int32_t id, uint32_t mask) {
    return uint32_t((uint64_t(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Adds v unless its Id is indexed already: the first vertex of an Id wins.
void IndexVertex(std::vector<VertexSlot>& slots, Vertex* v) {
    const uint32_t mask = uint32_t(slots.size() - 1);
    for (uint32_t i = SlotOf(v->Id, mask);; i = (i + 1) & mask) {
        VertexSlot& s = slots[i];
        if (!s.V) {
            s = VertexSlot{v, v->Id};
            return;
        }
        if (s.Id == v->Id) return;
    }
}

}  // namespace

void InitVertexList(VertexList& list) { list = VertexList{}; }

void InitFaceList(FaceList& list) { list = FaceList{}; }

Vertex* NewVertex(SceneObject& obj) {
    Vertex* v = TakeElement<Vertex>(obj.Vertices.Store, "NewVertex");
    plat::AppendAtTail(obj.Vertices, v);
    ++obj.Vertices.Count;
    return v;
}

Face* NewFace(FaceList& list) {
    Face* f = TakeElement<Face>(list.Store, "NewFace");
    plat::AppendAtTail(list, f);
    ++list.Count;
    return f;
}

CylinderData& NewCylinder(Face& f) {
    plat::ChargeMemory(sizeof(CylinderData), "ReadPixelCylinders");
    f.Cylinder = new CylinderData;
    return *f.Cylinder;
}

Texture* NewTexture(TextureList& list, const std::string& name) {
    plat::ChargeMemory(sizeof(Texture), "NewTexture");
    Texture* t = new Texture;
    t->Next = nullptr;
    t->Name = name.size() > 255 ? name.substr(0, 255) : name;
    plat::AppendAtTail(list, t);
    list.Index.emplace(t->Name, t);
    return t;
}

namespace {

// A direct table holds an Id range of at most twice the vertices.
bool RangeFitsDirect(int64_t lowest, int64_t highest, size_t count) {
    return highest - lowest < int64_t(2 * count) + 16;
}

// Enters v in the direct table unless its Id is there already (the first
// vertex of an Id wins); false when the Id is outside the table.
bool IndexDirect(SceneObject& obj, Vertex* v) {
    const uint64_t k = uint64_t(int64_t(v->Id) - obj.DirectBase);
    if (k >= obj.DirectIndex.size()) return false;
    if (!obj.DirectIndex[size_t(k)]) obj.DirectIndex[size_t(k)] = v;
    return true;
}

// Makes the index anew for every vertex the object has now.
void BuildVertexIndex(SceneObject& obj) {
    const size_t count = size_t(obj.Vertices.Count);
    std::vector<VertexSlot>().swap(obj.VertexIndex);
    std::vector<Vertex*>().swap(obj.DirectIndex);
    int64_t lowest = INT32_MAX, highest = INT32_MIN;
    for (Vertex* v = obj.Vertices.Head; v; v = v->Next) {
        lowest = std::min<int64_t>(lowest, v->Id);
        highest = std::max<int64_t>(highest, v->Id);
    }
    if (count > 0 && RangeFitsDirect(lowest, highest, count)) {
        obj.DirectBase = int32_t(lowest);
        obj.DirectIndex.assign(size_t(highest - lowest + 1), nullptr);
        for (Vertex* v = obj.Vertices.Head; v; v = v->Next) IndexDirect(obj, v);
    } else {
        // At most four fifths full.
        size_t size = 2;
        while (size * 4 < count * 5) size *= 2;
        obj.VertexIndex.assign(size, VertexSlot{nullptr, 0});
        for (Vertex* v = obj.Vertices.Head; v; v = v->Next) IndexVertex(obj.VertexIndex, v);
    }
    obj.IndexedUpTo = obj.Vertices.Tail;
}

// Adds the vertices made since the index was; false when the index has to
// be made anew (a direct table without room for an Id, a full table).
bool ExtendVertexIndex(SceneObject& obj) {
    const size_t count = size_t(obj.Vertices.Count);
    const bool direct = !obj.DirectIndex.empty();
    if (!direct && count * 5 > obj.VertexIndex.size() * 4) return false;
    for (Vertex* v = obj.IndexedUpTo ? obj.IndexedUpTo->Next : obj.Vertices.Head; v; v = v->Next) {
        if (direct) {
            if (!IndexDirect(obj, v)) return false;
        } else {
            IndexVertex(obj.VertexIndex, v);
        }
        obj.IndexedUpTo = v;
    }
    return true;
}

}  // namespace

Vertex* FindVertex(SceneObject& obj, int32_t id) {
    if (obj.IndexedCount != obj.Vertices.Count) {
        if (!ExtendVertexIndex(obj)) BuildVertexIndex(obj);
        obj.IndexedCount = obj.Vertices.Count;
    }
    if (!obj.DirectIndex.empty()) {
        const uint64_t k = uint64_t(int64_t(id) - obj.DirectBase);
        return k < obj.DirectIndex.size() ? obj.DirectIndex[size_t(k)] : nullptr;
    }
    if (obj.VertexIndex.empty()) return nullptr;
    const uint32_t mask = uint32_t(obj.VertexIndex.size() - 1);
    for (uint32_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
        const VertexSlot& s = obj.VertexIndex[i];
        if (!s.V) return nullptr;
        if (s.Id == id) return s.V;
    }
}

void DropVertexIndex(SceneObject& obj) {
    std::vector<VertexSlot>().swap(obj.VertexIndex);
    std::vector<Vertex*>().swap(obj.DirectIndex);
    obj.IndexedUpTo = nullptr;
    obj.IndexedCount = 0;
}

void BuildObjectArrays(SceneObject& obj) {
    plat::ChargeMemory(uint64_t(obj.Vertices.Count) * sizeof(Vec3) + uint64_t(obj.Faces.Count) * sizeof(Face*),
                       "BuildObjectArrays");
    obj.WorkArray.assign(size_t(obj.Vertices.Count), Vec3{0, 0, 0});
    obj.FaceOrder.assign(size_t(obj.Faces.Count), nullptr);
    size_t k = 0;
    for (Vertex* v = obj.Vertices.Head; v; v = v->Next) v->Work = &obj.WorkArray[k++];
    k = 0;
    for (Face* f = obj.Faces.Head; f; f = f->Next) obj.FaceOrder[k++] = f;
    obj.Angles = Vec3{0, 0, 0};
}

namespace {

// Hands from's members to to, leaving from empty; frees nothing.
void TakeMembers(SceneObject& to, SceneObject& from) {
    to.Vertices = std::exchange(from.Vertices, VertexList{});
    to.Faces = std::exchange(from.Faces, FaceList{});
    to.Textures = std::exchange(from.Textures, TextureList{});
    to.WorkArray = std::exchange(from.WorkArray, {});
    to.FaceOrder = std::exchange(from.FaceOrder, {});
    to.Angles = std::exchange(from.Angles, Vec3{0, 0, 0});
    to.VertexIndex = std::exchange(from.VertexIndex, {});
    to.DirectIndex = std::exchange(from.DirectIndex, {});
    to.DirectBase = std::exchange(from.DirectBase, 0);
    to.IndexedUpTo = std::exchange(from.IndexedUpTo, nullptr);
    to.IndexedCount = std::exchange(from.IndexedCount, 0);
}

}  // namespace

SceneObject::SceneObject(SceneObject&& other) noexcept { TakeMembers(*this, other); }

SceneObject& SceneObject::operator=(SceneObject&& other) noexcept {
    if (this != &other) {
        FreeObject(*this);
        TakeMembers(*this, other);
    }
    return *this;
}

void FreeObject(SceneObject& root) {
    // Objects still to release; children are taken from their faces first
    // so that nothing ever recurses.  Vertices and faces go with their arenas;
    // only sub-objects and cylinders are looked up face by face.
    std::vector<SceneObject*> pending{&root};
    while (!pending.empty()) {
        SceneObject* obj = pending.back();
        pending.pop_back();
        uint64_t bytes = uint64_t(obj->WorkArray.size()) * sizeof(Vec3) + uint64_t(obj->FaceOrder.size()) * sizeof(Face*);
        for (Face* f = obj->Faces.Head; f; f = f->Next) {
            if (f->Child) pending.push_back(f->Child);
            if (CylinderData* c = f->Cylinder) {
                bytes += sizeof(CylinderData) + uint64_t(c->Particles.size()) * sizeof(ParticleState) +
                         uint64_t(c->Velocities.size()) * sizeof(Vec3);
                delete c;
            }
        }
        for (Texture* t = obj->Textures.Head; t;) {
            Texture* next = t->Next;
            bytes += sizeof(Texture);
            delete t;
            t = next;
        }
        // The object's load charged its arrays, cylinders and textures where
        // it charged its arenas (nothing of them without faces or vertices).
        const plat::Arena& charged = obj->Faces.Store.ChargedTo ? obj->Faces.Store : obj->Vertices.Store;
        plat::Release(plat::ArenaBudget(charged), bytes);
        plat::FreeArena(obj->Vertices.Store);
        plat::FreeArena(obj->Faces.Store);
        if (obj == &root) {
            SceneObject empty;
            TakeMembers(root, empty);
        } else {
            obj->Vertices = VertexList{};
            obj->Faces = FaceList{};
            obj->Textures = TextureList{};
            delete obj;
        }
    }
}

void MoveArenaCharges(SceneObject& root, const plat::Budget& from, plat::Budget& to) {
    ForEachObject(root, [&](SceneObject& obj) {
        for (plat::Arena* a : {&obj.Vertices.Store, &obj.Faces.Store})
            if (a->ChargedTo == &from) a->ChargedTo = &to;
    });
}

void FreeOwnedScene(OwnedScene& scene) { FreeObject(scene.Root); }

}  // namespace scene
