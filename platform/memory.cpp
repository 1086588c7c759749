#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"

namespace plat {
namespace {

Budget ProgramBudget;
Budget* Current = &ProgramBudget;

}  // namespace

void Charge(Budget& budget, uint64_t bytes, const char* site) {
    if (bytes > budget.Limit || budget.Charged > budget.Limit - bytes)
        RaiseRuntimeError(ErrOutOfMemory, site,
                          "not enough memory: loading would take more than the " + std::to_string(budget.Limit >> 20) +
                              " MiB it may use");
    budget.Charged += bytes;
}

void Release(Budget& budget, uint64_t bytes) { budget.Charged = bytes > budget.Charged ? 0 : budget.Charged - bytes; }

Budget& CurrentBudget() { return *Current; }

BudgetScope::BudgetScope(Budget& budget) : Before(Current) { Current = &budget; }

BudgetScope::~BudgetScope() { Current = Before; }

void ChargeMemory(uint64_t bytes, const char* site) { Charge(*Current, bytes, site); }

void ReleaseMemory(uint64_t bytes) { Release(*Current, bytes); }

uint64_t ChargedMemory() { return Current->Charged; }

void SetMemoryBudget(uint64_t bytes) { Current->Limit = bytes; }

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
