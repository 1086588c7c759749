#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat {
namespace {
std::string Pending;   // bytes read ahead of the next line
bool AtEnd = false;

// Reads what is available without blocking; returns false when nothing is.
bool ReadAvailable() {
    if (AtEnd) return false;
    struct pollfd p{0, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    if (r <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    char buf[256];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0) {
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

bool StdinKeyWaiting() {
    if (!Pending.empty()) return true;
    ReadAvailable();
    return !Pending.empty();
}

bool StdinAtEnd() { return AtEnd && Pending.empty(); }

bool StdinLineReady() {
    while (ReadAvailable()) {
    }
    return Pending.find('\n') != std::string::npos || AtEnd;
}

std::string StdinReadLine() {
    for (;;) {
        size_t nl = Pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = Pending.substr(0, nl);
            Pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (AtEnd) {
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
