// scan_trace.h — what the line scan hands its sink, written down: every
// line with its fields and the list it went to.  The text reader's tests and
// its fuzz target compare the scan of bytes in one piece with the scan of
// the same bytes in pieces.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "textdoc/line_scan.h"

namespace textdoc_testing {

// Lists are numbered: 0 the top level, n the children of the n-th line.
struct TraceSink {
    std::string Trace;
    int Lines = 0;

    int Top() { return 0; }
    int Children() { return Lines; }
    void Add(int into, const textdoc::ScannedLine& l) {
        ++Lines;
        Trace += std::to_string(into) + "|" + std::to_string(l.Number) + "|" + std::to_string(int(l.Kind)) + "|" +
                 std::to_string(int(l.Indent)) + "|" + (l.LineCut ? "C" : "") + (l.RestCut ? "R" : "") + "|";
        for (std::string_view f : {l.Token, l.Rest, l.Comment}) Trace += std::to_string(f.size()) + ":" + std::string(f);
        Trace += "\n";
    }
};

inline std::string TraceWhole(const textdoc::KeywordIndex& index, const uint8_t* data, size_t size) {
    TraceSink sink;
    textdoc::ScanLines(index, data, size, sink);
    return sink.Trace;
}

// The bytes handed over at most piece bytes at a time, through a buffer
// that starts at start bytes.
inline std::string TracePieces(const textdoc::KeywordIndex& index, const uint8_t* data, size_t size, size_t piece,
                               size_t start) {
    TraceSink sink;
    textdoc::LineScan<TraceSink> scan(index, sink);
    std::vector<uint8_t> buffer(start);
    size_t at = 0;
    textdoc::ScanPieces(
        scan, buffer,
        [&](uint8_t* into, size_t max) {
            const size_t n = std::min({max, piece, size - at});
            if (n) std::memcpy(into, data + at, n);
            at += n;
            return n;
        },
        [](auto body) { body(); });
    return sink.Trace;
}

}  // namespace textdoc_testing
