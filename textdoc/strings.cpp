// Placeholder: keyword table entry points the scene keywords need.
#include "textdoc/textdoc.h"

namespace textdoc {
void InitKeywordTable(KeywordTable& table) { table = KeywordTable{}; }
KeywordEntry* AddKeyword(KeywordTable& table, const std::string& spec) {
    auto* e = new KeywordEntry{nullptr, spec};
    if (!table.Head) table.Head = e; else table.Tail->Next = e;
    table.Tail = e;
    return e;
}
}  // namespace textdoc
