/*
 * Keeps a running total of loading memory against a limit, and hands out arena memory that is
 * charged to that total. Charges without an arena go to whichever budget Current points at, which
 * a BudgetScope swaps and restores, so scopes must end in the reverse order they began. An arena
 * remembers the budget of its first block, and that budget must outlive the arena's blocks, since
 * freeing writes to it.
 */
#include "platform/memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "platform/errors.h"

namespace plat {
namespace {

// Constant initialised, so a Budget built during static start-up, ProgramBudget among them,
// already finds a real limit here.
uint64_t DefaultLimit = MemoryBudget;
Budget ProgramBudget;
Budget* Current = &ProgramBudget;

}  // namespace

void Charge(Budget& budget, uint64_t bytes, const char* site) {
    // Compares by subtraction because Charged + bytes could wrap. With Limit 100 and Charged 70,
    // 30 bytes pass (70 > 70 is false) and 31 raise (70 > 69). A raise leaves the total unchanged.
    if (bytes > budget.Limit || budget.Charged > budget.Limit - bytes)
        RaiseRuntimeError(ErrOutOfMemory, site,
                          "not enough memory: loading would take more than the " + std::to_string(budget.Limit >> 20) +
                              " MiB it may use");
    budget.Charged += bytes;
}

// Stops at zero, as an unsigned total that wrapped would refuse every later charge.
void Release(Budget& budget, uint64_t bytes) { budget.Charged = bytes > budget.Charged ? 0 : budget.Charged - bytes; }

Budget& CurrentBudget() { return *Current; }

BudgetScope::BudgetScope(Budget& budget) : Before(Current) { Current = &budget; }

BudgetScope::~BudgetScope() { Current = Before; }

void ChargeMemory(uint64_t bytes, const char* site) { Charge(*Current, bytes, site); }

void ReleaseMemory(uint64_t bytes) { Release(*Current, bytes); }

uint64_t ChargedMemory() { return Current->Charged; }

void SetMemoryBudget(uint64_t bytes) { Current->Limit = bytes; }

uint64_t DefaultMemoryBudget() { return DefaultLimit; }

void SetDefaultMemoryBudget(uint64_t bytes) {
    DefaultLimit = bytes;
    ProgramBudget.Limit = bytes;
}

struct alignas(std::max_align_t) ArenaBlock {
    ArenaBlock* Next;   // the one made after this
    size_t Bytes;       // of the block, header included
};

Arena::Arena(Arena&& other) noexcept
    : LargestBytes(other.LargestBytes), FirstBytes(other.FirstBytes), Oldest(std::exchange(other.Oldest, nullptr)),
      Newest(std::exchange(other.Newest, nullptr)), Free(std::exchange(other.Free, nullptr)),
      Left(std::exchange(other.Left, 0)), LastBytes(std::exchange(other.LastBytes, 0)),
      Charged(std::exchange(other.Charged, 0)), ChargedTo(std::exchange(other.ChargedTo, nullptr)) {}

Arena& Arena::operator=(Arena&& other) noexcept {
    if (this != &other) {
        // Must come before the fields are overwritten: they are the only way to the old blocks and
        // their budget.
        FreeArena(*this);
        LargestBytes = other.LargestBytes;
        FirstBytes = other.FirstBytes;
        Oldest = std::exchange(other.Oldest, nullptr);
        Newest = std::exchange(other.Newest, nullptr);
        Free = std::exchange(other.Free, nullptr);
        Left = std::exchange(other.Left, 0);
        LastBytes = std::exchange(other.LastBytes, 0);
        Charged = std::exchange(other.Charged, 0);
        ChargedTo = std::exchange(other.ChargedTo, nullptr);
    }
    return *this;
}

Budget& ArenaBudget(const Arena& a) { return a.ChargedTo ? *a.ChargedTo : *Current; }

void* ArenaTake(Arena& a, size_t bytes, size_t align, const char* site) {
    // The bytes up to the next multiple of align, which must be a power of two: an address ending
    // in 0x13 with align 8 gives 5, so the take starts at 0x18.
    size_t skip = size_t(-reinterpret_cast<uintptr_t>(a.Free)) & (align - 1);
    if (!a.Newest || skip + bytes > a.Left) {
        // With LargestBytes at 4 MiB and a last block of 1 MiB, the next ones hold 2, 4 and 4 MiB.
        // What was left in the previous block is not used again.
        const size_t room = std::max(bytes, a.Newest ? std::min(2 * a.LastBytes, a.LargestBytes) : a.FirstBytes);
        const size_t total = sizeof(ArenaBlock) + room;
        Budget& budget = ArenaBudget(a);
        // Charged before anything is allocated or linked, so a raise here leaves the arena as it
        // was.
        Charge(budget, total, site);
        auto* b = static_cast<ArenaBlock*>(::operator new(total, std::nothrow));
        if (!b) {
            Release(budget, total);
            throw std::bad_alloc();
        }
        a.ChargedTo = &budget;
        *b = ArenaBlock{nullptr, total};
        if (a.Newest) a.Newest->Next = b;
        else a.Oldest = b;
        a.Newest = b;
        a.Free = reinterpret_cast<unsigned char*>(b + 1);
        a.Left = room;
        a.LastBytes = room;
        a.Charged += total;
        // The header is aligned to max_align_t and so is the byte after it: the first take needs
        // no padding.
        skip = 0;
    }
    void* at = a.Free + skip;
    a.Free += skip + bytes;
    a.Left -= skip + bytes;
    return at;
}

void FreeOldestBlock(Arena& a) {
    ArenaBlock* b = a.Oldest;
    if (!b) return;
    a.Oldest = b->Next;
    a.Charged -= b->Bytes;
    Release(*a.ChargedTo, b->Bytes);
    // The last block is gone: with Newest null the next take starts again from FirstBytes, and
    // with ChargedTo null it records the budget current then.
    if (b == a.Newest) {
        a.Newest = nullptr;
        a.Free = nullptr;
        a.Left = 0;
        a.LastBytes = 0;
        a.ChargedTo = nullptr;
    }
    ::operator delete(b);
}

void FreeArena(Arena& a) {
    while (a.Oldest) FreeOldestBlock(a);
}

}  // namespace plat
