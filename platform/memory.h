// memory.h — zeroed blocks, large ones mapped from the system.
//
// A block of LargeBlockBytes or more is a private anonymous mapping that
// reserves no memory: its pages are zero and cost nothing until they are
// written, so a picture header that claims 65535x65535 on a small file
// costs address space only.  Smaller blocks come from the heap, zeroed.
// Neither charges the memory budget (plat::ChargeMemory); callers do.
#pragma once
#include <cstddef>

namespace plat {

constexpr size_t LargeBlockBytes = size_t(16) << 20;

// A zeroed block of bytes, or nullptr when the system refuses it.
void* AllocateZeroed(size_t bytes);
// Releases a block of AllocateZeroed; bytes must be what was asked for.
void FreeZeroed(void* block, size_t bytes);

}  // namespace plat
