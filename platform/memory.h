// memory.h — the memory budget, and zeroed blocks, large ones mapped from
// the system.
//
// A Budget caps what loading allocates.  Charge adds bytes to its total
// and raises run-time error 203 when the total would pass the limit, so a
// scene that asks for absurd amounts stops promptly instead of driving the
// system into swap; callers check sizes before they allocate.  A value
// that is loaded (a viewer's scene) has a budget of its own: its load
// charges it under a BudgetScope, and the charge goes with the value.  What
// is loaded outside any scope charges the program's budget.
//
// A block of LargeBlockBytes or more is a private anonymous mapping that
// reserves no memory: its pages are zero and cost nothing until they are
// written, so a picture header that claims 65535x65535 on a small file
// costs address space only.  Smaller blocks come from the heap, zeroed.
// Neither charges a budget; callers do.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr uint64_t MemoryBudget = uint64_t(4) << 30;

// The limit every budget starts with: MemoryBudget, unless the program
// set another before it loads anything (the page's tools, which share a
// browser tab's memory with the page, take the page's limit).
uint64_t DefaultMemoryBudget();
// Sets that limit, and the program budget's.
void SetDefaultMemoryBudget(uint64_t bytes);

struct Budget {
    uint64_t Limit = DefaultMemoryBudget();
    uint64_t Charged = 0;
};

void Charge(Budget& budget, uint64_t bytes, const char* site);
void Release(Budget& budget, uint64_t bytes);

// The budget that loading charges now: the innermost BudgetScope's, else
// the program's.
Budget& CurrentBudget();

// Makes budget the one charged while the scope lasts.
struct BudgetScope {
    Budget* Before;
    explicit BudgetScope(Budget& budget);
    ~BudgetScope();
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

// Charge and Release of the current budget.
void ChargeMemory(uint64_t bytes, const char* site);
void ReleaseMemory(uint64_t bytes);
uint64_t ChargedMemory();
// A smaller limit of the current budget, for harnesses that run under a
// memory limit of their own.
void SetMemoryBudget(uint64_t bytes);

// Memory handed out front to back from a few large blocks and given back
// all at once: the store of what a load builds in great numbers (a list's
// elements, a document's lines).  The first block holds FirstBytes (or, if
// that is 0 or too small, the first take); each further one twice the last,
// up to LargestBytes (or the take, if larger).
// The arena's first block charges the current budget, and the arena
// records that budget: every further block is charged there, and freeing
// gives each block's charge back there, whichever budget is current then
// (freeing needs no scope, and a free in the wrong scope cannot move a
// charge).  Once it is empty again, its next block records anew.
// What is taken is not constructed, and FreeArena destroys nothing.
struct ArenaBlock;

struct Arena {
    size_t LargestBytes = size_t(4) << 20;
    size_t FirstBytes = 0;
    ArenaBlock* Oldest = nullptr;
    ArenaBlock* Newest = nullptr;
    unsigned char* Free = nullptr;   // the next byte of Newest
    size_t Left = 0;                 // bytes left in Newest
    size_t LastBytes = 0;            // the size of Newest
    uint64_t Charged = 0;            // the blocks, on the budget
    Budget* ChargedTo = nullptr;     // that budget; nullptr while there are no blocks

    explicit Arena(size_t largestBytes = size_t(4) << 20, size_t firstBytes = 0)
        : LargestBytes(largestBytes), FirstBytes(firstBytes) {}
    // One owner for the blocks: a move hands them over and leaves the
    // source empty (its sizes kept); a move onto an arena frees its blocks
    // first.  Nothing copies one.
    Arena(Arena&& other) noexcept;
    Arena& operator=(Arena&& other) noexcept;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
};

// The budget the arena's blocks are on; the current one while it has none.
// What a load charges beside an arena (records the arena's elements own)
// is given back there too.
Budget& ArenaBudget(const Arena& arena);

// bytes at an alignment of align (at most alignof(std::max_align_t)).
void* ArenaTake(Arena& arena, size_t bytes, size_t align, const char* site);
// Releases every block and leaves the arena empty (its sizes kept).
void FreeArena(Arena& arena);
// Releases the oldest block, for an arena that is read in the order it was
// filled and let go as it is read.
void FreeOldestBlock(Arena& arena);

constexpr size_t LargeBlockBytes = size_t(16) << 20;

// A zeroed block of bytes, or nullptr when the system refuses it.
void* AllocateZeroed(size_t bytes);
// Releases a block of AllocateZeroed; bytes must be what was asked for.
void FreeZeroed(void* block, size_t bytes);

}  // namespace plat
