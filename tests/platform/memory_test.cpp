// The memory budget, budget scopes and the arena.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace {

TEST(MemoryBudget, RequestBeyondBudgetIsError203AndChargesNothing) {
    // Compared as a difference, because other code in the process may already have memory charged.
    uint64_t before = plat::ChargedMemory();
    try {
        plat::ChargeMemory(plat::MemoryBudget + 1, "Budget");
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 203);
    }
    EXPECT_EQ(plat::ChargedMemory(), before);
    plat::ChargeMemory(1000, "Budget");
    EXPECT_EQ(plat::ChargedMemory(), before + 1000);
    plat::ReleaseMemory(1000);
    EXPECT_EQ(plat::ChargedMemory(), before);
}

// A program that sets another default (the page's tools) has it in every
// budget made afterwards, a scene's as well as its own.
TEST(MemoryBudget, TheDefaultLimitIsEveryNewBudgetsAndTheProgramsOwn) {
    EXPECT_EQ(plat::Budget{}.Limit, plat::MemoryBudget);
    plat::SetDefaultMemoryBudget(4000);
    const plat::Budget made;
    const uint64_t before = plat::ChargedMemory();
    EXPECT_THROW(plat::ChargeMemory(4001 - before, "Budget"), plat::RuntimeError);
    plat::SetDefaultMemoryBudget(plat::MemoryBudget);
    EXPECT_EQ(made.Limit, 4000u);
    EXPECT_EQ(plat::Budget{}.Limit, plat::MemoryBudget);
    plat::ChargeMemory(4001, "Budget");
    plat::ReleaseMemory(4001);
}

TEST(MemoryBudget, AScopeChargesItsOwnBudgetAndTheOuterOneAfterIt) {
    const uint64_t program = plat::ChargedMemory();
    // The first number is the limit and the second the amount charged so far.
    plat::Budget outer{2000, 0}, inner{plat::MemoryBudget, 0};
    {
        plat::BudgetScope a(outer);
        plat::ChargeMemory(1500, "Budget");
        {
            plat::BudgetScope b(inner);
            plat::ChargeMemory(1500, "Budget");   // the outer limit is not this one's
            EXPECT_EQ(&plat::CurrentBudget(), &inner);
        }
        // 1500 + 501 = 2001 is one over the limit. The refused request must leave the charge at
        // 1500, so that the 500 below fits and reaches exactly 2000.
        EXPECT_THROW(plat::ChargeMemory(501, "Budget"), plat::RuntimeError);
        plat::ChargeMemory(500, "Budget");
    }
    EXPECT_EQ(outer.Charged, 2000u);
    EXPECT_EQ(inner.Charged, 1500u);
    // Neither scope may touch the program's own budget, which was current before them.
    EXPECT_EQ(plat::ChargedMemory(), program);
}

// Takes of several sizes and alignments: each is aligned, none overlaps
// another, every block is on the budget, and freeing gives it all back.
TEST(Arena, TakesAreAlignedApartAndChargedUntilFreed) {
    plat::Budget budget;
    plat::BudgetScope scope(budget);
    plat::Arena arena{256};
    struct Take {
        size_t Bytes, Align;
    };
    // 256 is exactly the arena's largest block size and 700 lies above it, so both sides of that
    // limit are covered.
    const std::vector<Take> takes = {{1, 1}, {8, 8}, {3, 2}, {40, 16}, {256, 8}, {700, 4}, {5, 1}, {64, 16}};
    std::vector<unsigned char*> at;
    for (int round = 0; round < 20; ++round)
        for (const Take& t : takes) {
            auto* p = static_cast<unsigned char*>(plat::ArenaTake(arena, t.Bytes, t.Align, "Arena"));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % t.Align, 0u) << t.Bytes;
            // The 20 * 8 = 160 takes are filled with the values 0 to 159, each used once, so an
            // overlap shows up as a foreign value.
            std::memset(p, int(at.size() & 0xFF), t.Bytes);
            at.push_back(p);
        }
    // Checked after the last take, so that damage done by a later take to an earlier one is found
    // too. The takes repeat in order, so k modulo 8 gives back the size.
    for (size_t k = 0; k < at.size(); ++k) {
        const Take& t = takes[k % takes.size()];
        for (size_t i = 0; i < t.Bytes; ++i) ASSERT_EQ(at[k][i], k & 0xFF) << "take " << k << " overwritten";
    }
    EXPECT_EQ(budget.Charged, arena.Charged);
    // The takes of a round add up to 1077 bytes, 21540 in 20 rounds. The charge must be larger, as
    // it also counts block headers.
    EXPECT_GT(arena.Charged, 20u * (1 + 8 + 3 + 40 + 256 + 700 + 5 + 64));
    plat::FreeArena(arena);
    EXPECT_EQ(budget.Charged, 0u);
    EXPECT_EQ(arena.Oldest, nullptr);
    // Freeing drops the blocks but keeps the setting the arena was created with.
    EXPECT_EQ(arena.LargestBytes, 256u);
}

