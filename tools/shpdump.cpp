// shpdump — loads a keyword-structured text file with the text reader and
// prints every line as it was read (kind, indentation, token, rest,
// comment), or writes the document back with --save.  FILE "-" is
// standard input.  The keywords are the scene file's unless --keyword
// options name others.

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/options.h"
#include "scene/loader.h"
#include "textdoc/textdoc.h"

namespace {

const char* Usage =
    "usage: shpdump [--keyword RULE]... [--save OUT] [FILE]\n"
    "Loads FILE with the structured text reader and prints each line as it was\n"
    "read: kind (N keyword, B block, S middle, E end, _ no token, U unknown),\n"
    "indentation, token, rest and comment, separated by \" - \".  FILE - (or no\n"
    "FILE when standard input is not a terminal) reads standard input.  On a\n"
    "terminal, control characters are shown as \\xHH.\n"
    "  --keyword RULE  read with RULE instead of the scene keywords (#object/#end,\n"
    "                  point, face, subobj, pixelcyl); repeat for more, in order.\n"
    "                  RULE is KEY, OPEN/CLOSE or OPEN/MIDDLE/CLOSE; a part may\n"
    "                  list alternatives separated by commas (if,when/else/end)\n"
    "  --save OUT      write the document back to OUT (CR LF line ends) instead\n"
    "                  of printing it\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

const plat::ProgramUsage Program{"shpdump", Usage};

struct Options {
    std::vector<std::string> Keywords;
    std::string SavePath;
    bool Save = false;
    std::string File;      // "-": standard input
};

// Splits text at each separator character; the pieces may be empty.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces{""};
    for (char c : text) {
        if (c == separator) pieces.emplace_back();
        else pieces.back() += c;
    }
    return pieces;
}

// What is wrong with a --keyword rule, or "" when nothing is.  Each part
// is a list of alternatives separated by commas or blanks, and each
// alternative must be one token as the reader splits a line (a word, a
// #word, a number or one sign): "a.b" would match "a" and "b" instead.
std::string RuleFault(const std::string& rule) {
    const std::string quoted = "keyword rule '" + rule + "'";
    if (rule.empty()) return "empty keyword rule";
    if (rule.size() > 255) return quoted + " is longer than 255 characters";
    const std::vector<std::string> parts = Split(rule, '/');
    if (parts.size() > 3) return quoted + " has more than three parts (KEY, OPEN/CLOSE or OPEN/MIDDLE/CLOSE)";
    for (const std::string& part : parts) {
        if (textdoc::Trim(part).empty()) return quoted + " has an empty part";
        for (const std::string& alternatives : Split(part, ',')) {
            std::string rest = textdoc::Trim(alternatives);
            if (rest.empty()) return quoted + " has an empty alternative";
            while (!rest.empty()) {
                const size_t blank = rest.find_first_of(" \t");
                const std::string word = rest.substr(0, blank);
                rest = blank == std::string::npos ? std::string() : textdoc::Trim(rest.substr(blank));
                std::string after = word;
                if (textdoc::NextToken(after) != word || !after.empty())
                    return quoted + ": '" + word + "' is not one token (a word, #word, number or sign)";
            }
        }
    }
    return "";
}

// The reason a file could not be read: the reader takes only regular files
// and calls anything else missing (run-time error 2); say what it is.
std::string Reason(const std::string& name, const plat::RuntimeError& e) {
    const auto path = plat::ResolveName(name);
    if (e.Code != plat::ErrFileNotFound || !path) return e.Reason;
    const std::string kind = plat::NotRegularFileText(*path);
    return kind.empty() ? e.Reason : kind;
}

// The run-time error as a message of this tool; the exit code stays its number.
[[noreturn]] void FileFailed(const char* what, const std::string& name, const std::string& reason,
                             const plat::RuntimeError& e) {
    plat::RaiseCannot("shpdump", what, name, reason, e);
}

std::vector<uint8_t> ReadStandardInput() {
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, stdin);
        if (n == 0 && std::ferror(stdin)) {
            if (errno != EINTR) plat::RaiseRuntimeError(plat::ErrReadPastEnd, "shpdump.stdin");
            std::clearerr(stdin);
            continue;
        }
        if (n == 0) return data;
        // Held only while the document is read, as a file's bytes are.
        plat::ChargeMemory(uint64_t(data.size()) + uint64_t(n), "shpdump.stdin");
        plat::ReleaseMemory(uint64_t(data.size()) + uint64_t(n));
        data.insert(data.end(), buf, buf + n);
    }
}

// Control characters as \xHH, so that a file cannot drive the terminal;
// the line ends of the dump stay.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(b));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void PrintDocument(const textdoc::TextDocument& doc) {
    if (!plat::StdoutIsTerminal()) {
        textdoc::DumpLines(doc, 0);  // the bytes as they stand
        return;
    }
    const std::string text = Escaped(textdoc::DumpLinesToString(doc, 0));
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        plat::RaiseRuntimeError(plat::ErrWriteFailed, "DumpLines");
}

bool ParseOptions(int argc, char** argv, Options& o) {
    plat::CommandLine line;
    if (!plat::ParseCommandLine(Program, argc, argv, {{"keyword", 0, true}, {"save", 0, true}}, line)) return false;
    for (const plat::GivenOption& opt : line.Options) {
        if (opt.Name == "keyword") {
            const std::string fault = RuleFault(opt.Value);
            if (!fault.empty()) plat::UsageError(Program, fault);
            o.Keywords.push_back(opt.Value);
        } else if (opt.Name == "save") {
            if (opt.Value.empty()) plat::UsageError(Program, "--save needs a file name");
            o.SavePath = opt.Value;
            o.Save = true;
        }
    }
    o.File = plat::OptionalOperand(Program, line, "FILE");
    if (o.File.empty()) {
        if (plat::StdinIsTerminal()) plat::UsageError(Program, "no FILE given (and standard input is a terminal)");
        o.File = "-";
    }
    return true;
}

int Main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 0;

    const bool fromStdin = o.File == "-";
    const std::string shownName = fromStdin ? std::string("standard input") : o.File;
    textdoc::OwnedDocument doc;
    textdoc::OwnedKeywordTable table;
    for (const std::string& k : o.Keywords) textdoc::AddKeyword(table.Table, k);
    try {
        if (fromStdin) {
            const std::vector<uint8_t> data = ReadStandardInput();
            textdoc::LoadDocumentFromBytes(doc.Doc, o.Keywords.empty() ? scene::SceneKeywords() : table.Table,
                                           data.data(), data.size());
        } else if (o.Keywords.empty()) {
            scene::LoadSceneDocument(doc.Doc, o.File);
        } else {
            textdoc::LoadDocument(doc.Doc, table.Table, o.File);
        }
    } catch (const plat::RuntimeError& e) {
        FileFailed("read", shownName, fromStdin ? e.Reason : Reason(o.File, e), e);
    }

    try {
        if (o.Save) textdoc::SaveDocument(doc.Doc, o.SavePath);
        else PrintDocument(doc.Doc);
    } catch (const plat::RuntimeError& e) {
        const std::string target = o.Save ? o.SavePath : std::string("standard output");
        FileFailed("write", target, e.Reason, e);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
