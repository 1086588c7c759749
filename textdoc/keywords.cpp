// The keyword table: rules "open", "open/close" or
// "open/middle/close", each part a list of alternatives, and the
// classification of a line's first token by them.
#include <cstring>

#include "platform/lists.h"
#include "textdoc/line_scan.h"
#include "textdoc/scan.h"

namespace textdoc {

// Keeps the rules as a linked list of heap entries and tells from a token whether its line stands
// alone, opens a block, divides one or ends one. ClassifyView splits the rule texts again on each
// call, while BuildKeywordIndex splits them once so that ClassifyIndexed only walks a flat word
// list. Either way the earliest matching rule decides, so the order of AddKeyword calls matters.
// Initialising merely overwrites the table, so a filled one must go through FreeKeywordTable
// first.
void InitKeywordTable(KeywordTable& table) { table = KeywordTable{}; }

// The table owns the new entry, so the returned pointer is good until FreeKeywordTable. Duplicate
// rules are appended like any other.
KeywordEntry* AddKeyword(KeywordTable& table, const std::string& rule) {
    auto* e = new KeywordEntry{nullptr, CutText(rule)};
    plat::AppendAtTail(table, e);
    return e;
}

void FreeKeywordTable(KeywordTable& table) {
    KeywordEntry* e = table.Head;
    while (e) {
        KeywordEntry* next = e->Next;
        delete e;
        e = next;
    }
    table = KeywordTable{};
}

KeywordEntry* FindKeyword(const KeywordTable& table, const std::string& text) {
    // Stored rules were cut to MaxText, so the sought text is cut alike; a longer rule would
    // otherwise not match its own entry.
    std::string_view t = CutView(text, MaxText);
    for (KeywordEntry* e = table.Head; e; e = e->Next)
        if (e->Text == t) return e;
    return nullptr;
}

std::string_view OpenPartView(std::string_view rule) {
    size_t first = rule.find('/');
    return first == std::string_view::npos ? rule : rule.substr(0, first);
}

std::string_view MiddlePartView(std::string_view rule) {
    size_t first = rule.find('/'), last = rule.rfind('/');
    // Without two slashes there is no middle part. In "if/else/end" they stand at 2 and 7, so the
    // 4 characters from 3 are taken: "else".
    if (first == std::string_view::npos || first == last) return {};
    return rule.substr(first + 1, last - first - 1);
}

std::string_view ClosePartView(std::string_view rule) {
    size_t last = rule.rfind('/');
    return last == std::string_view::npos ? std::string_view() : rule.substr(last + 1);
}

std::string OpenPart(const std::string& rule) { return std::string(OpenPartView(CutView(rule, MaxText))); }
std::string MiddlePart(const std::string& rule) { return std::string(MiddlePartView(CutView(rule, MaxText))); }
std::string ClosePart(const std::string& rule) { return std::string(ClosePartView(CutView(rule, MaxText))); }

bool InListView(std::string_view word, std::string_view list) {
    // An empty word is never found: the loop then runs on to the empty token that ends the list.
    std::string_view t = TakeToken(list);
    while (t != word && !t.empty()) {
        t = TakeToken(list);
        while (t == ",") t = TakeToken(list);
    }
    return !t.empty() && t == word;
}

bool InList(const std::string& word, const std::string& list) {
    return InListView(CutView(word, MaxText), CutView(list, MaxText));
}

LineKind ClassifyView(const KeywordTable& table, std::string_view token, const KeywordEntry*& entry) {
    entry = nullptr;
    if (token.empty()) return LineEmpty;
    for (const KeywordEntry* e = table.Head; e; e = e->Next) {
        std::string_view rule = e->Text;
        LineKind kind;
        // The parts are tried in the order open, middle, close, so a word repeated within a rule
        // takes its first role. With "begin/end", "begin" gives LineBlock and "end" gives LineEnd.
        if (InListView(token, OpenPartView(rule))) kind = ClosePartView(rule).empty() ? LineNormal : LineBlock;
        else if (InListView(token, MiddlePartView(rule))) kind = LineSubordinate;
        else if (InListView(token, ClosePartView(rule))) kind = LineEnd;
        else continue;
        entry = e;
        return kind;
    }
    return LineUnknown;
}

LineKind ClassifyToken(const KeywordTable& table, const std::string& token, std::string& entryText) {
    const KeywordEntry* entry;
    LineKind kind = ClassifyView(table, CutView(token, MaxText), entry);
    entryText = entry ? entry->Text : std::string();
    return kind;
}

namespace {

// The alternatives of a part as InList sees them: its first token, then
// every later token but ",".
template <typename Each>
void ForEachAlternative(std::string_view list, Each each) {
    std::string_view t = TakeToken(list);
    if (t.empty()) return;
    each(t);
    for (;;) {
        t = TakeToken(list);
        while (t == ",") t = TakeToken(list);
        if (t.empty()) return;
        each(t);
    }
}

}  // namespace

void BuildKeywordIndex(KeywordIndex& index, const KeywordTable& table) {
    index = KeywordIndex{};
    for (const KeywordEntry* e = table.Head; e; e = e->Next) {
        const std::string_view rule = e->Text;
        // The position this rule takes in index.Rules once it is pushed at the end of the pass.
        const uint32_t at = uint32_t(index.Rules.size());
        KeywordIndex::Rule r;
        auto add = [&](std::string_view word, LineKind kind) {
            for (const KeywordIndex::Word& w : index.Words)
                if (w.Text == word) return;   // an earlier rule decides
            index.Words.push_back(KeywordIndex::Word{word, kind, at});
        };
        const LineKind open = ClosePartView(rule).empty() ? LineNormal : LineBlock;
        ForEachAlternative(OpenPartView(rule), [&](std::string_view w) { add(w, open); });
        ForEachAlternative(MiddlePartView(rule), [&](std::string_view w) {
            add(w, LineSubordinate);
            r.Middle.push_back(w);
        });
        ForEachAlternative(ClosePartView(rule), [&](std::string_view w) {
            add(w, LineEnd);
            // Kept even when add drops the word as already known. With "begin/end" and "case/end",
            // "end" is indexed for rule 0 only, yet rule 1 lists it too, so it can close either
            // block.
            r.Close.push_back(w);
        });
        index.Rules.push_back(std::move(r));
    }
}

bool InWords(const std::vector<std::string_view>& words, std::string_view word) {
    for (std::string_view w : words)
        if (SameText(w, word)) return true;
    return false;
}

LineKind ClassifyIndexed(const KeywordIndex& index, std::string_view token, uint32_t& rule) {
    // 0 is also the first rule's index, so callers must look at the returned kind before using it.
    rule = 0;
    if (token.empty()) return LineEmpty;
    for (const KeywordIndex::Word& w : index.Words) {
        if (SameText(w.Text, token)) {
            rule = w.Entry;
            return w.Kind;
        }
    }
    return LineUnknown;
}

}  // namespace textdoc
