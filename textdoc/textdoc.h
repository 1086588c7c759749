// textdoc.h — the structured text reader: string helpers, keyword table,
// document loading, line queries and the document dump.
//
// Texts are byte strings of at most 255 characters: every result that is
// stored or compared is cut at 255 (fields at 64 or 128), and a longer
// argument is taken as its first 255 characters.  No locale, no
// UTF-8: every comparison is byte for byte.  A document is a tree of
// DocLines; blocks are read and freed without recursion, so nesting depth is
// limited by memory only.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace textdoc {

// ---- string helpers -------------------------------------------------------
std::string NextToken(std::string& text);                 // consumes from the front
std::string CutComment(std::string& line);
uint16_t CutIndent(std::string& line, uint8_t tabWidth);
std::string Trim(const std::string& text);
std::string NormalizeNumber(const std::string& text);
std::string Unquote(const std::string& text);
int32_t StrToInt(const std::string& text);
// StrToInt's conversion as a 16-bit value (low 16 bits); ok is false on failure.
int16_t StrToInt16(const std::string& text, bool& ok);

struct Triple {
    int16_t X, Y, Z;
};
void ParseTriple(Triple& target, std::string& text);

// The same helpers on views, for callers that take a line apart without
// copying it: the view is advanced past what was scanned.
std::string_view NextTokenView(std::string_view& text);
int32_t StrToIntView(std::string_view text);
// StrToIntView(NextTokenView(text)) in one pass.
int32_t TakeIntView(std::string_view& text);
void ParseTripleView(Triple& target, std::string_view& text);

// Two texts compared byte for byte, inline: the texts compared while a
// file is read (tokens, keywords, names) are short and most differ in their
// length or first bytes, where a call of memcmp would cost more than the
// comparison (WebAssembly's memcmp is such a call).
constexpr bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// More helpers of the collection, which the viewer does not call, are in
// text_helpers.h.

// ---- keyword table --------------------------------------------------------
enum LineKind : int32_t {
    LineNormal = 0,
    LineBlock = 1,
    LineSubordinate = 2,
    LineEnd = 3,
    LineEmpty = 4,
    LineUnknown = 5,
};

struct KeywordEntry {
    KeywordEntry* Next = nullptr;
    std::string Text;   // the rule: KEY, OPEN/CLOSE or OPEN/MIDDLE/CLOSE
};

struct KeywordTable {
    KeywordEntry* Head = nullptr;
    KeywordEntry* Tail = nullptr;
};

void InitKeywordTable(KeywordTable& table);
KeywordEntry* AddKeyword(KeywordTable& table, const std::string& rule);
void FreeKeywordTable(KeywordTable& table);
KeywordEntry* FindKeyword(const KeywordTable& table, const std::string& text);
std::string OpenPart(const std::string& rule);
std::string MiddlePart(const std::string& rule);
std::string ClosePart(const std::string& rule);
bool InList(const std::string& word, const std::string& list);
LineKind ClassifyToken(const KeywordTable& table, const std::string& token, std::string& entryText);

// ---- documents ------------------------------------------------------------
struct DocLine;
struct LineStore;

// Every list of a loaded document names the document's store (lines made
// in memory into such a list are counted there); other lists none.
struct LineList {
    DocLine* Head = nullptr;
    DocLine* Tail = nullptr;
    LineStore* Store = nullptr;
};

// The texts are views: into the document's copy of the file for loaded
// lines, into the line's own block for lines made or changed in memory
// (SetToken, SetRest, SetComment keep the cuts of 64 and 128).  A loaded
// document keeps the file's bytes and its lines in one store, which its
// first line leads (HeadsStore): FreeLines of the document's top-level list
// releases it in one piece.  88 bytes a line.
struct DocLine {
    DocLine* Next = nullptr;
    std::string_view Token;     // at most 64
    std::string_view Rest;      // at most 128
    std::string_view Comment;   // at most 128
    LineList Children;
    // Where the line came from, for the scene checker: its 1-based line
    // number in the file (0 for lines made in memory), and what was cut.
    int32_t Number = 0;
    LineKind Kind : 8 = LineUnknown;
    uint8_t Indent = 0;
    bool LineCut : 1 = false;     // the physical line was longer than 255 characters
    bool RestCut : 1 = false;     // Rest was longer than 128 characters
    bool InStore : 1 = false;     // held by a document's store, not a heap block of its own
    bool HeadsStore : 1 = false;  // the first line of a loaded document: its list owns the store
    bool OwnTexts : 1 = false;    // Token, Rest and Comment are in the line's own block (at Token)
};

