#include "scene/loader.h"

#include <cerrno>
#include <optional>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "scene/cylinder.h"
#include "scene/fields.h"
#include "scene/file_walk.h"
#include "scene/texture.h"
#include "textdoc/line_scan.h"

namespace scene {

void RegisterSceneKeywords(textdoc::KeywordTable& table) {
    textdoc::InitKeywordTable(table);
    for (const char* rule : {"#object/#end", "point", "face", "subobj", "pixelcyl"}) textdoc::AddKeyword(table, rule);
}

const textdoc::KeywordTable& SceneKeywords() {
    static const textdoc::OwnedKeywordTable table = [] {
        textdoc::OwnedKeywordTable t;
        RegisterSceneKeywords(t.Table);
        return t;
    }();
    return table.Table;
}

void LoadSceneDocument(textdoc::TextDocument& doc, const std::string& name) {
    textdoc::LoadDocument(doc, SceneKeywords(), name);
}

namespace {

// One line of each kind as the passes take it.
void AddPoint(SceneObject& obj, std::string_view rest, int32_t number) {
    PointFields p = ParsePoint(rest);
    Vertex* v = NewVertex(obj);
    v->Id = p.Id;
    v->Model = p.Position;
    v->Line = number;
}

Face* AddQuad(SceneObject& obj, const int32_t (&corners)[4], const TexCoord (&texCoords)[4], Texture* texture,
              int32_t number) {
    Face* f = NewFace(obj.Faces);
    f->Line = number;
    for (int k = 0; k < 4; ++k) {
        f->Corners[k] = FindVertex(obj, corners[k]);
        f->TexCoords[k] = texCoords[k];
    }
    f->Tex = texture;
    return f;
}

void AddSubObject(SceneObject& obj, std::string_view rest, int32_t number, std::vector<PendingChild>& pending) {
    SubObjectFields s = ParseSubObject(rest);
    Face* f = NewFace(obj.Faces);
    f->Kind = FaceSubObject;
    f->Line = number;
    f->Anchor = FindVertex(obj, s.Anchor);
    f->ChildAngles = s.Angles;
    f->Child = new SceneObject;
    pending.push_back(PendingChild{f, std::move(s.File)});
}

template <typename Body>
void ForEachLine(const textdoc::DocLine& block, const char* keyword, Body body) {
    textdoc::LineCursor cursor;
    for (textdoc::DocLine* line = textdoc::FindFirstLine(cursor, block.Children, keyword, false); line;
         line = textdoc::FindNextLine(cursor)) {
        plat::LineScope at(line->Number);  // a failure names this line
        body(*line);
    }
}

// A "face" line until the points are all read: its fields, the index of its
// texture name among the object's names, its line number.
struct PendingQuad {
    int32_t Corners[4];
    TexCoord TexCoords[4];
    uint32_t Name;
    int32_t Line;
};

// A "subobj" or "pixelcyl" line: its parameters, copied out of the file.
struct KeptLine {
    std::string Rest;
    int32_t Number;
};

// The faces waiting for the points, in arena blocks of a fixed size: no
// block is ever copied to make room, and each goes as soon as its faces
// are made.
struct PendingQuads {
    static constexpr size_t BlockQuads = 16384;
    plat::Arena Store{BlockQuads * sizeof(PendingQuad)};
    std::vector<PendingQuad*> Blocks;
    size_t Count = 0;

    PendingQuads() = default;
    PendingQuads(const PendingQuads&) = delete;
    PendingQuads& operator=(const PendingQuads&) = delete;
    ~PendingQuads() { plat::FreeArena(Store); }

    PendingQuad& Add() {
        if (Count % BlockQuads == 0)
            Blocks.push_back(static_cast<PendingQuad*>(
                plat::ArenaTake(Store, BlockQuads * sizeof(PendingQuad), alignof(PendingQuad), "NewFace")));
        return Blocks.back()[Count++ % BlockQuads];
    }
};

// The block's lines after the scan, one compact array per kind, in file order.
struct BlockLines {
    PendingQuads Quads;
    std::vector<std::string> Names;
    std::vector<KeptLine> SubObjects;
    std::vector<KeptLine> Cylinders;
};

// Takes the lines of the file's first top-level "#object" block from the
// scan; the lines of every other list are passed over.
struct BlockSink {
    enum List { TopList, BlockList, OtherList };
    SceneObject& Obj;
    BlockLines& Lines;
    bool Found = false;
    List Opened = OtherList;

