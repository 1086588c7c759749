// Line lists and the document reader.  A loaded document keeps the file's
// bytes and its lines in one LineStore: the lines' texts are views into the
// bytes, the lines sit in a few large blocks, and FreeLines gives the whole
// store back at once.  The first block starts with the store's address, just
// before the document's first line, so the lines need no pointer to it.
// Lines made in memory are heap blocks of their own.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "textdoc/line_scan.h"
#include "textdoc/scan.h"

namespace textdoc {

struct LineStore {
    std::vector<uint8_t> Bytes;
    std::vector<void*> Blocks;
    DocLine* Free = nullptr;   // the next line of the last block
    size_t Left = 0;           // lines left in the last block
    size_t BlockLines = 0;     // lines of the last block
    uint64_t Charged = 0;      // the bytes and the blocks, on the memory budget
};

namespace {

constexpr uint8_t IndentTabWidth = 4;
constexpr size_t FirstBlockLines = 64;
constexpr size_t LargestBlockLines = 16384;
// Token, Rest and Comment of a line made or changed in memory.
constexpr size_t TextsSize = MaxToken + 2 * MaxField;
// Heap lines (NewLine) and line texts set in memory, of all documents:
// while there are none, a loaded document is freed without a walk.
size_t LooseBlocks = 0;
// The store's address in front of the first block's lines.
constexpr size_t StoreLink = alignof(DocLine) > sizeof(LineStore*) ? alignof(DocLine) : sizeof(LineStore*);

void ReleaseStore(LineStore* store) {
    for (void* block : store->Blocks) ::operator delete(block);
    plat::ReleaseMemory(store->Charged);
    delete store;
}

LineStore* StoreOf(const DocLine* first) {
    LineStore* store;
    std::memcpy(&store, reinterpret_cast<const char*>(first) - StoreLink, sizeof store);
    return store;
}

void NewBlock(LineStore& s) {
    const bool first = s.Blocks.empty();
    const size_t lines = first ? FirstBlockLines : std::min(2 * s.BlockLines, LargestBlockLines);
    const size_t bytes = (first ? StoreLink : 0) + lines * sizeof(DocLine);
    plat::ChargeMemory(bytes, "LoadDocument");
    s.Charged += bytes;
    s.Blocks.reserve(s.Blocks.size() + 1);
    char* block = static_cast<char*>(::operator new(bytes));
    s.Blocks.push_back(block);
    if (first) {
        LineStore* self = &s;
        std::memcpy(block, &self, sizeof self);
        block += StoreLink;
    }
    s.Free = reinterpret_cast<DocLine*>(block);
    s.Left = lines;
    s.BlockLines = lines;
}

DocLine* NewStoredLine(LineStore& s) {
    if (s.Left == 0) NewBlock(s);
    --s.Left;
    // Cleared first, so that the first touch of a fresh page is a write (a
    // read-modify-write of the flags would fault on it twice).
    void* at = s.Free++;
    DocLine* line = new (std::memset(at, 0, sizeof(DocLine))) DocLine;
    line->InStore = true;
    return line;
}

// Builds DocLines from the scanned lines, in the lists the scan names.
struct DocumentSink {
    LineStore* Store;
    LineList* TopList;
    DocLine* Last = nullptr;

