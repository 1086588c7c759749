// shpdump — loads a keyword-structured text file with the text reader and
// prints every line as it was read (kind, indentation, token, rest,
// comment), or writes the document back with --save.  The keywords are the
// scene file's unless --keyword options name others.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "scene/loader.h"
#include "textdoc/textdoc.h"

namespace {

const char* Usage =
    "usage: shpdump [--keyword RULE]... [--save OUT] FILE\n"
    "Loads FILE with the structured text reader and prints each line as it was\n"
    "read: kind (N keyword, B block, S middle, E end, _ no token, U unknown),\n"
    "indentation, token, rest and comment, separated by \" - \".\n"
    "  --keyword RULE  read with RULE instead of the scene keywords (#object/#end,\n"
    "                  point, face, subobj, pixelcyl); repeat for more, in order.\n"
    "                  RULE is KEY, OPEN/CLOSE or OPEN/MIDDLE/CLOSE; a part may\n"
    "                  list alternatives separated by commas (if,when/else/end)\n"
    "  --save OUT      write the document back to OUT (CR LF line ends) instead\n"
    "                  of printing it\n"
    "  --help          this text\n"
    "  --version       the version\n";

struct Options {
    std::vector<std::string> Keywords;
    std::string SavePath;
    bool Save = false;
    std::string File;
};

[[noreturn]] void BadUsage(const std::string& message) {
    plat::RaiseFatal(2, "shpdump: " + message + "\nTry 'shpdump --help'.", false);
}

// "--name VALUE" or "--name=VALUE"; true when args[i] is that option.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const char* name, std::string& value) {
    const std::string& a = args[i];
    const size_t n = std::strlen(name);
    if (a.compare(0, n, name) != 0) return false;
    if (a.size() == n) {
        if (i + 1 >= args.size()) BadUsage(std::string("option ") + name + " needs a value");
        value = args[++i];
        return true;
    }
    if (a[n] != '=') return false;
    value = a.substr(n + 1);
    return true;
}

const char* Reason(int code) {
    switch (code) {
        case plat::ErrFileNotFound: return "no such file";
        case plat::ErrAccessDenied: return "access denied";
        case plat::ErrReadPastEnd: return "read failed";
        case plat::ErrWriteFailed: return "write failed";
        case plat::ErrOutOfMemory: return "out of memory";
    }
    return "failed";
}

// The run-time error as a message of this tool; the exit code stays its number.
[[noreturn]] void FileFailed(const char* what, const std::string& name, const plat::RuntimeError& e) {
    plat::RaiseFatal(e.Code,
                     std::string("shpdump: cannot ") + what + " " + name + ": " + Reason(e.Code) + " (" +
                         plat::RuntimeErrorLine(e) + ")",
                     false);
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    bool haveFile = false, optionsDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (!optionsDone && a == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!optionsDone && a == "--version") {
            std::printf("shpdump %s\n", SHPVIEW_VERSION);
            return 0;
        }
        if (!optionsDone && a == "--") {
            optionsDone = true;
        } else if (!optionsDone && TakeValue(args, i, "--keyword", value)) {
            o.Keywords.push_back(value);
        } else if (!optionsDone && TakeValue(args, i, "--save", value)) {
            if (value.empty()) BadUsage("--save needs a file name");
            o.SavePath = value;
            o.Save = true;
        } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
            BadUsage("unknown option " + a);
        } else {
            if (haveFile) BadUsage("more than one FILE: " + o.File + ", " + a);
            o.File = a;
            haveFile = true;
        }
    }
    if (!haveFile) BadUsage("no FILE given");

    textdoc::TextDocument doc;
    textdoc::KeywordTable table;
    textdoc::InitKeywordTable(table);
    for (const std::string& k : o.Keywords) textdoc::AddKeyword(table, k);
    try {
        if (o.Keywords.empty()) scene::LoadSceneDocument(doc, o.File);
        else textdoc::LoadDocument(doc, table, o.File);
    } catch (const plat::RuntimeError& e) {
        textdoc::FreeKeywordTable(table);
        FileFailed("read", o.File, e);
    }
    textdoc::FreeKeywordTable(table);

    try {
        if (o.Save) textdoc::SaveDocument(doc, o.SavePath);
        else textdoc::DumpLines(doc, 0);
    } catch (const plat::RuntimeError& e) {
        textdoc::FreeLines(doc);
        FileFailed("write", o.Save ? o.SavePath : std::string("standard output"), e);
    }
    textdoc::FreeLines(doc);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(Main, argc, argv); }
