/*
 * Starts another program with posix_spawn, its standard input the read end of a pipe whose write
 * end stays with us. StartChild fills a ChildProcess, WriteToChild feeds it, and FinishChild
 * closes the pipe and collects the exit code; the destructor does the closing and waiting if
 * FinishChild was not called. A started child is also entered in the interrupt table, and taken
 * out only after the wait.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"

extern char** environ;

namespace plat {

namespace {

// The regular-file test is needed because a directory can pass the X_OK test too.
bool Runnable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Waits again when a signal interrupts waitpid. An exit code is 0 to 255, so -1 can't be mistaken
// for one; reason is left alone after a normal exit.
int WaitFor(int pid, std::string* reason) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            if (reason) *reason = ReasonText(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (reason) *reason = std::string("ended by signal ") + std::to_string(WTERMSIG(status));
    return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    // Closed before the wait: a child that reads to end of file would otherwise never end, and
    // neither would the wait.
    if (Input >= 0) ::close(Input);
    if (Pid > 0) WaitFor(Pid, nullptr);
    Forget(Slot);
}

std::string HowToInstall(const std::string&, const std::string& package) {
    return "Debian: apt-get install " + package;
}

std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return Runnable(program) ? program : "";
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // An empty PATH entry means the current directory. For "/bin:" the second round has start
        // = end = 5, and the <= in the loop condition lets that last "." be tried.
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        if (Runnable(candidate)) return candidate;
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
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see end of file. The dup2 copy on 0 doesn't carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child gets the signal mask we have now, not the one held below.
    sigset_t mask;
    ::sigprocmask(SIG_SETMASK, nullptr, &mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // No moment between starting it and telling the interrupt table.
    HeldInterrupts held;
    // posix_spawn returns its error number instead of leaving it in errno.
    const int err = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (err != 0) {
        ::close(fds[1]);
        return fail(err);
    }
    ::signal(SIGPIPE, SIG_IGN);
    child.Slot = EndOnInterrupt(pid);
    child.Pid = pid;
    child.Input = fds[1];
    return true;
}

bool WriteToChild(ChildProcess& child, const void* data, size_t size, std::string* reason) {
    const int err = WriteAll(child.Input, data, size);
    if (err != 0 && reason) *reason = err == EPIPE ? "the program ended before it had all its input" : ReasonText(err);
    return err == 0;
}

int FinishChild(ChildProcess& child, std::string* reason) {
    if (child.Input >= 0) ::close(child.Input);
    child.Input = -1;
    // Input and Pid are reset so that the destructor doesn't close or wait a second time.
    const int pid = child.Pid;
    child.Pid = -1;
    const int code = pid > 0 ? WaitFor(pid, reason) : -1;
    Forget(child.Slot);
    child.Slot = -1;
    return code;
}

}  // namespace plat
