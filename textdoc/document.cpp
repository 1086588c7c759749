// Line lists and the document reader.  A loaded document keeps the file's
// bytes and its lines in one LineStore: the lines' texts are views into the
// bytes, the lines sit in the store's arena, and FreeLines gives the whole
// store back at once.  Every list of the document names the store, so that
// lines and texts made in memory there are counted in it: while there are
// none, the document is freed without a walk.  Lines made in memory are
// heap blocks of their own.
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
    plat::Arena Lines;
    size_t Loose = 0;          // heap lines and texts in the document's lists
    uint64_t Charged = 0;      // the bytes, on the memory budget
};

namespace {

constexpr uint8_t IndentTabWidth = 4;
constexpr size_t FirstBlockLines = 64;
constexpr size_t LargestBlockLines = 16384;
// Token, Rest and Comment of a line made or changed in memory.
constexpr size_t TextsSize = MaxToken + 2 * MaxField;

void ReleaseStore(LineStore* store) {
    plat::Release(plat::ArenaBudget(store->Lines), store->Charged);
    plat::FreeArena(store->Lines);
    delete store;
}

// The store of a document being loaded, released unless the document
// takes it.
struct HeldStore {
    LineStore* Store;
    explicit HeldStore(uint64_t bytes) {
        plat::ChargeMemory(bytes, "LoadDocument");
        Store = new (std::nothrow) LineStore;
        if (!Store) {
            plat::ReleaseMemory(bytes);
            throw std::bad_alloc();
        }
        Store->Lines = plat::Arena{LargestBlockLines * sizeof(DocLine), FirstBlockLines * sizeof(DocLine)};
        Store->Charged = bytes;
    }
    ~HeldStore() {
        if (Store) ReleaseStore(Store);
    }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;
};

DocLine* NewStoredLine(LineStore& s) {
    // Cleared first, so that the first touch of a fresh page is a write (a
    // read-modify-write of the flags would fault on it twice).
    void* at = plat::ArenaTake(s.Lines, sizeof(DocLine), alignof(DocLine), "LoadDocument");
    DocLine* line = new (std::memset(at, 0, sizeof(DocLine))) DocLine;
    line->InStore = true;
    line->Children.Store = &s;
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

// Reads the store's bytes into doc, which owns the store from then on (a
// document without lines needs none).  A stop halfway leaves the lines
// read so far in the store, which goes with them.
void LoadStore(TextDocument& doc, const KeywordTable& table, HeldStore& held) {
    LineList top;
    top.Store = held.Store;
    KeywordIndex index;
    BuildKeywordIndex(index, table);
    DocumentSink sink{held.Store, &top};
    ScanLines(index, held.Store->Bytes.data(), held.Store->Bytes.size(), sink);
    if (!top.Head) return;
    top.Head->HeadsStore = true;
    held.Store = nullptr;
    doc = top;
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

DocLine* NewLine(const LineList& into) {
    plat::ChargeMemory(sizeof(DocLine), "AppendLine");
    DocLine* line = new (std::nothrow) DocLine;
    if (!line) {
        plat::ReleaseMemory(sizeof(DocLine));
        throw std::bad_alloc();
    }
    line->Children.Store = into.Store;
    if (into.Store) ++into.Store->Loose;
    return line;
}

DocLine* AppendLine(LineList& list) {
    DocLine* line = NewLine(list);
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
    char* texts = new (std::nothrow) char[TextsSize];
    if (!texts) {
        plat::ReleaseMemory(TextsSize);
        throw std::bad_alloc();
    }
    if (LineStore* store = line.Children.Store) ++store->Loose;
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
    // go with the store, which the document's top-level list owns.
    LineStore* const owned = list.Head && list.Head->HeadsStore ? list.Store : nullptr;
    LineStore* const named = list.Store;
    if (owned && owned->Loose == 0) {
        // No line and no text of the document is a heap block of its own:
        // every line here is the store's.
        ReleaseStore(owned);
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
        LineStore* store = p->Children.Store;
        if (p->OwnTexts) {
            delete[] p->Token.data();
            if (store) --store->Loose;
            plat::ReleaseMemory(TextsSize);
        }
        if (!p->InStore) {
            delete p;
            if (store) --store->Loose;
            plat::ReleaseMemory(sizeof(DocLine));
        }
        p = next;
    }
    if (owned) ReleaseStore(owned);
    // A list inside a document stays one of its lists.
    list = LineList{nullptr, nullptr, owned ? nullptr : named};
}

void LoadDocumentFromBytes(TextDocument& doc, const KeywordTable& table, const uint8_t* data, size_t size) {
    InitLineList(doc);
    HeldStore held(size);
    held.Store->Bytes.assign(data, data + size);
    LoadStore(doc, table, held);
}

void LoadDocument(TextDocument& doc, const KeywordTable& table, const std::string& name) {
    InitLineList(doc);
    std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadDocument");
    HeldStore held(data.size());
    held.Store->Bytes = std::move(data);
    LoadStore(doc, table, held);
}

}  // namespace textdoc
