/*
 * Runs a program as a child process, feeds its standard input, collects both output streams and
 * reports how it ended. RunTool turns a tool name and its options into a ProgramRun for Run, which
 * sets up the channels, forks and execs. Run then polls until both outputs have ended or the time
 * limit passes, and finally reaps the child for its status and memory use.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace testsupport {

std::string BinDir() {
#ifdef SHP_BIN_DIR
    return SHP_BIN_DIR;
#else
    return ".";
#endif
}

std::string Program(const std::string& name) {
    if (name == "shpview") return BinDir() + "/driver/shpview";
    return BinDir() + "/tools/" + name;
}

ProgramResult RunTool(const std::string& name, const std::vector<std::string>& args, const ToolRun& how) {
    ProgramRun run;
    // The prefix goes first, so with one Args[0] is the prefix command and the tool's path becomes
    // one of its arguments.
    run.Args = how.Prefix;
    run.Args.push_back(Program(name));
    run.Args.insert(run.Args.end(), args.begin(), args.end());
    run.WorkDir = how.WorkDir;
    run.Stdin = how.Stdin;
    run.KeepStdinOpen = how.KeepStdinOpen;
    run.TimeoutSeconds = how.TimeoutSeconds;
    run.StderrOnTerminal = how.StderrOnTerminal;
    run.SendSignal = how.SendSignal;
    run.SignalWhen = how.SignalWhen;
    // The caller's entries follow these and are applied in order, so a repeated name takes the
    // caller's value.
    run.Env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    run.Env.insert(run.Env.end(), how.Env.begin(), how.Env.end());
    return Run(run);
}

ProgramResult Run(const ProgramRun& run) {
    ProgramResult res;
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the new program; a child holding in[1]
    // itself would never see its input end. The dup2 copies on 0, 1 and 2 lack the flag and
    // survive.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC)) return res;
    if (run.StderrOnTerminal) {
        // err[0] is the terminal's side we read, err[1] the program's.
        if (::openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) return res;
        ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
    } else if (::pipe2(err, O_CLOEXEC)) {
        return res;
    }
    ::signal(SIGPIPE, SIG_IGN);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // 127 reports a failed chdir or exec. _exit leaves the stdio buffers copied from the
        // parent unflushed.
        if (!run.WorkDir.empty() && ::chdir(run.WorkDir.c_str()) != 0) _exit(127);
        // An ignored signal stays ignored across exec, hence the reset here.
        if (run.SendSignal) {
            ::setpgid(0, 0);
            ::signal(run.SendSignal, SIG_DFL);
        }
        // putenv keeps the pointer rather than a copy; the strings in run outlast the exec.
        for (const auto& e : run.Env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : run.Args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    size_t written = 0;
    bool inOpen = true;
    // With nothing to send, closing at once gives the child end of file on its first read.
    if (run.Stdin.empty() && !run.KeepStdinOpen) {
        ::close(in[1]);
        inOpen = false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(run.TimeoutSeconds);
    bool outOpen = true, errOpen = true, signalled = false;
    while (outOpen || errOpen) {
        struct pollfd p[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        // Slots are handed out afresh each pass, so an index of -1 means that channel is not
        // polled this time.
        if (outOpen) { p[n] = {out[0], POLLIN, 0}; outIdx = n++; }
        if (errOpen) { p[n] = {err[0], POLLIN, 0}; errIdx = n++; }
        // Polled only while bytes remain: an idle pipe with room is always writable and would make
        // poll return at once.
        if (inOpen && written < run.Stdin.size()) { p[n] = {in[1], POLLOUT, 0}; inIdx = n++; }
        // Worked out anew each pass; poll waits for at most 200 ms of it, so 5 s left gives 200
        // and 120 ms left gives 120.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            res.TimedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        ::poll(p, nfds_t(n), int(left.count() > 200 ? 200 : left.count()));
        char buf[65536];
        // A hangup can arrive without data; the read then returns 0 and marks the stream as ended.
        if (outIdx >= 0 && (p[outIdx].revents & (POLLIN | POLLHUP))) {
            ssize_t k = ::read(out[0], buf, sizeof buf);
            if (k <= 0) outOpen = false; else res.Stdout.append(buf, size_t(k));
        }
        if (errIdx >= 0 && (p[errIdx].revents & (POLLIN | POLLHUP))) {
            ssize_t k = ::read(err[0], buf, sizeof buf);
            if (k <= 0) errOpen = false; else res.Stderr.append(buf, size_t(k));
            // SignalWhen sees all of standard error so far, after each chunk, until it first
            // agrees; the signal goes out once.
            if (run.SendSignal && !signalled && run.SignalWhen && run.SignalWhen(res.Stderr)) {
                ::kill(-pid, run.SendSignal);
                signalled = true;
            }
        }
        if (inIdx >= 0 && (p[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t k = ::write(in[1], run.Stdin.data() + written, run.Stdin.size() - written);
            // A failed write, as when the child has closed its input, counts the rest as sent.
            // With SIGPIPE ignored it returns an error instead of ending this process.
            if (k <= 0) written = run.Stdin.size(); else written += size_t(k);
            if (written >= run.Stdin.size() && !run.KeepStdinOpen) {
                ::close(in[1]);
                inOpen = false;
            }
        }
    }
    // Still open if KeepStdinOpen was set or the loop ended before all input was sent.
    if (inOpen) ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    // wait4 reports usage for this child alone, not a total over earlier ones.
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    res.MaxRssKb = usage.ru_maxrss;
    res.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (WIFEXITED(status)) res.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) res.Signal = WTERMSIG(status);
    return res;
}

std::vector<std::string> AsUnprivilegedUser(bool& possible) {
    possible = true;
    if (::geteuid() != 0) return {};
    const char* setpriv = "/usr/bin/setpriv";
    // Root gets the prefix back even when setpriv is absent, so callers must check possible before
    // using it.
    possible = ::access(setpriv, X_OK) == 0;
    return {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

}  // namespace testsupport
