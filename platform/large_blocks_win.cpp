// Large zeroed blocks straight from the system (VirtualAlloc): pages are
// given when first touched, and given back whole.
#include <windows.h>

#include <cstdlib>

#include "platform/memory.h"

namespace plat {

void* AllocateZeroed(size_t bytes) {
    if (bytes < LargeBlockBytes) return std::calloc(1, bytes);
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeZeroed(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < LargeBlockBytes) std::free(block);
    else ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace plat
