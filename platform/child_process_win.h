// child_process_win.h — how a Windows command line carries an argument
// vector.
#pragma once
#include <string>
#include <vector>

namespace plat {

// args as one command line that CommandLineToArgvW and the C run-time's
// parser split back into exactly these arguments.
std::wstring CommandLineOf(const std::vector<std::string>& args);

}  // namespace plat
