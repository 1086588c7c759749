// Large zeroed blocks straight from the system (mmap): pages are given
// when first touched, and given back whole.
#include <sys/mman.h>

#include <cstdlib>

#include "platform/memory.h"

namespace plat {

void* AllocateZeroed(size_t bytes) {
    if (bytes < LargeBlockBytes) return std::calloc(1, bytes);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void FreeZeroed(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < LargeBlockBytes) std::free(block);
    else ::munmap(block, bytes);
}

}  // namespace plat
