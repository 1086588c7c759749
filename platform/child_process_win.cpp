// child processes on Windows: CreateProcessW with a command line quoted so
// that the child's argument parsing gives back each argument as it was,
// its standard input a pipe from us, its standard output NUL.
#include "platform/child_process.h"
#include "platform/child_process_win.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/wide_names_win.h"

namespace plat {

namespace {

bool Runnable(const std::string& path) {
    const DWORD a = ::GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// path itself, or with .exe or .com, when one can be run.
std::string WithExtension(const std::string& path) {
    for (const char* ext : {"", ".exe", ".com"})
        if (Runnable(path + ext)) return path + ext;
    return "";
}

// One argument as the Microsoft C run-time's parser reads it back:
// quoted when it holds a space, a tab or a quote (or is empty), a quote
// escaped with a backslash, backslashes doubled only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') line.append(2 * backslashes + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

int WaitFor(void* process, std::string* reason) {
    HANDLE h = static_cast<HANDLE>(process);
    DWORD code = 0;
    if (::WaitForSingleObject(h, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(h, &code)) {
        if (reason) *reason = ReasonText(LastErrno());
        ::CloseHandle(h);
        return -1;
    }
    ::CloseHandle(h);
    // An exception that ended the program (an access violation, say) is
    // its NTSTATUS code.
    if (code >= 0xC0000000u) {
        char text[48];
        std::snprintf(text, sizeof text, "ended by exception 0x%08lX", static_cast<unsigned long>(code));
        if (reason) *reason = text;
        return -1;
    }
    return int(code);
}

}  // namespace

std::wstring CommandLineOf(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& a : args) {
        if (!line.empty()) line += L' ';
        AppendQuoted(line, Widen(a));
    }
    return line;
}

ChildProcess::~ChildProcess() {
    if (Input >= 0) ::_close(Input);
    if (Process) WaitFor(Process, nullptr);
    Forget(Slot);
}

std::string HowToInstall(const std::string& program, const std::string&) {
    return "Windows: install " + program + " and put the folder of " + program + ".exe on PATH";
}

std::string FindProgram(const std::string& program) {
    if (program.find_first_of("/\\:") != std::string::npos) return WithExtension(program);
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size() && !dirs.empty()) {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty()) {
            if (std::string found = WithExtension(dir + "/" + program); !found.empty()) return found;
        }
        start = end + 1;
    }
    return "";
}

bool StartChild(ChildProcess& child, const std::vector<std::string>& args, std::string* reason) {
    auto fail = [reason](int err) {
        if (reason) *reason = ReasonText(err);
        return false;
    };
    if (args.empty()) return fail(EINVAL);
    const std::string path = FindProgram(args[0]);
    if (path.empty()) return fail(ENOENT);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) return fail(LastErrno());
    ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
    HANDLE err = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_ERROR_HANDLE), ::GetCurrentProcess(), &err, 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = readEnd;
    start.hStdOutput = nul;
    start.hStdError = err;
    PROCESS_INFORMATION info{};
    std::wstring line = CommandLineOf(args);
    // A process group of its own: Ctrl-C at the console reaches only us,
    // and the interrupt handler ends it (interrupt.h).
    const BOOL made = ::CreateProcessW(Widen(path).c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &start, &info);
    const int madeErr = made ? 0 : LastErrno();
    ::CloseHandle(readEnd);
    if (nul != INVALID_HANDLE_VALUE) ::CloseHandle(nul);
    if (err) ::CloseHandle(err);
    if (!made) {
        ::CloseHandle(writeEnd);
        return fail(madeErr);
    }
    ::CloseHandle(info.hThread);
    child.Pid = int(info.dwProcessId);
    child.Process = info.hProcess;
    child.Input = ::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    child.Slot = EndOnInterrupt(child.Pid);
    return true;
}

bool WriteToChild(ChildProcess& child, const void* data, size_t size, std::string* reason) {
    const int err = WriteAll(child.Input, data, size);
    if (err != 0 && reason)
        *reason = err == EPIPE || err == EINVAL ? "the program ended before it had all its input" : ReasonText(err);
    return err == 0;
}

int FinishChild(ChildProcess& child, std::string* reason) {
    if (child.Input >= 0) ::_close(child.Input);
    child.Input = -1;
    void* process = child.Process;
    child.Process = nullptr;
    child.Pid = -1;
    const int code = process ? WaitFor(process, reason) : -1;
    Forget(child.Slot);
    child.Slot = -1;
    return code;
}

}  // namespace plat