using TextDocument = LineList;

void InitLineList(LineList& list);
DocLine* AppendLine(LineList& list);
void SetToken(DocLine& line, std::string_view token);     // cut at 64
void SetRest(DocLine& line, std::string_view rest);       // cut at 128; RestCut tells
void SetComment(DocLine& line, std::string_view comment); // cut at 128
void FreeLines(LineList& list);     // iterative, any depth
// Reads the file (name resolved as every file name is).  Run-time error 2
// when it does not exist, another run-time error when reading fails.
void LoadDocument(TextDocument& doc, const KeywordTable& table, const std::string& name);
// The same rules on bytes in memory (tests, fuzzing).
void LoadDocumentFromBytes(TextDocument& doc, const KeywordTable& table, const uint8_t* data, size_t size);

// ---- owners ---------------------------------------------------------------
// A keyword table and a document that free themselves (FreeKeywordTable,
// FreeLines) when they go; a move hands the value over and leaves the
// source empty.
struct OwnedKeywordTable {
    KeywordTable Table;

    OwnedKeywordTable() = default;
    // The table of these rules, in this order.
    OwnedKeywordTable(std::initializer_list<const char*> rules) {
        for (const char* rule : rules) AddKeyword(Table, rule);
    }
    OwnedKeywordTable(OwnedKeywordTable&& other) noexcept : Table(std::exchange(other.Table, KeywordTable{})) {}
    OwnedKeywordTable& operator=(OwnedKeywordTable&& other) noexcept {
        if (this != &other) {
            FreeKeywordTable(Table);
            Table = std::exchange(other.Table, KeywordTable{});
        }
        return *this;
    }
    OwnedKeywordTable(const OwnedKeywordTable&) = delete;
    OwnedKeywordTable& operator=(const OwnedKeywordTable&) = delete;
    ~OwnedKeywordTable() { FreeKeywordTable(Table); }
};

struct OwnedDocument {
    TextDocument Doc;

    OwnedDocument() = default;
    OwnedDocument(OwnedDocument&& other) noexcept : Doc(std::exchange(other.Doc, TextDocument{})) {}
    OwnedDocument& operator=(OwnedDocument&& other) noexcept {
        if (this != &other) {
            FreeLines(Doc);
            Doc = std::exchange(other.Doc, TextDocument{});
        }
        return *this;
    }
    OwnedDocument(const OwnedDocument&) = delete;
    OwnedDocument& operator=(const OwnedDocument&) = delete;
    ~OwnedDocument() { FreeLines(Doc); }
};

// ---- line queries ---------------------------------------------------------
// A search of one line list (never of the Children) by first token, and
// optionally by value: as text (the Rest, trimmed) or, in numeric mode, as
// the 16-bit number of the first token of the Rest.  Found tells whether
// the cursor's latest search found a line, as the result does; a search
// with another cursor leaves it alone.  An exhausted cursor stays so.
struct LineCursor {
    DocLine* Next = nullptr;   // the next line to look at
    std::string Pattern;       // key token, optionally followed by a value
    bool Numeric = false;
    bool Found = false;        // the latest search found a line
};

DocLine* FindFirstLine(LineCursor& cursor, const LineList& list, const std::string& pattern, bool numeric);
DocLine* FindNextLine(LineCursor& cursor);

// Editing a document in memory (SaveDocument writes it back).  The viewer
// calls none of these, nor the numeric search.
// The Rest of the first child of parent whose token is the key's first
// token; found tells whether there is one (an empty result may be either).
std::string GetValue(DocLine& parent, const std::string& key, bool& found);
// Sets that child's Rest to value; without one, adds it (InsertLine) when
// create is set.  Returns whether the child was there.
bool SetValue(DocLine& parent, const std::string& key, const std::string& value, bool create);
void InsertLine(DocLine& parent, const std::string& token, const std::string& rest, const std::string& comment);
void AppendBlock(LineList& list, const std::string& openLine, const std::string& closeLine, uint8_t indent);

// ---- dump -----------------------------------------------------------------
void DumpLines(const LineList& list, uint8_t depth);          // standard output
std::string DumpLinesToString(const LineList& list, uint8_t depth);
void SaveDocument(const TextDocument& doc, const std::string& name);

}  // namespace textdoc
