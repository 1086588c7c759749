// console on Windows.  Standard input is read in one of two ways: a console
// gives its key presses as events, read without waiting; a pipe or a file
// is read by a thread of its own, since nothing tells without blocking
// whether a pipe has bytes (PeekNamedPipe fails on some pipes, those from
// a Linux program under wine among them).  The bytes are UTF-8 either way.
#include "platform/console.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/wide_names_win.h"

namespace plat {
namespace {

struct Input {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::string Pending;       // bytes read ahead of the next line
    bool AtEnd = false;
    bool Started = false;
    bool Console = false;      // standard input is a console: events, no thread
    DWORD SavedMode = 0;
    bool KeysMode = false;
};

Input& In() {
    static Input input;
    return input;
}

HANDLE StdinHandle() { return ::GetStdHandle(STD_INPUT_HANDLE); }

bool IsConsole(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

void ReaderThread(HANDLE h) {
    Input& in = In();
    char buf[4096];
    for (;;) {
        DWORD n = 0;
        const bool ok = ::ReadFile(h, buf, sizeof buf, &n, nullptr);
        std::lock_guard<std::mutex> hold(in.Lock);
        if (!ok || n == 0) {
            in.AtEnd = true;
            in.Arrived.notify_all();
            return;
        }
        in.Pending.append(buf, n);
        in.Arrived.notify_all();
    }
}

// Begins reading standard input, once; called with the lock held.
void Start(Input& in) {
    if (in.Started) return;
    in.Started = true;
    HANDLE h = StdinHandle();
    if (!h || h == INVALID_HANDLE_VALUE) {
        in.AtEnd = true;
    } else if (IsConsole(h)) {
        in.Console = true;
    } else {
        std::thread(ReaderThread, h).detach();
    }
}

// The key presses waiting in the console, as text (Enter as a newline);
// called with the lock held.
void TakeConsoleKeys(Input& in) {
    if (!in.Console) return;
    HANDLE h = StdinHandle();
    for (;;) {
        DWORD count = 0;
        if (!::GetNumberOfConsoleInputEvents(h, &count) || count == 0) return;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!::ReadConsoleInputW(h, records, count < 64 ? count : 64, &got) || got == 0) return;
        std::wstring typed;
        for (DWORD i = 0; i < got; ++i) {
            const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
            if (records[i].EventType != KEY_EVENT || !k.bKeyDown || k.uChar.UnicodeChar == 0) continue;
            const wchar_t c = k.uChar.UnicodeChar == L'\r' ? L'\n' : k.uChar.UnicodeChar;
            typed.append(k.wRepeatCount ? k.wRepeatCount : 1, c);
        }
        in.Pending += Narrow(typed);
    }
}

// A line typed at the console, edited and echoed as the console does.
void ReadConsoleLine(Input& in) {
    HANDLE h = StdinHandle();
    wchar_t buf[1024];
    DWORD n = 0;
    if (!::ReadConsoleW(h, buf, DWORD(std::size(buf)), &n, nullptr) || n == 0) {
        in.AtEnd = true;
        return;
    }
    std::string text = Narrow(std::wstring(buf, n));
    // Ctrl-Z at the start of a line is the console's end of input.
    if (!text.empty() && text[0] == '\x1a') {
        in.AtEnd = true;
        return;
    }
    in.Pending += text;
}

void RestoreConsole(Input& in) {
    if (in.KeysMode) {
        ::SetConsoleMode(StdinHandle(), in.SavedMode);
        in.KeysMode = false;
    }
}

bool LineIn(const Input& in) { return in.Pending.find('\n') != std::string::npos || in.AtEnd; }

}  // namespace

void InitConsole() {
    // The C library of Windows has no line buffering: a console gets every
    // byte at once, a pipe or a file whole blocks (WriteLine flushes).
    if (StdoutIsTerminal()) std::setvbuf(stdout, nullptr, _IONBF, 0);
    else std::setvbuf(stdout, nullptr, _IOFBF, 1 << 14);
    ::SetConsoleOutputCP(CP_UTF8);
}

bool StdinIsTerminal() { return IsConsole(StdinHandle()); }
bool StdoutIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }

void BeginKeyPolling() {
    Input& in = In();
    std::lock_guard<std::mutex> hold(in.Lock);
    Start(in);
    if (!in.Console || in.KeysMode || !::GetConsoleMode(StdinHandle(), &in.SavedMode)) return;
    // Key events only: no line editing, and Ctrl-C still ends the program.
    const DWORD keys = (in.SavedMode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                               ENABLE_WINDOW_INPUT)) | ENABLE_PROCESSED_INPUT;
    if (::SetConsoleMode(StdinHandle(), keys)) {
        in.KeysMode = true;
        ::FlushConsoleInputBuffer(StdinHandle());
    }
}

void EndKeyPolling() {
    Input& in = In();
    std::lock_guard<std::mutex> hold(in.Lock);
    RestoreConsole(in);
}

bool StdinKeyWaiting() {
    Input& in = In();
    std::lock_guard<std::mutex> hold(in.Lock);
    Start(in);
    TakeConsoleKeys(in);
    return !in.Pending.empty();
}

bool StdinLineReady() {
    Input& in = In();
    std::lock_guard<std::mutex> hold(in.Lock);
    Start(in);
    TakeConsoleKeys(in);
    return LineIn(in);
}

bool StdinLineWithin(int milliseconds) {
    Input& in = In();
    std::unique_lock<std::mutex> hold(in.Lock);
    Start(in);
    TakeConsoleKeys(in);
    if (LineIn(in)) return true;
    if (in.Console) {
        hold.unlock();
        ::WaitForSingleObject(StdinHandle(), DWORD(milliseconds));
        hold.lock();
        TakeConsoleKeys(in);
        return LineIn(in);
    }
    in.Arrived.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return LineIn(in); });
    return LineIn(in);
}

std::string StdinReadLine() {
    Input& in = In();
    std::unique_lock<std::mutex> hold(in.Lock);
    Start(in);
    TakeConsoleKeys(in);
    RestoreConsole(in);   // the rest of the line is edited as the console does
    for (;;) {
        size_t nl = in.Pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = in.Pending.substr(0, nl);
            in.Pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (in.AtEnd) {
            std::string line;
            line.swap(in.Pending);
            return line;
        }
        if (in.Console) {
            ReadConsoleLine(in);   // only this thread reads the console
        } else {
            in.Arrived.wait(hold, [&] { return LineIn(in); });
        }
    }
}

void WriteLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace plat
