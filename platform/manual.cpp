// The programs that carry no manual page of their own.  Alone in its
// object file, so that a program defining ProgramManual itself never links
// this one.
#include "platform/options.h"

namespace plat {

const char* ProgramManual() { return nullptr; }

}  // namespace plat
