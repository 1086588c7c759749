// line_scan.h — the one reader of structured text: splits bytes into lines,
// takes each line apart (indentation, comment, first token, rest),
// classifies its token and follows the nesting of blocks.  What becomes of
// the lines is the sink's business: LoadDocument builds DocLines, the scene
// loader keeps only the lines of its object block.
//
// The sink names the lists lines go to with values of its own type List:
//   List Top()                                 the document's top level
//   void Add(List into, const ScannedLine&)   one line, appended to into
//   List Children()                            the children of the line just added
// Open blocks are kept on an explicit stack, so nesting depth costs heap,
// not call stack.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "textdoc/textdoc.h"

namespace textdoc {

// A keyword table made ready for classifying many lines: every alternative
// word once, with the kind and entry of the first rule that mentions it.
struct KeywordIndex {
    struct Word {
        std::string_view Text;
        LineKind Kind;
        uint32_t Entry;
    };
    struct Rule {
        const KeywordEntry* Entry;
        std::vector<std::string_view> Middle, Close;
    };
    std::vector<Word> Words;
    std::vector<Rule> Rules;
};

// The index refers to the table's texts: it is valid while the table is.
void BuildKeywordIndex(KeywordIndex& index, const KeywordTable& table);
// ClassifyToken on the index; rule is the index of the deciding entry.
LineKind ClassifyIndexed(const KeywordIndex& index, std::string_view token, uint32_t& rule);
bool InWords(const std::vector<std::string_view>& words, std::string_view word);

struct ScannedLine {
    std::string_view Token;    // cut at 64
    std::string_view Rest;     // cut at 128
    std::string_view Comment;  // cut at 128
    int32_t Number = 0;        // 1-based line number
    LineKind Kind = LineUnknown;
    uint8_t Indent = 0;        // low 8 bits of the measured width
    bool LineCut = false;
    bool RestCut = false;
};

// Splits the kept text of one line (at most 255 characters) into its fields.
void SplitLine(const KeywordIndex& index, std::string_view text, ScannedLine& line, uint32_t& rule);

template <typename Sink>
void ScanLines(const KeywordIndex& index, const uint8_t* data, size_t size, Sink& sink) {
    using List = decltype(sink.Top());
    struct OpenBlock {
        List Into;
        uint32_t Rule;
    };
    std::vector<OpenBlock> open;
    const List top = sink.Top();
    List into = top;
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + size;
    ScannedLine line;
    int32_t number = 0;
    while (p < end && *p != '\x1a') {
        // The line ends at LF, CR LF or CR alone.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
        const char* eol = cr ? cr : stop;
        const size_t length = size_t(eol - p);
        uint32_t rule;
        line.Number = ++number;
        line.LineCut = length > 255;
        SplitLine(index, std::string_view(p, line.LineCut ? 255 : length), line, rule);
        p = eol;
        if (p < end) p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;

        sink.Add(into, line);
        if (line.Kind == LineBlock) {
            into = sink.Children();
            open.push_back(OpenBlock{into, rule});
        } else if (!open.empty()) {
            OpenBlock& block = open.back();
            const KeywordIndex::Rule& r = index.Rules[block.Rule];
            if (line.Kind == LineSubordinate && InWords(r.Middle, line.Token)) {
                // The block's own list ends; what follows belongs to the middle line.
                block.Into = sink.Children();
                into = block.Into;
            } else if (line.Kind == LineEnd && InWords(r.Close, line.Token)) {
                open.pop_back();
                into = open.empty() ? top : open.back().Into;
            }
        }
    }
}

}  // namespace textdoc
