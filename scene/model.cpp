#include "scene/model.h"

#include "platform/errors.h"
#include "platform/lists.h"

namespace scene {

void InitVertexList(VertexList& list) { list = VertexList{}; }

void InitFaceList(FaceList& list) { list = FaceList{}; }

Vertex* NewVertex(SceneObject& obj) {
    plat::ChargeMemory(sizeof(Vertex), "NewVertex");
    Vertex* v = new Vertex;
    plat::AppendAtTail(obj.Vertices, v);
    ++obj.Vertices.Count;
    return v;
}

Face* NewFace(FaceList& list) {
    plat::ChargeMemory(sizeof(Face), "NewFace");
    Face* f = new Face;
    plat::AppendAtTail(list, f);
    ++list.Count;
    return f;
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

Vertex* FindVertex(SceneObject& obj, int32_t id) {
    if (obj.IndexedCount != obj.Vertices.Count) {
        Vertex* v = obj.IndexedUpTo ? obj.IndexedUpTo->Next : obj.Vertices.Head;
        for (; v; v = v->Next) {
            obj.VertexIndex.emplace(v->Id, v);
            obj.IndexedUpTo = v;
            ++obj.IndexedCount;
        }
    }
    auto it = obj.VertexIndex.find(id);
    return it == obj.VertexIndex.end() ? nullptr : it->second;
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

void FreeObject(SceneObject& root) {
    // Objects still to release; children are moved out of their faces first
    // so that no destructor ever recurses.
    std::vector<SceneObject*> pending{&root};
    while (!pending.empty()) {
        SceneObject* obj = pending.back();
        pending.pop_back();
        uint64_t bytes = uint64_t(obj->WorkArray.size()) * sizeof(Vec3) + uint64_t(obj->FaceOrder.size()) * sizeof(Face*);
        for (Vertex* v = obj->Vertices.Head; v;) {
            Vertex* next = v->Next;
            bytes += sizeof(Vertex);
            delete v;
            v = next;
        }
        for (Face* f = obj->Faces.Head; f;) {
            Face* next = f->Next;
            if (f->Child) pending.push_back(f->Child);
            bytes += sizeof(Face) + uint64_t(f->Particles.size()) * sizeof(ParticleState) +
                     uint64_t(f->Velocities.size()) * sizeof(Vec3);
            delete f;
            f = next;
        }
        for (Texture* t = obj->Textures.Head; t;) {
            Texture* next = t->Next;
            bytes += sizeof(Texture);
            delete t;
            t = next;
        }
        plat::ReleaseMemory(bytes);
        if (obj == &root) {
            root = SceneObject{};
        } else {
            obj->Vertices = VertexList{};
            obj->Faces = FaceList{};
            obj->Textures = TextureList{};
            delete obj;
        }
    }
}

}  // namespace scene
