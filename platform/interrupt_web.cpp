// The page's twin of interrupt.cpp: no signal reaches a page's tools (a run
// that must stop is ended with its worker, and its in-memory folder goes
// with it), so nothing is kept for one; RemoveTree removes as on Linux.
#include "platform/interrupt.h"

#include <filesystem>
#include <system_error>

namespace plat {

void CatchInterrupts() {}

int RemoveOnInterrupt(const std::string&, std::string*) { return 0; }

int EndOnInterrupt(int) { return -1; }

void Forget(int) {}

void NoteProgressLine(bool) {}

HeldInterrupts::HeldInterrupts() = default;

HeldInterrupts::~HeldInterrupts() = default;

bool RemoveTree(const char* path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec;
}

}  // namespace plat
