// Any bytes as a structured text file, read with the scene keyword table
// and with a table that has a middle keyword; then dumped and saved.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/errors.h"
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
            for (DocLine* l = FindFirstLine(cursor, doc, "point 1", true); LineFound; l = FindNextLine(cursor))
                (void)l;
        } catch (const plat::RuntimeError&) {
        }
        FreeLines(doc);
        FreeKeywordTable(table);
    }
    return 0;
}
