// options.h — the command line of every program, read with getopt_long.
//
// GNU conventions: options and operands in any order, "--name value" or
// "--name=value", an unambiguous prefix of a long name, "-x value" or
// "-xvalue" for a short letter, "--" ends the options, "-" alone is an
// operand.  Every program answers --help (and -h) and --version itself
// through ParseCommandLine.  A bad command line stops with exit code 2 and
// two lines on standard error:
//
//     shprender: option '--frames' needs a value
//     Try 'shprender --help'.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct OptionSpec {
    const char* Name;     // long name without "--"
    char Short;           // short letter, or 0
    bool TakesValue;
};

struct GivenOption {
    std::string Name;     // the long name of the table entry
    std::string Value;    // "" for an option without a value
};

struct CommandLine {
    std::vector<GivenOption> Options;   // in command-line order
    std::vector<std::string> Operands;  // in command-line order
};

struct ProgramUsage {
    const char* Program;  // "shprender"
    const char* Help;     // the text --help prints
};

// The program's manual page as text, where the program carries one (the
// Windows programs, which have no man to read the page with): --help
// prints it instead of ProgramUsage::Help.  nullptr elsewhere.  A program
// that carries its page defines this (its build generates the definition);
// platform/manual.cpp gives the others nullptr.
const char* ProgramManual();

// Parses argv after the table (--help, -h and --version are added).
// Returns false when --help or --version was answered on standard output:
// the program then ends with exit code 0.
bool ParseCommandLine(const ProgramUsage& usage, int argc, char** argv, const std::vector<OptionSpec>& table,
                      CommandLine& out);

// Stops with exit code 2: "PROGRAM: reason" and "Try 'PROGRAM --help'."
[[noreturn]] void UsageError(const ProgramUsage& usage, const std::string& reason);

// The value of an option as a whole number from min to max (decimal digits
// only), or a usage error that names the option and the range.
uint64_t NumberValue(const ProgramUsage& usage, const GivenOption& option, uint64_t min, uint64_t max);

// The one operand a program takes at most, or "" when there is none (what
// names it, e.g. "scene directory", goes into the message for a second or
// an empty one).
std::string OptionalOperand(const ProgramUsage& usage, const CommandLine& line, const char* what);

// Makes the scene directory a program was given the current directory
// (nothing when dir is ""), or stops with a usage error
// "cannot enter DIR: reason".  A scene file (a file named sceneFile, the
// scene's built-in name, in any letter case) stands for its folder.
void EnterSceneDirectory(const ProgramUsage& usage, const std::string& dir, const char* sceneFile);

}  // namespace plat
