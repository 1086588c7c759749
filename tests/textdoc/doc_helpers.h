// doc_helpers.h — small owners and loaders shared by the text reader tests.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "textdoc/textdoc.h"

namespace textdoc_testing {

using Table = textdoc::OwnedKeywordTable;

// The five keywords of a scene file, in their order.
inline Table& SceneTable() {
    static Table t{"#object/#end", "point", "face", "subobj", "pixelcyl"};
    return t;
}

using Doc = textdoc::OwnedDocument;

inline void LoadText(Doc& doc, const std::string& text, const textdoc::KeywordTable& table = SceneTable().Table) {
    textdoc::FreeLines(doc.Doc);
    textdoc::LoadDocumentFromBytes(doc.Doc, table, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::vector<textdoc::DocLine*> Lines(const textdoc::LineList& list) {
    std::vector<textdoc::DocLine*> v;
    for (textdoc::DocLine* p = list.Head; p; p = p->Next) v.push_back(p);
    return v;
}

}  // namespace textdoc_testing
