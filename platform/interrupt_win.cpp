// interrupts on Windows: Ctrl-C, Ctrl-Break and closing the console reach
// the program as a console control event, on a thread of the system's own
// (SetConsoleCtrlHandler).  That thread ends the helper programs, removes
// the paths of the table and ends the program with STATUS_CONTROL_C_EXIT,
// as a program that does not catch Ctrl-C ends.  A step held with
// HeldInterrupts finishes first: the handler waits for the lock it holds.
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/wide_names_win.h"

namespace plat {

namespace {

enum SlotKind : int { Free = 0, Claimed, Path, Process };

struct Slot {
    std::atomic<int> Kind{Free};
    HANDLE Handle = nullptr;   // of the process
    std::string Text;          // the path
};

// The process-wide state (see interrupt.h).
Slot Slots[RemovalSlots];
std::atomic<bool> LineShown{false};
std::atomic<bool> Installed{false};
std::recursive_mutex Held;   // taken by HeldInterrupts and by the handler

int Claim() {
    for (int i = 0; i < RemovalSlots; ++i) {
        int expected = Free;
        if (Slots[i].Kind.compare_exchange_strong(expected, Claimed)) return i;
    }
    return -1;
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    Held.lock();   // never given back: the program ends here
    for (Slot& s : Slots) {
        if (s.Kind.load() != Process) continue;
        ::TerminateProcess(s.Handle, STATUS_CONTROL_C_EXIT);
        ::WaitForSingleObject(s.Handle, INFINITE);
    }
    for (Slot& s : Slots)
        if (s.Kind.load() == Path) RemoveTree(s.Text.c_str());
    if (LineShown.load()) {
        static const char clear[] = "\r\033[K";
        DWORD n;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), clear, sizeof clear - 1, &n, nullptr);
    }
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void CatchInterrupts() {
    if (Installed.exchange(true)) return;
    ::SetConsoleCtrlHandler(OnControl, TRUE);
}

int RemoveOnInterrupt(const std::string& path, std::string* reason) {
    const std::string full = AbsolutePath(path);
    const int i = Claim();
    if (i < 0) {
        if (reason) *reason = "too many files are being written at once";
        return -1;
    }
    Slots[i].Text = full;
    Slots[i].Kind.store(Path);
    return i;
}

int EndOnInterrupt(int pid) {
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h) return -1;
    const int i = Claim();
    if (i < 0) {
        ::CloseHandle(h);
        return -1;
    }
    Slots[i].Handle = h;
    Slots[i].Kind.store(Process);
    return i;
}

void Forget(int slot) {
    if (slot < 0 || slot >= RemovalSlots) return;
    std::lock_guard<std::recursive_mutex> hold(Held);
    Slot& s = Slots[slot];
    if (s.Kind.load() == Process && s.Handle) ::CloseHandle(s.Handle);
    s.Handle = nullptr;
    s.Text.clear();
    s.Kind.store(Free);
}

void NoteProgressLine(bool onScreen) { LineShown.store(onScreen); }

HeldInterrupts::HeldInterrupts() { Held.lock(); }

HeldInterrupts::~HeldInterrupts() { Held.unlock(); }

bool RemoveTree(const char* path) {
    const std::wstring top = Widen(path);
    const DWORD a = ::GetFileAttributesW(top.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND;
    // A file, or a link to a folder: the entry itself goes, never what it names.
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::SetFileAttributesW(top.c_str(), FILE_ATTRIBUTE_NORMAL);
        return (a & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(top.c_str()) : ::DeleteFileW(top.c_str());
    }
    // Folders to empty, deepest last; each is removed once empty.
    std::vector<std::wstring> pending{top}, emptied;
    bool ok = true;
    while (!pending.empty()) {
        const std::wstring dir = pending.back();
        pending.pop_back();
        emptied.push_back(dir);
        WIN32_FIND_DATAW e;
        HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &e);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring name = e.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring entry = dir + L"\\" + name;
            if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                pending.push_back(entry);
                continue;
            }
            ::SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool gone = (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(entry.c_str())
                                                                              : ::DeleteFileW(entry.c_str());
            ok = ok && gone;
        } while (::FindNextFileW(find, &e));
        ::FindClose(find);
    }
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it) ok = ::RemoveDirectoryW(it->c_str()) && ok;
    return ok;
}

}  // namespace plat