    LineList* Top() { return TopList; }
    LineList* Children() { return &Last->Children; }
    void Add(LineList* into, const ScannedLine& l) {
        DocLine* line = NewStoredLine(*Store);
        line->Token = l.Token;
        line->Rest = l.Rest;
        line->Comment = l.Comment;
        line->Number = l.Number;
        line->Kind = l.Kind;
        line->Indent = l.Indent;
        line->LineCut = l.LineCut;
        line->RestCut = l.RestCut;
        plat::AppendAtTail(*into, line);
        Last = line;
    }
};

// Reads the store's bytes into doc; the document owns the store from here
// on (a document without lines needs none).
void LoadStore(TextDocument& doc, const KeywordTable& table, LineStore* store) {
    LineList top;
    try {
        KeywordIndex index;
        BuildKeywordIndex(index, table);
        DocumentSink sink{store, &top};
        ScanLines(index, store->Bytes.data(), store->Bytes.size(), sink);
    } catch (...) {
        FreeLines(top);
        ReleaseStore(store);
        throw;
    }
    if (top.Head) top.Head->HeadsStore = true;
    else ReleaseStore(store);
    doc = top;
}

LineStore* NewStore(uint64_t bytes) {
    plat::ChargeMemory(bytes, "LoadDocument");
    LineStore* store = new LineStore;
    store->Charged = bytes;
    return store;
}

}  // namespace

void SplitLine(const KeywordIndex& index, std::string_view text, size_t slash, ScannedLine& line, uint32_t& rule) {
    const size_t before = text.size();
    line.Indent = static_cast<uint8_t>(TakeIndent(text, IndentTabWidth) & 0xFFu);
    // The indentation has no "/": the first one is as far into the rest.
    const std::string_view comment =
        slash == std::string_view::npos ? std::string_view() : TakeCommentFrom(text, slash - (before - text.size()));
    const std::string_view token = TakeToken(text);
    line.Kind = ClassifyIndexed(index, token, rule);
    line.Token = CutView(token, MaxToken);
    line.Rest = CutView(text, MaxField);
    line.RestCut = text.size() > MaxField;
    line.Comment = CutView(comment, MaxField);
}

void InitLineList(LineList& list) { list = LineList{}; }

DocLine* NewLine() {
    plat::ChargeMemory(sizeof(DocLine), "AppendLine");
    try {
        DocLine* line = new DocLine;
        ++LooseBlocks;
        return line;
    } catch (...) {
        plat::ReleaseMemory(sizeof(DocLine));
        throw;
    }
}

DocLine* AppendLine(LineList& list) {
    DocLine* line = NewLine();
    plat::AppendAtTail(list, line);
    return line;
}

namespace {

// The line's own block for texts set in memory: Token, Rest and Comment at
// 0, 64 and 192.  The first text set copies the other two in, so all three
// are in the block from then on and the block is found at Token.
char* TextsOf(DocLine& line) {
    if (line.OwnTexts) return const_cast<char*>(line.Token.data());
    plat::ChargeMemory(TextsSize, "AppendLine");
    char* texts;
    try {
        texts = new char[TextsSize];
        ++LooseBlocks;
    } catch (...) {
        plat::ReleaseMemory(TextsSize);
        throw;
    }
    auto keep = [texts](std::string_view& field, size_t part) {
        if (!field.empty()) std::memcpy(texts + part, field.data(), field.size());
        field = std::string_view(texts + part, field.size());
    };
    keep(line.Token, 0);
    keep(line.Rest, MaxToken);
    keep(line.Comment, MaxToken + MaxField);
    line.OwnTexts = true;
    return texts;
}

std::string_view PutText(DocLine& line, size_t part, std::string_view text, size_t limit) {
    text = CutView(text, limit);
    char* at = TextsOf(line) + part;
    if (!text.empty()) std::memmove(at, text.data(), text.size());
    return std::string_view(at, text.size());
}

}  // namespace

void SetToken(DocLine& line, std::string_view token) { line.Token = PutText(line, 0, token, MaxToken); }

void SetRest(DocLine& line, std::string_view rest) {
    line.RestCut = rest.size() > MaxField;
    line.Rest = PutText(line, MaxToken, rest, MaxField);
}

void SetComment(DocLine& line, std::string_view comment) {
    line.Comment = PutText(line, MaxToken + MaxField, comment, MaxField);
}

void FreeLines(LineList& list) {
    // Each line's children are spliced in front of its successors before the
    // line goes, so the walk needs no stack at any depth.  Lines of a store
    // go with the store.
    LineStore* store = list.Head && list.Head->HeadsStore ? StoreOf(list.Head) : nullptr;
    if (store && LooseBlocks == 0) {
        // No line and no text of any document is a heap block of its own:
        // every line here is the store's.
        ReleaseStore(store);
        list = LineList{};
        return;
    }
    DocLine* p = list.Head;
    while (p) {
        DocLine* next = p->Next;
        if (p->Children.Head) {
            DocLine* last = p->Children.Tail;
            if (!last)
                for (last = p->Children.Head; last->Next;) last = last->Next;
            last->Next = next;
            next = p->Children.Head;
        }
        if (p->OwnTexts) {
            delete[] p->Token.data();
            --LooseBlocks;
            plat::ReleaseMemory(TextsSize);
        }
        if (!p->InStore) {
            delete p;
            --LooseBlocks;
            plat::ReleaseMemory(sizeof(DocLine));
        }
        p = next;
    }
    if (store) ReleaseStore(store);
    list = LineList{};
}

void LoadDocumentFromBytes(TextDocument& doc, const KeywordTable& table, const uint8_t* data, size_t size) {
    InitLineList(doc);
    LineStore* store = NewStore(size);
    try {
        store->Bytes.assign(data, data + size);
    } catch (...) {
        ReleaseStore(store);
        throw;
    }
    LoadStore(doc, table, store);
}

void LoadDocument(TextDocument& doc, const KeywordTable& table, const std::string& name) {
    InitLineList(doc);
    std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadDocument");
    LineStore* store = NewStore(data.size());
    store->Bytes = std::move(data);
    LoadStore(doc, table, store);
}

}  // namespace textdoc
