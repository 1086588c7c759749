// process_start.h — what every program sets up before its own code runs
// (RunProgram does it), and the name it goes by in its messages.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The arguments as UTF-8 text; on Windows they are taken again from the
// system's UTF-16 command line, and the standard streams become binary
// (no CR added before a newline or taken out of input, no end at Ctrl-Z).
struct ProgramArguments {
    std::vector<std::string> Texts;
    std::vector<char*> Pointers;   // into Texts, then nullptr
};
void StartProcess(int& argc, char**& argv, ProgramArguments& keep);

// Called with the exit code as the program ends.  On Windows, a program
// started from Explorer has a console of its own that closes with it: a
// failure then waits for Enter, so that its message can be read.
void EndProcess(int code);

// The program's name from argv[0]: its last path component (without
// ".exe" on Windows); "shpview" when there is none.
std::string ProgramBaseName(const char* argv0);

}  // namespace plat
