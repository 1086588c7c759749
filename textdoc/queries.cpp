// Searching one line list by first token (and optionally value), and the
// small editing operations on documents in memory.
#include "textdoc/scan.h"

namespace textdoc {

namespace {

// The 16-bit value of the first token of text, as the numeric search reads it.
int16_t NumberOfFirstToken(std::string_view text, bool& ok) {
    std::string token(TakeToken(text));
    return StrToInt16(NormalizeNumber(token), ok);
}

}  // namespace

DocLine* FindFirstLine(LineCursor& cursor, const LineList& list, const std::string& pattern, bool numeric) {
    cursor.Next = list.Head;
    cursor.Pattern = CutText(pattern);
    cursor.Numeric = numeric;
    return FindNextLine(cursor);
}

DocLine* FindNextLine(LineCursor& cursor) {
    std::string_view split = cursor.Pattern;
    const std::string_view key = TakeToken(split);
    std::string value(TrimView(split));
    // Numeric mode: the wanted number, and whether the value converts (a
    // value that does not is wanted as 0 and matches lines that do not
    // convert either).
    int16_t wanted = 0;
    bool wantedOk = false;
    if (cursor.Numeric) {
        std::string_view first = value;
        value = NormalizeNumber(std::string(TakeToken(first)));
        if (!value.empty()) wanted = StrToInt16(value, wantedOk);
    }

    DocLine* line = cursor.Next;
    for (; line; line = line->Next) {
        if (line->Token != key) continue;
        if (value.empty()) break;
        if (!cursor.Numeric) {
            if (TrimView(line->Rest) == value) break;
        } else {
            bool ok;
            int16_t n = NumberOfFirstToken(line->Rest, ok);
            if ((!ok && !wantedOk) || (ok && n == wanted)) break;
        }
    }
    cursor.Found = line != nullptr;
    cursor.Next = line ? line->Next : nullptr;
    return line;
}

namespace {

DocLine* FindChild(DocLine& parent, const std::string& key) {
    std::string_view k = CutView(key, MaxText);
    const std::string_view token = TakeToken(k);
    for (DocLine* line = parent.Children.Head; line; line = line->Next)
        if (line->Token == token) return line;
    return nullptr;
}

}  // namespace

std::string GetValue(DocLine& parent, const std::string& key, bool& found) {
    DocLine* line = FindChild(parent, key);
    found = line != nullptr;
    return line ? std::string(line->Rest) : std::string();
}

bool SetValue(DocLine& parent, const std::string& key, const std::string& value, bool create) {
    DocLine* line = FindChild(parent, key);
    if (line) {
        SetRest(*line, CutView(value, MaxText));
    } else if (create) {
        std::string_view k = CutView(key, MaxText);
        InsertLine(parent, std::string(TakeToken(k)), value, std::string());
    }
    return line != nullptr;
}

void InsertLine(DocLine& parent, const std::string& token, const std::string& rest, const std::string& comment) {
    DocLine* line = NewLine(parent.Children);
    line->Indent = static_cast<uint8_t>(parent.Indent + 4);
    SetToken(*line, token);
    SetRest(*line, CutView(rest, MaxText));
    SetComment(*line, comment);
    line->Kind = LineNormal;

    LineList& kids = parent.Children;
    if (!kids.Head) {
        kids.Head = kids.Tail = line;
    } else if (kids.Head == kids.Tail) {
        line->Next = kids.Head;
        kids.Head = line;
    } else {
        // Directly before the last child: a block's closing line stays last.
        DocLine* before = kids.Head;
        while (before->Next != kids.Tail) before = before->Next;
        line->Next = kids.Tail;
        before->Next = line;
    }
}

void AppendBlock(LineList& list, const std::string& openLine, const std::string& closeLine, uint8_t indent) {
    DocLine* empty = AppendLine(list);
    empty->Indent = indent;
    empty->Kind = LineEmpty;

    auto fill = [indent](DocLine& line, const std::string& text, LineKind kind) {
        std::string_view rest = CutView(text, MaxText);
        SetToken(line, TakeToken(rest));
        SetRest(line, rest);
        line.Indent = indent;
        line.Kind = kind;
    };
    DocLine* block = AppendLine(list);
    fill(*block, openLine, LineBlock);
    fill(*AppendLine(block->Children), closeLine, LineEnd);
}

}  // namespace textdoc