    List Top() { return TopList; }
    List Children() { return Opened; }
    void Add(List into, const textdoc::ScannedLine& line) {
        Opened = OtherList;
        if (into == TopList) {
            if (!Found && line.Token == "#object") {
                Found = true;
                Opened = BlockList;
            }
            return;
        }
        if (into != BlockList) return;
        plat::LineScope at(line.Number);  // a failure names this line
        const std::string_view token = line.Token;
        if (token == "point") {
            AddPoint(Obj, line.Rest, line.Number);
        } else if (token == "face") {
            std::string_view rest = line.Rest;
            QuadFields q;
            ReadQuad(rest, q);
            if (Lines.Names.empty() || Lines.Names.back() != q.Texture) Lines.Names.emplace_back(q.Texture);
            PendingQuad& p = Lines.Quads.Add();
            for (int k = 0; k < 4; ++k) {
                p.Corners[k] = q.Corners[k];
                p.TexCoords[k] = q.TexCoords[k];
            }
            p.Name = uint32_t(Lines.Names.size() - 1);
            p.Line = line.Number;
        } else if (token == "subobj") {
            Lines.SubObjects.push_back(KeptLine{std::string(line.Rest), line.Number});
        } else if (token == "pixelcyl") {
            Lines.Cylinders.push_back(KeptLine{std::string(line.Rest), line.Number});
        }
    }
};

// One file being loaded: its object, the lines its cylinders are read from
// (after its sub-objects) and its sub-object faces, whose children the walk
// loads in this order.
struct LoadFrame {
    SceneObject* Obj = nullptr;
    std::vector<KeptLine> Cylinders;
    std::vector<Face*> SubObjects;
};

// Loads the files in the walk's order: each file up to and including its
// sub-object faces on entering it, its cylinders and arrays on leaving it.
struct Loader {
    SceneObject& Root;
    std::vector<LoadFrame> Stack;
    textdoc::KeywordIndex Keywords;
    // The piece of the file being read, and the lines of it not yet read.
    static constexpr size_t BufferBytes = 256 * 1024;
    std::vector<uint8_t> Buffer;

    explicit Loader(SceneObject& root) : Root(root) { textdoc::BuildKeywordIndex(Keywords, SceneKeywords()); }

    // Reads the file into its object up to and including its sub-object faces.
    bool Enter(const SceneFileStep& step, std::vector<NamedFile>& children) {
        std::optional<plat::LineScope> namedBy;
        if (step.Depth > 0) namedBy.emplace(step.NamedIn, step.Line);
        const std::string& name = step.Name;
        plat::FileScope opening(name);
        SceneObject& obj = step.Depth == 0 ? Root : *Stack.back().SubObjects[step.Index]->Child;
        Stack.emplace_back();
        LoadFrame& frame = Stack.back();
        frame.Obj = &obj;

        plat::FileReader file;
        if (step.Path) {
            plat::OpenReader(file, name, *step.Path, "LoadDocument");
        } else {
            plat::FileScope missing(name);
            plat::RaiseFileError(ENOENT, "LoadDocument");
        }

        InitVertexList(obj.Vertices);
        InitFaceList(obj.Faces);
        obj.Textures = TextureList{};
        DropVertexIndex(obj);

        // The first pass, the points, happens during the scan.
        BlockLines lines;
        BlockSink sink{obj, lines};
        ScanFile(file, name, sink);
        plat::LineScope reading(name, 0);
        ReadQuads(obj, lines);
        std::vector<PendingChild> pending;
        for (const KeptLine& line : lines.SubObjects) {
            plat::LineScope at(line.Number);  // a failure names this line
            AddSubObject(obj, line.Rest, line.Number, pending);
        }
        for (PendingChild& p : pending) {
            frame.SubObjects.push_back(p.F);
            children.push_back(NamedFile{std::move(p.File), p.F->Line});
        }
        frame.Cylinders = std::move(lines.Cylinders);
        return true;
    }

