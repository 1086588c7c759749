#include "scene/loader.h"

#include <unordered_set>

#include "platform/errors.h"
#include "platform/files.h"
#include "scene/cylinder.h"
#include "scene/fields.h"
#include "scene/texture.h"

namespace scene {

void RegisterSceneKeywords(textdoc::KeywordTable& table) {
    textdoc::InitKeywordTable(table);
    for (const char* rule : {"#object/#end", "point", "face", "subobj", "pixelcyl"}) textdoc::AddKeyword(table, rule);
}

namespace {

template <typename Body>
void ForEachLine(const textdoc::DocLine& block, const char* keyword, Body body) {
    textdoc::LineCursor cursor;
    for (textdoc::DocLine* line = textdoc::FindFirstLine(cursor, block.Children, keyword, false); line;
         line = textdoc::FindNextLine(cursor)) {
        plat::LineScope at(line->Number);  // a failure names this line
        body(*line);
    }
}

// One file being loaded: its object, its document (kept until the object's
// cylinders are read, after its sub-objects) and the children still to load.
struct LoadFrame {
    SceneObject* Obj = nullptr;
    std::string Name;  // as written where it was named
    std::string Key;   // the resolved file, for the cycle test
    textdoc::TextDocument Doc{};
    textdoc::DocLine* Block = nullptr;
    std::vector<PendingChild> Children;
    size_t NextChild = 0;
};

struct Loader {
    std::vector<LoadFrame> Stack;
    std::unordered_set<std::string> Open;  // keys of the files on the stack

    // Reads the file into obj up to and including its sub-object faces.
    void Begin(SceneObject& obj, const std::string& name) {
        plat::FileScope opening(name);
        std::string key = plat::FileKey(name);
        if (!key.empty() && Open.count(key)) {
            std::string chain;
            for (const LoadFrame& f : Stack) chain += f.Name + " -> ";
            plat::RaiseFatal(1, chain + name, true, "sub-object files name each other in a circle");
        }
        Stack.emplace_back();
        LoadFrame& frame = Stack.back();
        frame.Obj = &obj;
        frame.Name = name;
        frame.Key = key;

        textdoc::KeywordTable table;
        RegisterSceneKeywords(table);
        try {
            textdoc::LoadDocument(frame.Doc, table, name);
        } catch (...) {
            textdoc::FreeKeywordTable(table);
            throw;
        }
        textdoc::FreeKeywordTable(table);
        if (!key.empty()) Open.insert(key);

        InitVertexList(obj.Vertices);
        InitFaceList(obj.Faces);
        obj.Textures = TextureList{};
        obj.VertexIndex.clear();
        obj.IndexedUpTo = nullptr;
        obj.IndexedCount = 0;

        plat::LineScope reading(name, 0);
        textdoc::LineCursor cursor;
        frame.Block = textdoc::FindFirstLine(cursor, frame.Doc, "#object", false);
        if (!frame.Block) return;
        ReadPoints(*frame.Block, obj);
        ReadFaces(*frame.Block, obj);
        ReadSubObjects(*frame.Block, obj, frame.Children);
    }

    // The rest of the top file once all its children are loaded.
    void Finish() {
        LoadFrame& frame = Stack.back();
        plat::LineScope reading(frame.Name, 0);
        if (frame.Block) ReadPixelCylinders(*frame.Block, *frame.Obj);
        BuildObjectArrays(*frame.Obj);
        textdoc::FreeLines(frame.Doc);
        if (!frame.Key.empty()) Open.erase(frame.Key);
        Stack.pop_back();
        if (Stack.empty()) return;
        Face* f = Stack.back().Children[Stack.back().NextChild - 1].F;
        if (f->Anchor) f->Anchor->Child = f->Child;
        f->Child->Angles = f->ChildAngles;
    }

    void Run(SceneObject& root, const std::string& name) {
        Begin(root, name);
        while (!Stack.empty()) {
            LoadFrame& top = Stack.back();
            if (top.NextChild < top.Children.size()) {
                const PendingChild child = top.Children[top.NextChild++];
                plat::LineScope namedBy(top.Name, child.F->Line);
                Begin(*child.F->Child, child.File);
            } else {
                Finish();
            }
        }
    }

    ~Loader() {
        for (LoadFrame& f : Stack) textdoc::FreeLines(f.Doc);
    }
};

}  // namespace

void ReadPoints(const textdoc::DocLine& block, SceneObject& obj) {
    ForEachLine(block, "point", [&](const textdoc::DocLine& line) {
        PointFields p = ParsePoint(line.Rest);
        Vertex* v = NewVertex(obj);
        v->Id = p.Id;
        v->Model = p.Position;
        v->Line = line.Number;
    });
}

void ReadFaces(const textdoc::DocLine& block, SceneObject& obj) {
    ForEachLine(block, "face", [&](const textdoc::DocLine& line) {
        FaceFields q = ParseFace(line.Rest);
        Face* f = NewFace(obj.Faces);
        f->Line = line.Number;
        for (int k = 0; k < 4; ++k) {
            f->Corners[k] = FindVertex(obj, q.Corners[k]);
            f->TexCoords[k] = q.TexCoords[k];
        }
        f->Tex = FindTexture(obj.Textures, q.Texture);
    });
}

void ReadSubObjects(const textdoc::DocLine& block, SceneObject& obj, std::vector<PendingChild>& pending) {
    ForEachLine(block, "subobj", [&](const textdoc::DocLine& line) {
        SubObjectFields s = ParseSubObject(line.Rest);
        Face* f = NewFace(obj.Faces);
        f->Kind = FaceSubObject;
        f->Line = line.Number;
        f->Anchor = FindVertex(obj, s.Anchor);
        f->ChildAngles = s.Angles;
        f->Child = new SceneObject;
        pending.push_back(PendingChild{f, std::move(s.File)});
    });
}

void LoadObject(SceneObject& obj, const std::string& name) {
    FreeObject(obj);
    Loader loader;
    loader.Run(obj, name);
}

}  // namespace scene
