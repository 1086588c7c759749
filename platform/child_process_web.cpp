// The page has no other programs: none is found and none starts.
#include "platform/child_process.h"

namespace plat {

ChildProcess::~ChildProcess() = default;

std::string FindProgram(const std::string&) { return ""; }

// As the Linux programs say it (the page's tools are theirs).
std::string HowToInstall(const std::string&, const std::string& package) { return "Debian: apt-get install " + package; }

bool StartChild(ChildProcess&, const std::vector<std::string>& args, std::string* reason) {
    if (reason) *reason = (args.empty() ? std::string("a program") : args[0]) + " cannot be started in a web page";
    return false;
}

bool WriteToChild(ChildProcess&, const void*, size_t, std::string* reason) {
    if (reason) *reason = "no program runs beside a web page";
    return false;
}

int FinishChild(ChildProcess&, std::string* reason) {
    if (reason) *reason = "no program runs beside a web page";
    return -1;
}

}  // namespace plat
