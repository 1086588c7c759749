// errors.h — run-time errors, the one failure mechanism of the program.
//
// A failing file operation or memory request raises a RuntimeError; the
// program entry catches it, prints "Runtime error N at 0xXXXXXXXX" on
// standard output and exits with N.  The address is a hash of the name of
// the failing operation, so it is the same from run to run.  Library code
// never exits by itself, so tests can catch the error and check its number.
//
// A FatalError is a stop with a message of the program's own (a cycle of
// sub-object files, no window): one line on the chosen stream and Code.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum : int {
    ErrFileNotFound = 2,
    ErrAccessDenied = 5,
    ErrReadPastEnd = 100,
    ErrWriteFailed = 101,
    ErrOutOfMemory = 203,
};

struct RuntimeError {
    int Code;
    uint32_t Address;
};

struct FatalError {
    int Code;
    std::string Message;
    bool ToStdout;  // false: standard error
};

// The stable address of a named operation ("LoadDocument.open", ...).
uint32_t SiteAddress(const char* site);

[[noreturn]] void RaiseRuntimeError(int code, const char* site);
[[noreturn]] void RaiseFatal(int code, const std::string& message, bool toStdout);

// "Runtime error 2 at 0x1A2B3C4D"
std::string RuntimeErrorLine(const RuntimeError& e);

// Runs body and turns what it raises into the program's exit code:
// RuntimeError and std::bad_alloc print their line on standard output,
// FatalError its message.  Returns body's result when nothing is raised.
int RunProgram(int (*body)(int, char**), int argc, char** argv);

// Memory budget for everything that loading allocates.  ChargeMemory adds
// bytes to the total and raises run-time error 203 when the total would pass
// the budget, so a scene that asks for absurd amounts stops promptly instead
// of driving the system into swap.  Check sizes before allocating.
constexpr uint64_t MemoryBudget = uint64_t(4) << 30;
void ChargeMemory(uint64_t bytes, const char* site);
// A smaller budget for harnesses that run under a memory limit of their own.
void SetMemoryBudget(uint64_t bytes);
void ReleaseMemory(uint64_t bytes);
uint64_t ChargedMemory();

}  // namespace plat
