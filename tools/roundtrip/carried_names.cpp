/*
 * Checks that a set of files, and the file names written in its scene files, stay inside one
 * folder. CarriedSetProblem first goes through the files' own names, then has NamesProblem read
 * the text of each scene file; the first problem found is returned as a message, and an empty
 * string means there is none. Both passes rely on InsideName, whose normalized spelling also
 * serves as the key for finding duplicates. A name in a scene file is judged by its form alone,
 * not by whether the set holds such a file.
 */
#include "tools/roundtrip/carried_names.h"

#include <unordered_map>

namespace roundtrip {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The name as it may be shown in one line: control characters as "?".
std::string Shown(const std::string& name) {
    std::string s = "\"";
    // Without the cast, bytes above 127 would be negative where char is signed and would turn into
    // "?" too.
    for (char c : name) s += uint8_t(c) < 32 || c == 127 ? '?' : c;
    return s + "\"";
}

// The size test must come first, since size() - 3 would wrap for a shorter name.
bool IsSceneFile(const std::string& name) {
    return name.size() >= 4 && Upper(name[name.size() - 3]) == 'S' && Upper(name[name.size() - 2]) == 'H' &&
           Upper(name[name.size() - 1]) == 'P' && name[name.size() - 4] == '.';
}

// The names a scene file's "face" and "subobj" lines give: every quoted
// text outside comments, and the last word of such a line when it is not
// quoted.  Reading more than the viewer does errs on the safe side.
std::string NamesProblem(const SourceFile& file) {
    const std::string& t = file.Bytes;
    size_t line = 0;
    for (size_t at = 0; at <= t.size();) {
        size_t end = t.find_first_of("\r\n", at);
        if (end == std::string::npos) end = t.size();
        ++line;
        std::vector<std::string> names;
        std::string word, first, last;
        bool quoted = false, lastQuoted = false;
        std::string text;
        for (size_t i = at; i < end; ++i) {
            const char c = t[i];
            if (quoted) {
                // Clearing last keeps an earlier bare word from being taken for the name: a face
                // line with 1 and then "a.pcx" gives only a.pcx. A bare word after the quote
                // counts again, besides the quoted one.
                if (c == '"') quoted = false, names.push_back(text), lastQuoted = true, last.clear();
                else text += c;
            } else if (c == '"') {
                quoted = true;
                text.clear();
            } else if (c == '/' && i + 1 < end && t[i + 1] == '/') {
                // A word that touches the slashes is still pending here and is taken up after the
                // loop. Slashes inside quotes never get this far.
                break;
            } else if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')') {
                if (!word.empty()) {
                    if (first.empty()) first = word;
                    last = word, lastQuoted = false;
                }
                word.clear();
            } else {
                word += c;
            }
        }
        // A quote left open runs to the end of the line, and its text is checked like a closed
        // one.
        if (quoted) names.push_back(text);
        if (!word.empty()) {
            if (first.empty()) first = word;
            last = word, lastQuoted = false;
        }
        std::string key;
        for (char c : first) key += Upper(c);
        // On a line with nothing but the keyword, last equals first, and the keyword is not a
        // name.
        if ((key == "FACE" || key == "SUBOBJ") && !lastQuoted && !last.empty() && last != first) names.push_back(last);
        for (const std::string& n : names) {
            if (n.size() > MaxNameBytes)
                return file.Name + " line " + std::to_string(line) + " names a file by more than " + std::to_string(MaxNameBytes) +
                       " characters";
            std::string inside;
            if (!InsideName(n, inside))
                return file.Name + " line " + std::to_string(line) + " names " + Shown(n) + ", which leaves the folder";
        }
        at = end + 1;
        // CR LF is one line break, which keeps the reported line number right; a lone CR or LF
        // also ends a line.
        if (end < t.size() && t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ++at;
    }
    return "";
}

}  // namespace

// Purely textual, without touching the disk: "tex\..\Wall.pcx" becomes "WALL.PCX", while "../a"
// and "a/.." are refused. On false, inside is left empty.
bool InsideName(const std::string& name, std::string& inside) {
    inside.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        // One "/" is supplied past the end so that the last part is handled like the others.
        const char c = i < name.size() ? name[i] : '/';
        // Refusing ":" rules out drive letters such as "C:".
        if (uint8_t(c) < 32 || c == 127 || c == ':') return false;
        if (c != '/' && c != '\\') {
            part += Upper(c);
            continue;
        }
        if (part == "..") {
            // With no part left to drop, ".." would climb above the folder, even if later parts
            // led back into it.
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    if (parts.empty()) return false;
    for (const std::string& p : parts) inside += (inside.empty() ? "" : "/") + p;
    return true;
}

std::string CarriedSetProblem(const std::vector<SourceFile>& files) {
    // One file named in two spellings is carried twice, the same bytes;
    // two files of one name would leave only the last.
    std::unordered_map<std::string, const SourceFile*> seen;
    for (const SourceFile& f : files) {
        if (f.Folder) continue;
        std::string inside;
        if (f.Name.size() > MaxNameBytes) return "a name of more than " + std::to_string(MaxNameBytes) + " characters";
        if (!InsideName(f.Name, inside)) return "the name " + Shown(f.Name) + " leaves the folder";
        // emplace keeps the first file under a key, so later ones are compared with that one. The
        // pointers hold because files does not change during the call.
        const auto [it, added] = seen.emplace(inside, &f);
        if (!added && it->second->Bytes != f.Bytes) return "two different files are named " + Shown(f.Name);
    }
    for (const SourceFile& f : files)
        if (!f.Folder && IsSceneFile(f.Name)) {
            const std::string problem = NamesProblem(f);
            if (!problem.empty()) return problem;
        }
    return "";
}

}  // namespace roundtrip
