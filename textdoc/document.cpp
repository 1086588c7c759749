// Line lists and the document reader.  Lines are split into indentation,
// comment, first token and rest; a line that opens a block takes the lines
// up to its closing line as its children.  Open blocks are kept on an
// explicit stack, so the depth of nesting costs heap, not call stack.
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/lists.h"
#include "textdoc/scan.h"

namespace textdoc {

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

void FreeLines(LineList& list) {
    // Each line's children are spliced in front of its successors before the
    // line goes, so the walk needs no stack at any depth.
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
        delete p;
        plat::ReleaseMemory(sizeof(DocLine));
        p = next;
    }
    list = LineList{};
}

namespace {

constexpr uint8_t IndentTabWidth = 4;
constexpr uint8_t EndOfFileByte = 26;

// A block being read: the list its lines go to and its keyword rule.
struct OpenBlock {
    LineList* List;
    std::string_view Rule;
};

}  // namespace

void LoadDocumentFromBytes(TextDocument& doc, const KeywordTable& table, const uint8_t* data, size_t size) {
    InitLineList(doc);
    LineList top;
    std::vector<OpenBlock> open;
    LineList* into = &top;
    size_t pos = 0;
    int32_t number = 0;
    try {
        while (pos < size && data[pos] != EndOfFileByte) {
            size_t end = pos;
            while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
            const size_t length = end - pos;
            std::string_view text(reinterpret_cast<const char*>(data + pos), length < MaxText ? length : MaxText);
            pos = end;
            if (pos < size) pos += data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n' ? 2 : 1;

            DocLine* line = AppendLine(*into);
            line->Number = ++number;
            line->LineCut = length > MaxText;
            line->Indent = static_cast<uint8_t>(TakeIndent(text, IndentTabWidth) & 0xFFu);
            std::string_view comment = TakeComment(text);
            std::string_view token = TakeToken(text);
            line->Token = CutView(token, MaxToken);
            line->Rest = CutView(text, MaxField);
            line->RestCut = text.size() > MaxField;
            line->Comment = CutView(comment, MaxField);
            const KeywordEntry* entry;
            line->Kind = ClassifyView(table, token, entry);

            if (line->Kind == LineBlock) {
                open.push_back(OpenBlock{&line->Children, entry->Text});
                into = &line->Children;
            } else if (!open.empty()) {
                OpenBlock& block = open.back();
                if (line->Kind == LineSubordinate && InListView(line->Token, MiddlePartView(block.Rule))) {
                    // The block's own list ends; what follows belongs to the middle line.
                    block.List = &line->Children;
                    into = block.List;
                } else if (line->Kind == LineEnd && InListView(line->Token, ClosePartView(block.Rule))) {
                    open.pop_back();
                    into = open.empty() ? &top : open.back().List;
                }
            }
        }
    } catch (...) {
        FreeLines(top);
        throw;
    }
    doc = top;
}

void LoadDocument(TextDocument& doc, const KeywordTable& table, const std::string& name) {
    InitLineList(doc);
    std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadDocument");
    LoadDocumentFromBytes(doc, table, data.data(), data.size());
}

}  // namespace textdoc
