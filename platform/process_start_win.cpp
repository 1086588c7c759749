// Windows: the arguments from the UTF-16 command line, binary standard
// streams, UTF-8 on the console.
#include "platform/process_start.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/letter_case.h"
#include "platform/wide_names_win.h"

namespace plat {

void StartProcess(int& argc, char**& argv, ProgramArguments& keep) {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // On failure argc and argv stay as the caller passed them.
    if (!wide) return;
    keep.Texts.clear();
    for (int i = 0; i < count; ++i) keep.Texts.push_back(Narrow(wide[i]));
    ::LocalFree(wide);
    keep.Pointers.clear();
    // A second loop, because Texts moves its strings as it grows, and a short string keeps its
    // characters inside itself. From here on keep must stay unchanged and outlive every use of
    // argv.
    for (std::string& t : keep.Texts) keep.Pointers.push_back(t.data());
    keep.Pointers.push_back(nullptr);
    argc = count;
    argv = keep.Pointers.data();
}

void EndProcess(int code) {
    // Only this process on its console: nobody started it from one.
    DWORD processes[2];
    // The call returns the number of processes even when it exceeds the array, so two slots are
    // enough; 0 means it failed, and then nothing waits.
    if (code == 0 || ::GetConsoleProcessList(processes, 2) != 1) return;
    std::fflush(stdout);
    std::fputs("Press Enter to close this window.", stderr);
    std::fflush(stderr);
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    ::FlushConsoleInputBuffer(in);
    wchar_t buf[64];
    DWORD n = 0;
    ::ReadConsoleW(in, buf, 64, &n, nullptr);
}

std::string ProgramBaseName(const char* argv0) {
    if (!argv0 || !*argv0) return "shpview";
    std::string name = argv0;
    // The colon covers a drive without a slash, as in "C:tool.exe".
    size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // A name that is just ".exe" is kept, as cutting it would leave nothing.
    if (name.size() > 4 && SameIgnoringCase(name.substr(name.size() - 4), ".exe")) name.resize(name.size() - 4);
    return name.empty() ? "shpview" : name;
}

}  // namespace plat
