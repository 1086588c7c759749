/*
 * Reads standard input through one buffer, Pending, so that checking for a key or a line never
 * loses bytes. The polling functions add what is available, and StdinReadLine takes a line out,
 * blocking when it must. AtEnd records that no more input will come. BeginKeyPolling switches the
 * terminal to single keys, and the saved settings return on a line read, at exit or on a
 * terminating signal.
 */
#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {
std::string Pending;   // bytes read ahead of the next line
bool AtEnd = false;

// The terminal's own settings while single keys are polled.
struct termios SavedTerminal;
// A sig_atomic_t because the signal handler reads and clears it too.
volatile sig_atomic_t KeysMode = 0;

void RestoreTerminal() {
    if (KeysMode) {
        ::tcsetattr(0, TCSANOW, &SavedTerminal);
        KeysMode = 0;
    }
}

void RestoreAndDie(int sig) {
    RestoreTerminal();
    // With the default action back, raising the signal again ends the process as that signal
    // normally would.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Reads what is available without blocking; returns false when nothing is.
bool ReadAvailable() {
    if (AtEnd) return false;
    struct pollfd p{0, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    // A closed standard input (POLLNVAL) reads as its end.
    if (r <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
    char buf[256];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0) {
        // An interrupted or momentarily empty read is not the end of input; other errors are
        // treated as one.
        if (errno != EINTR && errno != EAGAIN) AtEnd = true;
        return false;
    }
    if (n == 0) {
        AtEnd = true;
        return false;
    }
    Pending.append(buf, size_t(n));
    return true;
}
}  // namespace

void InitConsole() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

bool StdinIsTerminal() { return ::isatty(0) != 0; }
bool StdoutIsTerminal() { return ::isatty(1) != 0; }

void BeginKeyPolling() {
    if (KeysMode || !::isatty(0) || ::tcgetattr(0, &SavedTerminal) != 0) return;
    struct termios keys = SavedTerminal;
    keys.c_lflag &= tcflag_t(~ICANON);   // a key counts at once; echo and signals stay
    // A read returns as soon as one byte is there, with no timer.
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSANOW, &keys) != 0) return;
    // Set only after the switch succeeded, so RestoreTerminal never applies settings that were not
    // saved.
    KeysMode = 1;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(RestoreTerminal);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, RestoreAndDie);
    }
}

void EndKeyPolling() { RestoreTerminal(); }

bool StdinKeyWaiting() {
    if (!Pending.empty()) return true;
    ReadAvailable();
    return !Pending.empty();
}

bool StdinLineReady() {
    // Takes in everything waiting, since a line may arrive in several pieces.
    while (ReadAvailable()) {
    }
    return Pending.find('\n') != std::string::npos || AtEnd;
}

bool StdinLineWithin(int milliseconds) {
    if (StdinLineReady()) return true;
    // The poll ends at the first input or at the timeout, and the buffer is then checked once
    // more.
    struct pollfd p{0, POLLIN, 0};
    ::poll(&p, 1, milliseconds);
    return StdinLineReady();
}

std::string StdinReadLine() {
    RestoreTerminal();   // the rest of the line is edited as the terminal does
    for (;;) {
        size_t nl = Pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = Pending.substr(0, nl);
            Pending.erase(0, nl + 1);
            // Input with CR LF line ends gives the same text: "ok\r\n" returns "ok".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (AtEnd) {
            // A last line without a newline is still returned; calls after that return an empty
            // string.
            std::string line;
            line.swap(Pending);
            return line;
        }
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            AtEnd = true;
            continue;
        }
        Pending.append(buf, size_t(n));
    }
}

void WriteLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace plat
