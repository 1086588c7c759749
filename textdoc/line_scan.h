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
// not call stack.  LineScan takes the bytes in pieces (a file read a
// buffer at a time); ScanLines takes them at once.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/load_hooks.h"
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
// slash is where the text's first "/" is (npos when it has none, or not
// known): the comment is looked for from there.
void SplitLine(const KeywordIndex& index, std::string_view text, size_t slash, ScannedLine& line, uint32_t& rule);

namespace detail {

// Bytes of a word equal to c: the lowest marked byte is the first such byte
// (higher marks may be false, which the callers never look at).
inline uint64_t BytesEqual(uint64_t word, unsigned char c) {
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    const uint64_t v = word ^ (Ones * c);
    return (v - Ones) & ~v & Highs;
}

// The end of the line that starts at p (its first CR or LF, or end), and
// where its first "/" is (slash, or end when none comes before the line's
// end): one look at every byte, eight at a time.
inline const char* FindLineEnd(const char* p, const char* const end, const char*& slash) {
    slash = end;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t eol = BytesEqual(word, '\n') | BytesEqual(word, '\r');
            const uint64_t sl = slash == end ? BytesEqual(word, '/') : 0;
            if (sl) {
                const int at = std::countr_zero(sl);
                if (!eol || at < std::countr_zero(eol)) slash = p + at / 8;
            }
            if (eol) return p + std::countr_zero(eol) / 8;
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r') return p;
        if (*p == '/' && slash == end) slash = p;
    }
    return end;
}

}  // namespace detail

// The scan as a state that takes the bytes in pieces: Scan reads the
// complete lines of a piece and says where the first incomplete one starts,
// to be given again with what follows it.
template <typename Sink>
struct LineScan {
    using List = decltype(std::declval<Sink&>().Top());
    struct OpenBlock {
        List Into;
        uint32_t Rule;
    };
    const KeywordIndex& Index;
    Sink& Out;
    std::vector<OpenBlock> Open;
    List TopList;
    List Into;
    ScannedLine Line;
    int32_t Number = 0;
    bool Stopped = false;   // an end-of-file mark (^Z) began a line

    LineScan(const KeywordIndex& index, Sink& sink) : Index(index), Out(sink), TopList(sink.Top()), Into(TopList) {}

    // The lines of [p, end); when last, every line, the one without a line
    // end included.  Returns where the lines not read begin.  The lines
    // read are counted to the load hooks (platform/load_hooks.h) in steps of
    // plat::LinesPerReport, and the rest when the document ends.
    const char* Scan(const char* p, const char* const end, bool last) {
        while (p < end) {
            if (*p == '\x1a') {
                Stopped = true;
                plat::CountLines(uint32_t(Number) % plat::LinesPerReport);
                return end;
            }
            // The line ends at LF, CR LF or CR alone.
            const char* slash;
            const char* const eol = detail::FindLineEnd(p, end, slash);
            if (!last && (eol == end || (*eol == '\r' && eol + 1 == end))) return p;
            const size_t length = size_t(eol - p);
            uint32_t rule;
            Line.Number = ++Number;
            Line.LineCut = length > 255;
            const size_t kept = Line.LineCut ? 255 : length;
            const size_t at = size_t(slash - p);
            SplitLine(Index, std::string_view(p, kept), at < kept ? at : std::string_view::npos, Line, rule);
            p = eol;
            if (p < end) p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
            Take(rule);
            if (uint32_t(Number) % plat::LinesPerReport == 0) plat::CountLines(plat::LinesPerReport);
        }
        if (last) plat::CountLines(uint32_t(Number) % plat::LinesPerReport);
        return p;
    }

  private:
    void Take(uint32_t rule) {
        Out.Add(Into, Line);
        if (Line.Kind == LineBlock) {
            Into = Out.Children();
            Open.push_back(OpenBlock{Into, rule});
        } else if (!Open.empty()) {
            OpenBlock& block = Open.back();
            const KeywordIndex::Rule& r = Index.Rules[block.Rule];
            if (Line.Kind == LineSubordinate && InWords(r.Middle, Line.Token)) {
                // The block's own list ends; what follows belongs to the middle line.
                block.Into = Out.Children();
                Into = block.Into;
            } else if (Line.Kind == LineEnd && InWords(r.Close, Line.Token)) {
                Open.pop_back();
                Into = Open.empty() ? TopList : Open.back().Into;
            }
        }
    }
};

// Feeds scan from read(into, max), which returns how many bytes it put
// there (0 at the end), a buffer at a time; the buffer grows when a line is
// longer than it.  Each piece is scanned inside around(body), which calls
// body: the reader's place for errors while lines are read.
template <typename Sink, typename Read, typename Around>
void ScanPieces(LineScan<Sink>& scan, std::vector<uint8_t>& buffer, Read read, Around around) {
    if (buffer.empty()) buffer.resize(4096);
    size_t held = 0;
    for (;;) {
        const size_t n = read(buffer.data() + held, buffer.size() - held);
        held += n;
        const char* const begin = reinterpret_cast<const char*>(buffer.data());
        const char* rest = begin;
        around([&] { rest = scan.Scan(begin, begin + held, n == 0); });
        if (n == 0 || scan.Stopped) return;
        const size_t used = size_t(rest - begin);
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
        if (held == buffer.size()) buffer.resize(2 * buffer.size());
    }
}

template <typename Sink>
void ScanLines(const KeywordIndex& index, const uint8_t* data, size_t size, Sink& sink) {
    LineScan<Sink> scan(index, sink);
    const char* p = reinterpret_cast<const char*>(data);
    scan.Scan(p, p + size, true);
}

}  // namespace textdoc
