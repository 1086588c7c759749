// errors.h — run-time errors, the one failure mechanism of the program.
//
// A failing file operation or memory request raises a RuntimeError; the
// program entry catches it, prints "Runtime error N at 0xXXXXXXXX" on
// standard output and exits with N.  The address is a hash of the name of
// the failing operation, so it is the same from run to run.  Library code
// never exits by itself, so tests can catch the error and check its number.
//
// Standard output carries nothing but that line.  Standard error gets one
// more, naming what failed and why, from the place the program was at when
// the error was raised: "shpview: FLAG.SHP (named in SCENE.SHP line 12): no
// such file".  Code that opens a file or reads a scene line marks the place
// with a FileScope or a LineScope; the error captures it when raised.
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

// ---- the error-reason table -------------------------------------------------
// What an error number of the operating system (errno) means to these
// programs: the run-time error that opening a file raises when it fails this
// way, and the reason in words.  Reading and writing raise 100 and 101
// whatever the number; the reason text still comes from here.
struct ErrorReason {
    int Code;
    std::string Text;  // "no such file", "permission denied", ...
};
// A name that opens something other than a regular file: not an errno of the
// system's, but a reason of the same table.
constexpr int ErrnoNotRegularFile = -1;
ErrorReason ReasonFor(int err);
// The reason text alone, for messages of the tools' own ("cannot write X: ...").
std::string ReasonText(int err);

// ---- where the program is -----------------------------------------------------
struct ErrorPlace {
    std::string File;     // the file being opened or read, as named
    std::string NamedIn;  // the scene file whose line named it, or that is being read
    int32_t Line = 0;     // that line; 0: none
    bool Opening = false; // File holds a name (which may be empty); false: no file
};
const ErrorPlace& CurrentPlace();
// "FLAG.SHP (named in SCENE.SHP line 12)", "SCENE.SHP line 9", "HOUSE.PCX";
// a name that is empty or begins or ends with a blank in double quotes
// ("\"\" (named in SCENE.SHP line 3)"); empty for an empty place.
std::string PlaceText(const ErrorPlace& place);

// The file opened or read during the scope; the line that named it stays.
struct FileScope {
    explicit FileScope(const std::string& file);
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;
    ErrorPlace Saved;
};
// The scene file line being read during the scope (or, with a file, the
// line that names the files opened in it); no file is being opened.
struct LineScope {
    LineScope(const std::string& sceneFile, int32_t line);
    explicit LineScope(int32_t line);  // another line of the same scene file
    ~LineScope();
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;
    ErrorPlace Saved;
    bool Whole;  // the scene file was set too
};

// ---- raising and reporting ----------------------------------------------------
struct RuntimeError {
    int Code;
    uint32_t Address;
    std::string Reason{};  // in words: "no such file"
    ErrorPlace Place{};    // where the program was when it was raised
};

struct FatalError {
    int Code;
    std::string Message;
    bool ToStdout;         // false: standard error
    std::string Reason{};  // with ToStdout: one more line on standard error
    ErrorPlace Place{};
};

// The stable address of a named operation ("LoadDocument.open", ...).
uint32_t SiteAddress(const char* site);

// The reason text defaults to the one for code ("not enough memory" for 203).
[[noreturn]] void RaiseRuntimeError(int code, const char* site);
[[noreturn]] void RaiseRuntimeError(int code, const char* site, const std::string& reason);
// An operation that failed with err: code and reason from the table.
[[noreturn]] void RaiseFileError(int err, const char* site);
// As RaiseFileError, with the code given (100 for a read, 101 for a write).
[[noreturn]] void RaiseFileError(int code, int err, const char* site);
// reason, when given, goes to standard error with the place after a message
// on standard output.
[[noreturn]] void RaiseFatal(int code, const std::string& message, bool toStdout, const std::string& reason = "");

// "Runtime error 2 at 0x1A2B3C4D"
std::string RuntimeErrorLine(const RuntimeError& e);
// "FLAG.SHP (named in SCENE.SHP line 12): no such file"
std::string ErrorDetail(const RuntimeError& e);

// The one form of a tool's failure with a file: "PROG: cannot VERB NAME:
// REASON", and with a run-time error "... (Runtime error N at 0x...)".
std::string CannotLine(const std::string& program, const std::string& verb, const std::string& name,
                       const std::string& reason);
std::string CannotLine(const std::string& program, const std::string& verb, const std::string& name,
                       const std::string& reason, const RuntimeError& e);
// RaiseFatal of that line on standard error, the exit code code (the
// run-time error's number in the second form).
[[noreturn]] void RaiseCannot(int code, const std::string& program, const std::string& verb, const std::string& name,
                              const std::string& reason);
[[noreturn]] void RaiseCannot(const std::string& program, const std::string& verb, const std::string& name,
                              const std::string& reason, const RuntimeError& e);

// Runs body and turns what it raises into the program's exit code:
// RuntimeError and std::bad_alloc print their line on standard output and
// the detail, after the program's name, on standard error; FatalError its
// message.  Returns body's result when nothing is raised.  Anything else it
// raises is a fault of the program: "PROG: internal error: WHAT" on standard
// error and ExitInternalError, never an abort.
constexpr int ExitInternalError = 70;
int RunProgram(int (*body)(int, char**), int argc, char** argv);

}  // namespace plat
