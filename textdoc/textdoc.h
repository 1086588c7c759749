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
#include <string>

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

std::string IntToStr(int32_t n);
std::string IntToStrWidth(int32_t n, uint8_t width);
uint8_t MismatchPos(const std::string& a, const std::string& b);
std::string ChangeExt(const std::string& name, const std::string& ext);
std::string ExtractDir(const std::string& path);
std::string Quote(const std::string& text);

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

struct LineList {
    DocLine* Head = nullptr;
    DocLine* Tail = nullptr;
};

struct DocLine {
    DocLine* Next = nullptr;
    uint8_t Indent = 0;
    std::string Token;     // at most 64
    std::string Rest;      // at most 128
    std::string Comment;   // at most 128
    LineKind Kind = LineUnknown;
    LineList Children;
    // Where the line came from, for the scene checker: its 1-based line
    // number in the file (0 for lines made in memory), and what was cut.
    int32_t Number = 0;
    bool LineCut = false;  // the physical line was longer than 255 characters
    bool RestCut = false;  // Rest was longer than 128 characters
};

using TextDocument = LineList;

void InitLineList(LineList& list);
DocLine* AppendLine(LineList& list);
void FreeLines(LineList& list);     // iterative, any depth
// Reads the file (name resolved as every file name is).  Run-time error 2
// when it does not exist, another run-time error when reading fails.
void LoadDocument(TextDocument& doc, const KeywordTable& table, const std::string& name);
// The same rules on bytes in memory (tests, fuzzing).
void LoadDocumentFromBytes(TextDocument& doc, const KeywordTable& table, const uint8_t* data, size_t size);

// ---- line queries ---------------------------------------------------------
struct LineCursor {
    DocLine* Next = nullptr;
    std::string Pattern;
    bool Numeric = false;
};

extern bool LineFound;

DocLine* FindFirstLine(LineCursor& cursor, const LineList& list, const std::string& pattern, bool numeric);
DocLine* FindNextLine(LineCursor& cursor);
std::string GetValue(DocLine& parent, const std::string& key);
void SetValue(DocLine& parent, const std::string& key, const std::string& value, bool create);
void InsertLine(DocLine& parent, const std::string& token, const std::string& rest, const std::string& comment);
void AppendBlock(LineList& list, const std::string& openLine, const std::string& closeLine, uint8_t indent);

// ---- dump -----------------------------------------------------------------
void DumpLines(const LineList& list, uint8_t depth);          // standard output
std::string DumpLinesToString(const LineList& list, uint8_t depth);
void SaveDocument(const TextDocument& doc, const std::string& name);

}  // namespace textdoc
