#include "platform/errors.h"

#include <cstdio>
#include <new>

namespace plat {

uint32_t SiteAddress(const char* site) {
    // FNV-1a: fixed for a given name, different for different operations.
    uint32_t h = 2166136261u;
    for (const char* p = site; *p; ++p) {
        h ^= static_cast<uint8_t>(*p);
        h *= 16777619u;
    }
    return h;
}

void RaiseRuntimeError(int code, const char* site) {
    throw RuntimeError{code, SiteAddress(site)};
}

void RaiseFatal(int code, const std::string& message, bool toStdout) {
    throw FatalError{code, message, toStdout};
}

std::string RuntimeErrorLine(const RuntimeError& e) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Runtime error %d at 0x%08X", e.Code, static_cast<unsigned>(e.Address));
    return buf;
}

int RunProgram(int (*body)(int, char**), int argc, char** argv) {
    RuntimeError err{};
    try {
        return body(argc, argv);
    } catch (const RuntimeError& e) {
        err = e;
    } catch (const std::bad_alloc&) {
        err = RuntimeError{ErrOutOfMemory, SiteAddress("operator new")};
    } catch (const FatalError& f) {
        std::fflush(stdout);
        std::fprintf(f.ToStdout ? stdout : stderr, "%s\n", f.Message.c_str());
        std::fflush(f.ToStdout ? stdout : stderr);
        return f.Code;
    }
    std::printf("%s\n", RuntimeErrorLine(err).c_str());
    std::fflush(stdout);
    return err.Code;
}

namespace {
uint64_t Charged = 0;
uint64_t Budget = MemoryBudget;
}  // namespace

void SetMemoryBudget(uint64_t bytes) { Budget = bytes; }

void ChargeMemory(uint64_t bytes, const char* site) {
    if (bytes > Budget || Charged > Budget - bytes) RaiseRuntimeError(ErrOutOfMemory, site);
    Charged += bytes;
}

void ReleaseMemory(uint64_t bytes) { Charged = bytes > Charged ? 0 : Charged - bytes; }

uint64_t ChargedMemory() { return Charged; }

}  // namespace plat
