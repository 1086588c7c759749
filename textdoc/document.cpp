// Line lists and the document reader.  A loaded document keeps the file's
// bytes and its lines in one LineStore: the lines' texts are views into the
// bytes, the lines sit in a few large blocks, and FreeLines gives the whole
// store back at once.  Lines made in memory are heap blocks of their own.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/lists.h"
#include "textdoc/line_scan.h"
#include "textdoc/scan.h"

namespace textdoc {

struct LineStore {
    std::vector<uint8_t> Bytes;
    std::vector<DocLine*> Blocks;
    size_t Used = 0;       // lines taken from the last block
    size_t Capacity = 0;   // lines of the last block
    uint64_t Charged = 0;  // the bytes and the blocks, on the memory budget
};

namespace {

constexpr uint8_t IndentTabWidth = 4;
constexpr size_t FirstBlockLines = 64;
constexpr size_t LargestBlockLines = 16384;
// Token, Rest and Comment of a line made or changed in memory.
constexpr size_t TextsSize = MaxToken + 2 * MaxField;

void ReleaseStore(LineStore* store) {
    for (DocLine* block : store->Blocks) ::operator delete(block);
    plat::ReleaseMemory(store->Charged);
    delete store;
}

DocLine* NewStoredLine(LineStore& s) {
    if (s.Used == s.Capacity) {
        const size_t lines = s.Capacity == 0 ? FirstBlockLines : std::min(2 * s.Capacity, LargestBlockLines);
        plat::ChargeMemory(lines * sizeof(DocLine), "LoadDocument");
        s.Charged += lines * sizeof(DocLine);
        s.Blocks.reserve(s.Blocks.size() + 1);
        s.Blocks.push_back(static_cast<DocLine*>(::operator new(lines * sizeof(DocLine))));
        s.Capacity = lines;
        s.Used = 0;
    }
    DocLine* line = new (s.Blocks.back() + s.Used++) DocLine;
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

// Reads the store's bytes into doc; the document owns the store from here on.
void LoadStore(TextDocument& doc, const KeywordTable& table, LineStore* store) {
    LineList top;
    top.Store = store;
    try {
        KeywordIndex index;
        BuildKeywordIndex(index, table);
        DocumentSink sink{store, &top};
        ScanLines(index, store->Bytes.data(), store->Bytes.size(), sink);
    } catch (...) {
        FreeLines(top);
        throw;
    }
    doc = top;
}

LineStore* NewStore(uint64_t bytes) {
    plat::ChargeMemory(bytes, "LoadDocument");
    LineStore* store = new LineStore;
    store->Charged = bytes;
    return store;
}

}  // namespace

void SplitLine(const KeywordIndex& index, std::string_view text, ScannedLine& line, uint32_t& rule) {
    line.Indent = static_cast<uint8_t>(TakeIndent(text, IndentTabWidth) & 0xFFu);
    const std::string_view comment = TakeComment(text);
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
        return new DocLine;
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

// The line's own block for texts set in memory; where part starts in it.
std::string_view PutText(DocLine& line, size_t part, std::string_view text, size_t limit) {
    if (!line.Texts) {
        plat::ChargeMemory(TextsSize, "AppendLine");
        line.Texts = new char[TextsSize];
    }
    text = CutView(text, limit);
    char* at = line.Texts + part;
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
        if (p->Texts) {
            delete[] p->Texts;
            plat::ReleaseMemory(TextsSize);
        }
        if (!p->InStore) {
            delete p;
            plat::ReleaseMemory(sizeof(DocLine));
        }
        p = next;
    }
    if (list.Store) ReleaseStore(list.Store);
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
