// interrupt.h — what a program stopped by the user leaves behind: nothing
// half-made.
//
// A program that writes files calls CatchInterrupts once.  From then on an
// interrupt (Ctrl-C, SIGINT; SIGTERM; SIGHUP when the terminal goes) first
// ends the helper programs it was told of, then removes every path it was
// told of (a file, or a folder with all it holds), clears a progress line
// that stands on the terminal, and ends the program as that signal ends a
// program (its status seen as 128 + the signal's number).  A signal that
// was ignored when the program started (nohup, a background job) stays
// ignored.
//
// The state behind this is the one thing kept for the whole process, since
// a signal can only reach state kept so: a fixed table of RemovalSlots
// entries (a path or a process each), one flag for the progress line and
// the count of HeldInterrupts, written only by the calls below and read by
// the handler.  The staged
// writers (staged_file.h, staged_folder.h), child processes and the
// progress line use it; other code need not.
#pragma once
#include <string>

namespace plat {

// How many paths and processes can be in the table at once.
constexpr int RemovalSlots = 16;

// Installs the handlers (once; later calls do nothing).
void CatchInterrupts();

// Has path (made absolute now, since the current folder may change) removed
// on an interrupt until Forget is called with the returned slot.  -1 with
// the reason in words when the table is full or the path too long.
int RemoveOnInterrupt(const std::string& path, std::string* reason);
// Has the process ended (SIGKILL, then waited for) on an interrupt before
// any path is removed, so that it writes nothing more.
int EndOnInterrupt(int pid);
// Takes the entry out of the table (-1: nothing).
void Forget(int slot);

// Told by the progress line whether it stands on the terminal now.
void NoteProgressLine(bool onScreen);

// Holds interrupts back while it lives: one that comes meanwhile acts when
// the last one held ends (they nest; a count kept beside the table).  For
// the short steps that put finished work into place, which must happen
// whole.
struct HeldInterrupts {
    HeldInterrupts();
    ~HeldInterrupts();
    HeldInterrupts(const HeldInterrupts&) = delete;
    HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};

// Removes path: a file, a symbolic link, or a folder with everything in it
// (links are removed, never followed).  Works without memory of its own and
// without recursion, so the interrupt handler uses it too.  false when
// something could not be removed (path not there: true).
bool RemoveTree(const char* path);

}  // namespace plat
