/*
 * Leaves the arguments and the exit alone, and cuts the program's name out of argv[0].
 */
#include "platform/process_start.h"

namespace plat {

void StartProcess(int&, char**&, ProgramArguments&) {}

void EndProcess(int) {}

std::string ProgramBaseName(const char* argv0) {
    if (!argv0 || !*argv0) return "shpview";
    std::string name = argv0;
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace plat
