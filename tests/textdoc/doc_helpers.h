// doc_helpers.h — small owners and loaders shared by the text reader tests.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "textdoc/textdoc.h"

namespace textdoc_testing {

// A keyword table that frees itself.
struct Table {
    textdoc::KeywordTable T;
    explicit Table(std::initializer_list<const char*> rules) {
        textdoc::InitKeywordTable(T);
        for (const char* s : rules) textdoc::AddKeyword(T, s);
    }
    ~Table() { textdoc::FreeKeywordTable(T); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
};

// The five keywords of a scene file, in their order.
inline Table& SceneTable() {
    static Table t{"#object/#end", "point", "face", "subobj", "pixelcyl"};
    return t;
}

// A document that frees itself.
struct Doc {
    textdoc::TextDocument D;
    Doc() { textdoc::InitLineList(D); }
    ~Doc() { textdoc::FreeLines(D); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
};

inline void LoadText(Doc& doc, const std::string& text, const textdoc::KeywordTable& table = SceneTable().T) {
    textdoc::FreeLines(doc.D);
    textdoc::LoadDocumentFromBytes(doc.D, table, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::vector<textdoc::DocLine*> Lines(const textdoc::LineList& list) {
    std::vector<textdoc::DocLine*> v;
    for (textdoc::DocLine* p = list.Head; p; p = p->Next) v.push_back(p);
    return v;
}

}  // namespace textdoc_testing
