// Any bytes as a structured text file, read with the scene keyword table
// and with a table that has a middle keyword; then dumped and saved.  The
// line scan fed in pieces (as the scene loader reads files) must hand over
// what the scan of the whole does.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "tests/textdoc/scan_trace.h"
#include "textdoc/textdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace textdoc;
    static const char* const rules[2][5] = {{"#object/#end", "point", "face", "subobj", "pixelcyl"},
                                            {"begin/else,or/end", "x,y/", "#a/#b/#c", "q", "p/q"}};
    for (auto& set : rules) {
        KeywordTable table;
        InitKeywordTable(table);
        for (const char* s : set) AddKeyword(table, s);
        TextDocument doc;
        InitLineList(doc);
        try {
            LoadDocumentFromBytes(doc, table, data, size);
            std::string dump = DumpLinesToString(doc, 0);
            LineCursor cursor;
            for (DocLine* l = FindFirstLine(cursor, doc, "point 1", true); cursor.Found; l = FindNextLine(cursor))
                (void)l;
            if (doc.Head) {
                // Loaded lines changed in memory, texts taken from their own
                // fields, lines made in memory among them.
                SetValue(*doc.Head, "point", "7 (1,2,3)", true);
                SetComment(*doc.Head, doc.Head->Rest);
                SetToken(*doc.Tail, doc.Tail->Comment);
                SetRest(*doc.Tail, doc.Tail->Rest.substr(doc.Tail->Rest.size() / 2));
                AppendBlock(doc.Head->Children, "#object", "#end", 2);
                dump = DumpLinesToString(doc, 0);
            }
        } catch (const plat::RuntimeError&) {
        }
        FreeLines(doc);
        KeywordIndex index;
        BuildKeywordIndex(index, table);
        const std::string whole = textdoc_testing::TraceWhole(index, data, size);
        // Piece and first buffer size from the input, so both vary.
        const size_t piece = size ? 1 + data[0] % 61 : 1;
        const size_t start = size ? 1 + data[size - 1] % 13 : 1;
        if (textdoc_testing::TracePieces(index, data, size, piece, start) != whole) __builtin_trap();
        FreeKeywordTable(table);
    }
    return 0;
}
