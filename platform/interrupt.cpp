#include "platform/interrupt.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace plat {

namespace {

// What a slot holds.  Only Path and Process slots are acted on; a slot is
// Claimed while its path is written, so the handler never reads half a
// path.
enum SlotKind : int { Free = 0, Claimed, Path, Process };

struct Slot {
    std::atomic<int> Kind{Free};
    int Pid = 0;
    char Text[PATH_MAX] = {};
};

// The process-wide state (see interrupt.h).
Slot Slots[RemovalSlots];
std::atomic<bool> LineShown{false};
std::atomic<bool> Installed{false};
int HeldDepth = 0;  // HeldInterrupts alive now (the program has one thread)

constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP};

void CaughtSet(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : Caught) sigaddset(&set, sig);
}

int Claim() {
    for (int i = 0; i < RemovalSlots; ++i) {
        int expected = Free;
        if (Slots[i].Kind.compare_exchange_strong(expected, Claimed)) return i;
    }
    return -1;
}

void OnInterrupt(int sig) {
    const int savedErrno = errno;
    // Helpers first: once they are gone nothing writes into what goes next.
    for (Slot& s : Slots) {
        if (s.Kind.load() != Process) continue;
        ::kill(s.Pid, SIGKILL);
        while (::waitpid(s.Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (Slot& s : Slots)
        if (s.Kind.load() == Path) RemoveTree(s.Text);
    if (LineShown.load()) {
        static const char clear[] = "\r\033[K";
        [[maybe_unused]] const ssize_t n = ::write(2, clear, sizeof clear - 1);
    }
    // End as the signal ends a program that does not catch it.
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    errno = savedErrno;
    ::_exit(128 + sig);
}

}  // namespace

void CatchInterrupts() {
    if (Installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    CaughtSet(action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : Caught) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

int RemoveOnInterrupt(const std::string& path, std::string* reason) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            if (reason) *reason = ReasonText(errno);
            return -1;
        }
        full = std::string(cwd) + "/" + path;
    }
    if (full.size() >= PATH_MAX) {
        if (reason) *reason = ReasonText(ENAMETOOLONG);
        return -1;
    }
    const int i = Claim();
    if (i < 0) {
        if (reason) *reason = "too many files are being written at once";
        return -1;
    }
    std::memcpy(Slots[i].Text, full.c_str(), full.size() + 1);
    Slots[i].Kind.store(Path);
    return i;
}

int EndOnInterrupt(int pid) {
    const int i = Claim();
    if (i < 0) return -1;
    Slots[i].Pid = pid;
    Slots[i].Kind.store(Process);
    return i;
}

void Forget(int slot) {
    if (slot >= 0 && slot < RemovalSlots) Slots[slot].Kind.store(Free);
}

void NoteProgressLine(bool onScreen) { LineShown.store(onScreen); }

HeldInterrupts::HeldInterrupts() {
    if (HeldDepth++ > 0) return;
    sigset_t set;
    CaughtSet(set);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

HeldInterrupts::~HeldInterrupts() {
    if (--HeldDepth > 0) return;
    sigset_t set;
    CaughtSet(set);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool RemoveTree(const char* path) {
    if (::unlink(path) == 0 || errno == ENOENT) return true;
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // One folder open at a time: empty it, going into each folder inside
    // that is not empty and back up through "..", until the top one is
    // empty.  depth counts how far below the top fd is.
    int depth = 0;
    bool ok = true;
    alignas(8) char buffer[4096];
    while (ok) {
        bool found = false, entered = false;
        ::lseek(fd, 0, SEEK_SET);
        ssize_t n = 0;
        while (ok && !entered && (n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                found = true;
                if (::unlinkat(fd, name, 0) == 0 || errno == ENOENT) continue;
                if (errno != EISDIR && errno != EPERM) {
                    ok = false;
                    break;
                }
                if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) continue;
                if (errno != ENOTEMPTY && errno != EEXIST) {
                    ok = false;
                    break;
                }
                const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner < 0) {
                    ok = false;
                    break;
                }
                ::close(fd);
                fd = inner;
                ++depth;
                entered = true;
                break;
            }
        }
        if (n < 0 && !entered) ok = false;
        if (!ok || entered || found) continue;
        // fd's folder is empty: the top one is done, an inner one goes
        // when its parent is read again.
        if (depth == 0) break;
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        --depth;
        if (fd < 0) return false;
    }
    ::close(fd);
    return ok && (::rmdir(path) == 0 || errno == ENOENT);
}

}  // namespace plat
