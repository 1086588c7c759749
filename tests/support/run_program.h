// run_program.h — runs a real binary as a user would, with a pipe on
// standard input, extra environment, a working directory and a time limit.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int ExitCode = -1;       // -1 when killed by a signal or the time limit
    int Signal = 0;
    bool TimedOut = false;
    long MaxRssKb = 0;       // the child's peak resident memory; it counts from
                             // the fork, so it is at least the caller's own size
    double Seconds = 0;      // wall time from start to exit
    std::string Stdout;
    std::string Stderr;
};

struct ProgramRun {
    std::vector<std::string> Args;         // Args[0] is the program path
    std::string Stdin;                     // written to the pipe, then closed
    bool KeepStdinOpen = false;            // leave the pipe open after Stdin
    std::string WorkDir;                   // "" = current directory
    std::vector<std::string> Env;          // extra NAME=VALUE entries
    double TimeoutSeconds = 60;
    bool StderrOnTerminal = false;         // standard error on a pseudo-terminal
                                           // (its line ends come back as CR LF)
    // Sends the signal SendSignal once SignalWhen, told what came on
    // standard error so far, says so: to the program's process group (the
    // program leads one then), as a terminal sends Ctrl-C to every process
    // of the job.  The signal starts as SIG_DFL in the program, whatever
    // this process has.
    int SendSignal = 0;
    std::function<bool(const std::string&)> SignalWhen = {};
};

ProgramResult Run(const ProgramRun& run);

// The command prefix that runs a program as a user whom file modes bind:
// empty when this process is not root, the user nobody through setpriv when
// it is (mode 000 does not stop root).  possible is false when root has no
// setpriv: tests of unreadable files then skip.
std::vector<std::string> AsUnprivilegedUser(bool& possible);

// Directory of the built programs (set by CMake as SHP_BIN_DIR).
std::string BinDir();

// Path of a built program: "shpview" or one of the tools.
std::string Program(const std::string& name);

// How RunTool runs a program; the defaults fit most tests.
struct ToolRun {
    std::string WorkDir = {};              // "" = current directory
    std::string Stdin = {};                // written to the pipe, then closed
    bool KeepStdinOpen = false;            // leave the pipe open after Stdin
    double TimeoutSeconds = 60;
    std::vector<std::string> Env = {};     // NAME=VALUE entries besides SDL's
    std::vector<std::string> Prefix = {};  // a command to run it under, e.g. AsUnprivilegedUser
    bool StderrOnTerminal = false;         // as in ProgramRun
    int SendSignal = 0;                    // as in ProgramRun
    std::function<bool(const std::string&)> SignalWhen = {};
};

// Runs the built program name with args as a user would, with a pipe on
// standard input and SDL's dummy video and audio drivers (no display).
ProgramResult RunTool(const std::string& name, const std::vector<std::string>& args, const ToolRun& how = {});

}  // namespace testsupport
