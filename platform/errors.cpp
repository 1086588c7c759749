/*
 * Turns error numbers and codes into exceptions that carry a reason and a place, and turns those
 * exceptions into output lines and an exit code. FileScope and LineScope keep the shared Place up
 * to date while files are opened and lines are read; the Raise functions copy it into what they
 * throw. RunProgram runs the program's body and catches whatever comes out of it. The scopes must
 * end in the reverse order of their creation, since each puts back what it found.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "platform/letter_case.h"
#include "platform/process_start.h"

namespace plat {

// ---- the error-reason table -------------------------------------------------

namespace {

struct ReasonRow {
    int Errno;
    int Code;
    const char* Text;
};

// Opening a file raises 2 when there is no file of that name to read (a
// directory or a device is no file either) and 5 for every other refusal.
const ReasonRow Reasons[] = {
    {ENOENT, ErrFileNotFound, "no such file"},
    {ENOTDIR, ErrFileNotFound, "no such file (a part of the path is not a directory)"},
    {EISDIR, ErrFileNotFound, "a directory, not a file"},
    {ErrnoNotRegularFile, ErrFileNotFound, "not a regular file (a device, a pipe or a socket)"},
    {EACCES, ErrAccessDenied, "permission denied"},
    {EPERM, ErrAccessDenied, "operation not permitted"},
    {ELOOP, ErrAccessDenied, "too many levels of symbolic links"},
    {ENAMETOOLONG, ErrAccessDenied, "the name is too long"},
    {EMFILE, ErrAccessDenied, "too many open files"},
    {ENFILE, ErrAccessDenied, "too many open files in the system"},
    {EIO, ErrAccessDenied, "input/output error"},
    {ENOSPC, ErrAccessDenied, "no space left on the device"},
#ifdef EDQUOT   // not a Windows error
    {EDQUOT, ErrAccessDenied, "disk quota exceeded"},
#endif
    {EROFS, ErrAccessDenied, "read-only file system"},
    {ETXTBSY, ErrAccessDenied, "the file is busy"},
    {EFBIG, ErrAccessDenied, "the file is too large"},
};

// The texts of the run-time errors raised without an errno.
const char* CodeText(int code) {
    switch (code) {
        case ErrFileNotFound: return "no such file";
        case ErrAccessDenied: return "permission denied";
        case ErrReadPastEnd: return "the file ends too soon";
        case ErrWriteFailed: return "writing failed";
        case ErrOutOfMemory: return "not enough memory";
    }
    return "failed";
}

}  // namespace

// An error number that the table doesn't list gets ErrAccessDenied; 0 or a negative one has no
// system text and reads "failed".
ErrorReason ReasonFor(int err) {
    for (const ReasonRow& r : Reasons)
        if (r.Errno == err) return ErrorReason{r.Code, r.Text};
    // The system's own words, in the lower case of the rest of the table.
    std::string text = err > 0 ? std::strerror(err) : "failed";
    // "Invalid argument" becomes "invalid argument", but a text whose second letter is also a
    // capital starts with an abbreviation and stays as it is.
    if (!text.empty() && !(text.size() > 1 && IsUpperAscii(text[1]))) text[0] = LowerAscii(text[0]);
    return ErrorReason{ErrAccessDenied, text};
}

std::string ReasonText(int err) { return ReasonFor(err).Text; }

// ---- where the program is -----------------------------------------------------

namespace {
ErrorPlace Place;
}

const ErrorPlace& CurrentPlace() { return Place; }

std::string PlaceText(const ErrorPlace& p) {
    std::string line = p.Line > 0 ? " line " + std::to_string(p.Line) : std::string();
    if (p.Opening) {
        const bool unseen = p.File.empty() || p.File.front() == ' ' || p.File.back() == ' ';
        std::string file = unseen ? "\"" + p.File + "\"" : p.File;
        return p.NamedIn.empty() ? file : file + " (named in " + p.NamedIn + line + ")";
    }
    return p.NamedIn.empty() ? std::string() : p.NamedIn + line;
}

// The scopes move the parts they change aside and back, so that marking
// every line of a scene costs no copies of the names.
FileScope::FileScope(const std::string& file) {
    // NamedIn and Line stay untouched, so that an error can still tell where the file was named.
    Saved.File = std::move(Place.File);
    Saved.Opening = Place.Opening;
    Place.File = file;
    Place.Opening = true;
}
FileScope::~FileScope() {
    Place.File = std::move(Saved.File);
    Place.Opening = Saved.Opening;
}

LineScope::LineScope(const std::string& sceneFile, int32_t line) : Whole(true) {
    Saved = std::move(Place);
    Place = ErrorPlace{std::string(), sceneFile, line};
}
LineScope::LineScope(int32_t line) : Whole(false) {
    // This form keeps NamedIn, so it belongs inside a scope that has set the scene file. File and
    // Opening are cleared for the time being, so that an error names the line and not a file
    // opened earlier.
    Saved.File = std::move(Place.File);
    Saved.Opening = Place.Opening;
    // A moved-from string may hold anything, so it is emptied explicitly.
    Place.File.clear();
    Place.Opening = false;
    Saved.Line = Place.Line;
    Place.Line = line;
}
LineScope::~LineScope() {
    // The short form never saved NamedIn; moving all of Saved back would lose it.
    if (Whole) {
        Place = std::move(Saved);
    } else {
        Place.File = std::move(Saved.File);
        Place.Opening = Saved.Opening;
        Place.Line = Saved.Line;
    }
}

// ---- raising and reporting ----------------------------------------------------

uint32_t SiteAddress(const char* site) {
    // FNV-1a: fixed for a given name, different for different operations.
    uint32_t h = 2166136261u;
    for (const char* p = site; *p; ++p) {
        // The cast gives bytes above 127 the same value whether char is signed or not, so the hash
        // doesn't depend on the platform.
        h ^= static_cast<uint8_t>(*p);
        h *= 16777619u;
    }
    return h;
}

void RaiseRuntimeError(int code, const char* site) { RaiseRuntimeError(code, site, CodeText(code)); }

void RaiseRuntimeError(int code, const char* site, const std::string& reason) {
    // Place has to be copied here: unwinding runs the scopes' destructors, which change it back
    // before a handler sees the exception.
    throw RuntimeError{code, SiteAddress(site), reason, Place};
}

void RaiseFileError(int err, const char* site) {
    ErrorReason r = ReasonFor(err);
    RaiseRuntimeError(r.Code, site, r.Text);
}

// The caller picks the code and err gives only the words: ErrWriteFailed with ENOSPC reads "no
// space left on the device".
void RaiseFileError(int code, int err, const char* site) { RaiseRuntimeError(code, site, ReasonText(err)); }

void RaiseFatal(int code, const std::string& message, bool toStdout, const std::string& reason) {
    throw FatalError{code, message, toStdout, reason, Place};
}

std::string CannotLine(const std::string& program, const std::string& verb, const std::string& name,
                       const std::string& reason) {
    return program + ": cannot " + verb + " " + name + ": " + reason;
}

std::string CannotLine(const std::string& program, const std::string& verb, const std::string& name,
                       const std::string& reason, const RuntimeError& e) {
    return CannotLine(program, verb, name, reason) + " (" + RuntimeErrorLine(e) + ")";
}

void RaiseCannot(int code, const std::string& program, const std::string& verb, const std::string& name,
                 const std::string& reason) {
    RaiseFatal(code, CannotLine(program, verb, name, reason), false);
}

// The program still ends with the code of the run-time error, though its line is now part of a
// longer message on standard error.
void RaiseCannot(const std::string& program, const std::string& verb, const std::string& name,
                 const std::string& reason, const RuntimeError& e) {
    RaiseFatal(e.Code, CannotLine(program, verb, name, reason, e), false);
}

std::string RuntimeErrorLine(const RuntimeError& e) {
    // The longest line takes 14 + 11 + 6 + 8 characters and the final null, 40 bytes in all.
    char buf[64];
    std::snprintf(buf, sizeof buf, "Runtime error %d at 0x%08X", e.Code, static_cast<unsigned>(e.Address));
    return buf;
}

namespace {

std::string Detail(const ErrorPlace& place, const std::string& reason) {
    std::string where = PlaceText(place);
    return where.empty() ? reason : where + ": " + reason;
}

std::string ProgramName(int argc, char** argv) {
    return ProgramBaseName(argc < 1 || !argv ? nullptr : argv[0]);
}

int InternalError(int argc, char** argv, const char* what) {
    // Flushed first, so that earlier results come before the message when both streams go to the
    // same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: internal error: %s\n", ProgramName(argc, argv).c_str(), what);
    std::fflush(stderr);
    return ExitInternalError;
}

}  // namespace

std::string ErrorDetail(const RuntimeError& e) {
    return Detail(e.Place, e.Reason.empty() ? CodeText(e.Code) : e.Reason);
}

namespace {

int RunBody(int (*body)(int, char**), int argc, char** argv) {
    RuntimeError err{};
    try {
        return body(argc, argv);
    } catch (const RuntimeError& e) {
        err = e;
    } catch (const std::bad_alloc&) {
        // The place is left empty, since the scopes have already unwound. This handler must stay
        // above the one for std::exception, the base class of bad_alloc.
        err = RuntimeError{ErrOutOfMemory, SiteAddress("operator new"), CodeText(ErrOutOfMemory), {}};
    } catch (const FatalError& f) {
        std::fflush(stdout);
        std::fprintf(f.ToStdout ? stdout : stderr, "%s\n", f.Message.c_str());
        std::fflush(f.ToStdout ? stdout : stderr);
        // A message on standard output leaves out the place and reason, so they follow on standard
        // error.
        if (f.ToStdout && !f.Reason.empty())
            std::fprintf(stderr, "%s: %s\n", ProgramName(argc, argv).c_str(), Detail(f.Place, f.Reason).c_str());
        return f.Code;
    } catch (const std::exception& e) {
        return InternalError(argc, argv, e.what());
    } catch (...) {
        return InternalError(argc, argv, "an exception of unknown type");
    }
    // Standard output first: the line there is the program's contract.
    std::printf("%s\n", RuntimeErrorLine(err).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", ProgramName(argc, argv).c_str(), ErrorDetail(err).c_str());
    std::fflush(stderr);
    return err.Code;
}

}  // namespace

int RunProgram(int (*body)(int, char**), int argc, char** argv) {
    ProgramArguments arguments;
    StartProcess(argc, argv, arguments);
    // RunBody turns exceptions from the body into a code, so EndProcess runs after a failure too;
    // arguments lives until both are done.
    const int code = RunBody(body, argc, argv);
    EndProcess(code);
    return code;
}

}  // namespace plat
