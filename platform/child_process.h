// child_process.h — another program started with an argument vector (no
// shell, so no file name can change what runs), fed on its standard input
// through a pipe.  Its standard error is ours; its standard output goes to
// /dev/null (NUL on Windows), so that ours stays the caller's.  It runs in a process group
// of its own, so Ctrl-C on the terminal reaches only us: an interrupt
// (interrupt.h) ends it before the files it was writing are removed, and
// it says nothing of its own about the input it lost.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

struct ChildProcess {
    int Pid = -1;
    int Input = -1;          // the write end of the child's standard input
    void* Process = nullptr; // Windows: the child's process handle
    int Slot = -1;           // in the interrupt table
    ChildProcess() = default;
    ~ChildProcess();         // closes the pipe and waits for the child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
};

// The path of program on PATH (or program itself when it has a "/"), ""
// when there is none that can be run.
std::string FindProgram(const std::string& program);

// How to get a missing program, in words, for this system: "Debian:
// apt-get install PACKAGE", or on Windows "Windows: install PROGRAM and put
// the folder of PROGRAM.exe on PATH".
std::string HowToInstall(const std::string& program, const std::string& package);

// Starts args[0], looked up on PATH, with args.  false with the reason in
// words when it cannot be started.  From then on SIGPIPE is ignored, so
// that a child that ends early makes a write fail instead of ending us.
bool StartChild(ChildProcess& child, const std::vector<std::string>& args, std::string* reason);
// Writes to the child's standard input; false with the reason (the child
// has ended, say) when not everything could be written.
bool WriteToChild(ChildProcess& child, const void* data, size_t size, std::string* reason);
// Closes the child's input and waits for it: its exit code, or -1 (with
// the reason) when it was ended by a signal.
int FinishChild(ChildProcess& child, std::string* reason);

}  // namespace plat