    [[noreturn]] static void Circle(const SceneFileStep& step, const std::string& chain) {
        plat::LineScope namedBy(step.NamedIn, step.Line);
        plat::FileScope opening(step.Name);
        plat::RaiseFatal(1, chain, true, "sub-object files name each other in a circle");
    }

    // Reads the file a buffer at a time, the lines of each buffer as they
    // come (a failing read names the file, a failing line the line).
    void ScanFile(plat::FileReader& file, const std::string& name, BlockSink& sink) {
        textdoc::LineScan<BlockSink> scan(Keywords, sink);
        if (Buffer.empty()) Buffer.resize(BufferBytes);
        textdoc::ScanPieces(
            scan, Buffer,
            [&](uint8_t* into, size_t max) { return plat::ReadPiece(file, name, into, max, "LoadDocument"); },
            [&](auto body) {
                plat::LineScope reading(name, 0);
                body();
            });
    }

    static void ReadQuads(SceneObject& obj, BlockLines& lines) {
        // Faces in a row that name one file ask the texture store once.
        uint32_t asked = UINT32_MAX;
        Texture* texture = nullptr;
        PendingQuads& quads = lines.Quads;
        for (size_t i = 0; i < quads.Count; ++i) {
            const PendingQuad& p = quads.Blocks[i / PendingQuads::BlockQuads][i % PendingQuads::BlockQuads];
            plat::LineScope at(p.Line);
            if (p.Name != asked) {
                texture = FindTexture(obj.Textures, lines.Names[p.Name]);
                asked = p.Name;
            }
            AddQuad(obj, p.Corners, p.TexCoords, texture, p.Line);
            if ((i + 1) % PendingQuads::BlockQuads == 0) plat::FreeOldestBlock(quads.Store);
        }
        plat::FreeArena(quads.Store);
        quads.Blocks.clear();
        quads.Count = 0;
    }

    // The rest of the file once all its children are loaded.
    void Leave(const SceneFileStep& step) {
        LoadFrame& frame = Stack.back();
        plat::LineScope reading(step.Name, 0);
        SceneObject& obj = *frame.Obj;
        for (const KeptLine& line : frame.Cylinders) {
            plat::LineScope at(line.Number);
            AddPixelCylinder(obj, ParseCylinder(line.Rest), line.Number);
        }
        DropVertexIndex(obj);
        BuildObjectArrays(obj);
        Stack.pop_back();
        if (Stack.empty()) return;
        Face* f = Stack.back().SubObjects[step.Index];
        if (f->Anchor) f->Anchor->Child = f->Child;
        f->Child->Angles = f->ChildAngles;
    }
};

}  // namespace

void ReadPoints(const textdoc::DocLine& block, SceneObject& obj) {
    ForEachLine(block, "point", [&](const textdoc::DocLine& line) { AddPoint(obj, line.Rest, line.Number); });
}

void ReadFaces(const textdoc::DocLine& block, SceneObject& obj) {
    ForEachLine(block, "face", [&](const textdoc::DocLine& line) {
        std::string_view rest = line.Rest;
        QuadFields q;
        ReadQuad(rest, q);
        AddQuad(obj, q.Corners, q.TexCoords, FindTexture(obj.Textures, std::string(q.Texture)), line.Number);
    });
}

void ReadSubObjects(const textdoc::DocLine& block, SceneObject& obj, std::vector<PendingChild>& pending) {
    ForEachLine(block, "subobj",
                [&](const textdoc::DocLine& line) { AddSubObject(obj, line.Rest, line.Number, pending); });
}

std::vector<NamedFile> SubObjectFiles(const textdoc::DocLine& block) {
    std::vector<NamedFile> files;
    ForEachLine(block, "subobj", [&](const textdoc::DocLine& line) {
        files.push_back(NamedFile{ParseSubObject(line.Rest).File, line.Number});
    });
    return files;
}

void LoadObject(SceneObject& obj, const std::string& name) {
    FreeObject(obj);
    Loader loader(obj);
    WalkSceneFiles(name, loader);
}

}  // namespace scene