// Blocks double from the first take up to the largest; the oldest can go
// first while the arena goes on filling.
TEST(Arena, BlocksGrowToTheLargestAndTheOldestGoesFirst) {
    plat::Budget budget;
    plat::BudgetScope scope(budget);
    plat::Arena arena{64};
    uint64_t charged = 0;
    std::vector<uint64_t> blocks;
    for (int k = 0; k < 128; ++k) {
        plat::ArenaTake(arena, 8, 8, "Arena");
        // The charge moves only when a block is added, so each step is the full size of one block.
        if (arena.Charged != charged) {
            blocks.push_back(arena.Charged - charged);
            charged = arena.Charged;
        }
    }
    // 8, 16, 32, 64 bytes, then 64 each (and a header apiece): 128 takes of 8.
    ASSERT_EQ(blocks.size(), 4u + (128 * 8 - 120 + 63) / 64);
    // The first block has room for one take of 8 bytes, and what remains of its charge is the
    // header. The first four blocks hold 120 of the 1024 bytes; the other 904 need 15 blocks of
    // 64, which makes 19.
    const uint64_t header = blocks[0] - 8;
    for (size_t k = 0; k < blocks.size(); ++k)
        EXPECT_EQ(blocks[k], header + (k < 4 ? 8u << k : 64u)) << "block " << k;
    plat::FreeOldestBlock(arena);
    EXPECT_EQ(budget.Charged, charged - blocks[0]);
    plat::ArenaTake(arena, 1000, 8, "Arena");   // larger than the largest: a block of its own
    EXPECT_EQ(budget.Charged, charged - blocks[0] + header + 1000);
    plat::FreeArena(arena);
    EXPECT_EQ(budget.Charged, 0u);
}

TEST(Arena, ABlockBeyondTheBudgetIsError203AndChargesNothing) {
    plat::Budget budget{1000, 0};
    plat::BudgetScope scope(budget);
    plat::Arena arena;
    plat::ArenaTake(arena, 100, 8, "Arena");
    const uint64_t charged = budget.Charged;
    try {
        // 2000 bytes exceed the limit of 1000 even without the earlier take, so this fails
        // whatever the block overhead is.
        plat::ArenaTake(arena, 2000, 8, "Arena");
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, plat::ErrOutOfMemory);
    }
    // Budget and arena must still agree after the failure, or FreeArena below would not bring the
    // budget back to 0.
    EXPECT_EQ(budget.Charged, charged);
    EXPECT_EQ(arena.Charged, charged);
    plat::FreeArena(arena);
    EXPECT_EQ(budget.Charged, 0u);
}

// The arena gives its charge back where it charged it, whichever budget is
// current when it is freed; a move hands the blocks and the charge over.
TEST(Arena, GivesItsChargeBackToTheBudgetItChargedWhereverItIsFreed) {
    const uint64_t program = plat::ChargedMemory();
    plat::Budget loaded, other;
    plat::Arena arena{64, 64};
    {
        plat::BudgetScope a(loaded);
        plat::ArenaTake(arena, 48, 8, "Arena");
    }
    const uint64_t first = loaded.Charged;
    EXPECT_GT(first, 0u);
    {
        plat::BudgetScope b(other);
        plat::ArenaTake(arena, 64, 8, "Arena");   // a second block: on the arena's budget too
        EXPECT_GT(loaded.Charged, first);
        plat::FreeOldestBlock(arena);
        EXPECT_EQ(other.Charged, 0u);
    }
    plat::Arena moved = std::move(arena);
    EXPECT_EQ(arena.Oldest, nullptr);
    EXPECT_EQ(arena.Charged, 0u);
    plat::FreeArena(arena);                      // the empty source gives nothing back
    EXPECT_GT(loaded.Charged, 0u);
    plat::FreeArena(moved);                      // outside any scope
    EXPECT_EQ(loaded.Charged, 0u);
    EXPECT_EQ(other.Charged, 0u);
    EXPECT_EQ(plat::ChargedMemory(), program);
    // Empty again, it charges the budget current at its next block.
    {
        plat::BudgetScope b(other);
        plat::ArenaTake(moved, 8, 8, "Arena");
    }
    EXPECT_GT(other.Charged, 0u);
    plat::FreeArena(moved);
    EXPECT_EQ(other.Charged, 0u);
}

}  // namespace
