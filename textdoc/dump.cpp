// Printing a document tree (kinds and fields, for inspection) and writing it
// back in the line syntax the reader takes.  Both walk the tree in file
// order with an explicit stack.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "textdoc/scan.h"

namespace textdoc {

namespace {

// Output collected in memory; with a file it is passed on in large pieces.
struct DumpOut {
    // Text not yet passed on; without a File it grows to hold the whole dump.
    std::string Text;
    // Left null when the caller wants the text itself: Flush then does nothing.
    FILE* File = nullptr;
};

// Text is emptied only after a complete write, so no piece goes out twice; a short write raises an
// error instead of returning.
void Flush(DumpOut& out) {
    if (!out.File || out.Text.empty()) return;
    if (std::fwrite(out.Text.data(), 1, out.Text.size(), out.File) != out.Text.size())
        plat::RaiseFileError(plat::ErrWriteFailed, errno, "DumpLines");
    out.Text.clear();
}

// Gives null for a value outside the listed kinds; Dump then leaves out both the depth spaces and
// the marker and starts the line with its indent number.
const char* KindMarker(LineKind kind) {
    switch (kind) {
        case LineNormal: return "N ";
        case LineBlock: return "B ";
        case LineSubordinate: return "S ";
        case LineEnd: return "E ";
        case LineEmpty: return "_ ";
        case LineUnknown: return "U ";
    }
    return nullptr;
}

const char* ChildrenHeader(LineKind kind) {
    if (kind == LineBlock) return ">block< ------------>";
    if (kind == LineSubordinate) return ">subordinate< ------>";
    return ">bug!< ------------->";
}

// Prints each line before its children. The stack holds where to go on after each child list, so
// nesting costs heap memory rather than call depth.
void Dump(const LineList& list, uint8_t depth, DumpOut& out) {
    struct Resume {
        const DocLine* Line;
        uint8_t Depth;
    };
    std::vector<Resume> stack;
    const DocLine* p = list.Head;
    for (;;) {
        // The end of one list: take up the parent's successor at the parent's depth. That
        // successor may itself be null, and then the next round pops again.
        if (!p) {
            if (stack.empty()) break;
            p = stack.back().Line;
            depth = stack.back().Depth;
            stack.pop_back();
            continue;
        }
        if (const char* marker = KindMarker(p->Kind)) {
            out.Text.append(depth, ' ');
            out.Text += marker;
        }
        out.Text += std::to_string(p->Indent);
        out.Text += " - ";
        out.Text += p->Token;
        out.Text += " - ";
        out.Text += p->Rest;
        out.Text += " - ";
        out.Text += p->Comment;
        out.Text += '\n';
        if (p->Children.Head) {
            out.Text.append(depth, ' ');
            out.Text += ChildrenHeader(p->Kind);
            out.Text += '\n';
            stack.push_back(Resume{p->Next, depth});
            // Children stand three columns further in, so those of a line at depth 0 print at 3.
            // The sum is kept to eight bits: 255 goes on as 2.
            depth = static_cast<uint8_t>(depth + 3);
            p = p->Children.Head;
        } else {
            p = p->Next;
        }
        // Checked only after a whole line, so a piece can run somewhat past 65536 bytes. Whatever
        // stays below that is left for the caller to flush.
        if (out.File && out.Text.size() >= (size_t(1) << 16)) Flush(out);
    }
}

}  // namespace

void DumpLines(const LineList& list, uint8_t depth) {
    DumpOut out;
    out.File = stdout;
    Dump(list, depth, out);
    Flush(out);
    // fwrite may leave text in the stdio buffer, so a failing device may show up only here.
    if (std::fflush(stdout) != 0) plat::RaiseFileError(plat::ErrWriteFailed, errno, "DumpLines");
}

std::string DumpLinesToString(const LineList& list, uint8_t depth) {
    DumpOut out;
    Dump(list, depth, out);
    return out.Text;
}

// The full text is built before the file is touched. Nesting adds no spaces of its own: each line
// brings its own Indent.
void SaveDocument(const TextDocument& doc, const std::string& name) {
    std::string text;
    std::string line;
    std::vector<const DocLine*> stack;   // the lines to go on with after each block
    const DocLine* p = doc.Head;
    for (;;) {
        if (!p) {
            if (stack.empty()) break;
            p = stack.back();
            stack.pop_back();
            continue;
        }
        line.assign(p->Indent, ' ');
        line += p->Token;
        if (!p->Rest.empty()) {
            line += ' ';
            line += p->Rest;
        }
        // Comment is held without its slashes, so they are put back here; an empty one leaves no
        // "//" behind.
        if (!p->Comment.empty()) {
            line += "//";
            line += p->Comment;
        }
        // The cut comes before the line end is added, so even an overlong line keeps its "\r\n".
        text += CutView(line, MaxText);
        text += "\r\n";
        if (p->Children.Head) {
            stack.push_back(p->Next);
            p = p->Children.Head;
        } else {
            p = p->Next;
        }
    }
    plat::WriteWholeFile(name, text, "SaveDocument");
}

}  // namespace textdoc
