// console.h — standard input as the keyboard, standard output for results.
//
// A byte waiting on standard input (a pipe or the terminal) counts as a
// keystroke; standard input at end of file does not.  The byte that was
// found waiting stays the first byte of the next line read.
#pragma once
#include <string>

namespace plat {

void InitConsole();            // standard input and output become the console
// On a terminal: single keys count from now on, not only whole lines
// (the terminal's settings come back for the line read and at exit).
void BeginKeyPolling();
// The terminal's own settings again: lines are edited and echoed as usual.
void EndKeyPolling();
bool StdinKeyWaiting();        // never blocks
// Reads one line (the waiting bytes are its start); returns at a newline or
// at end of file.  The line end is not part of the result.
std::string StdinReadLine();
// True if a complete line (or end of file) is already available without
// blocking; used while waiting for Enter in the window and the terminal at once.
bool StdinLineReady();
// Waits at most milliseconds for StdinLineReady to become true; returns it.
bool StdinLineWithin(int milliseconds);
void WriteLine(const std::string& text);   // standard output, flushed
bool StdinIsTerminal();
bool StdoutIsTerminal();

}  // namespace plat
