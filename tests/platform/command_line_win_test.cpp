// How a Windows command line carries arguments to a child, and the names
// the programs go by.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/child_process_win.h"
#include "platform/process_start.h"
#include "platform/wide_names_win.h"

namespace {

// Feeds the line to the system's own splitter, so the tests compare against what a program using
// it would see. The array and its strings are one block, so each entry is copied out before that
// block is freed.
std::vector<std::string> SplitBack(const std::wstring& line) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(plat::Narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

}  // namespace

TEST(CommandLine, EveryArgumentComesBackAsItWas) {
    const std::vector<std::vector<std::string>> cases = {
        {"ffmpeg", "-i", "-", "out.mp4"},
        {"ffmpeg", "C:\\My Videos\\a b.mp4", ""},
        {"ffmpeg", "say \"hi\"", "trailing\\", "dir with space\\", "\\\\server\\share\\x"},
        {"ffmpeg", "a\\\\\"b", "tab\there", "Bilder-ö €"},
    };
    // Spaces force quotes, and a trailing backslash as in "dir with space\" must then not swallow
    // the closing quote.
    for (const auto& args : cases) EXPECT_EQ(SplitBack(plat::CommandLineOf(args)), args);
    // A round trip would also pass with every argument quoted; this pins quotes to the argument
    // that needs them.
    EXPECT_EQ(plat::CommandLineOf({"ffmpeg", "-y", "a b"}), L"ffmpeg -y \"a b\"");
}

TEST(ProgramName, TheLastComponentWithoutExe) {
    const struct {
        const char* Given;
        const char* Name;
    } cases[] = {
        {"C:\\Programs\\shpview\\shpdump.exe", "shpdump"},
        {"Z:/work/shprender.EXE", "shprender"},
        {"shpcheck", "shpcheck"},
        {"D:pcxinfo.exe", "pcxinfo"},
        {"", "shpview"},
    };
    // A drive's colon ends the path part just as either slash does.
    for (const auto& c : cases) EXPECT_EQ(plat::ProgramBaseName(c.Given), c.Name) << c.Given;
}
