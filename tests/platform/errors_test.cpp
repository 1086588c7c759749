#include "platform/errors.h"

#include <gtest/gtest.h>

#include <new>

#include "tests/support/text_match.h"

namespace {

int Raises2(int, char**) { plat::RaiseRuntimeError(plat::ErrFileNotFound, "Test.open"); }
int RaisesBadAlloc(int, char**) { throw std::bad_alloc(); }
int RaisesFatal(int, char**) { plat::RaiseFatal(1, "cycle: A -> B -> A", true); }
int Returns7(int, char**) { return 7; }

TEST(RuntimeErrors, LineHasNumberAndEightUpperHexDigits) {
    plat::RuntimeError e{100, 0xABCDEF01u};
    EXPECT_EQ(plat::RuntimeErrorLine(e), "Runtime error 100 at 0xABCDEF01");
    e.Address = 0x1F;
    EXPECT_EQ(plat::RuntimeErrorLine(e), "Runtime error 100 at 0x0000001F");
}

TEST(RuntimeErrors, AddressIdentifiesTheOperationStably) {
    EXPECT_EQ(plat::SiteAddress("LoadDocument"), plat::SiteAddress("LoadDocument"));
    EXPECT_NE(plat::SiteAddress("LoadDocument"), plat::SiteAddress("LoadPcx"));
    try {
        plat::RaiseRuntimeError(203, "X");
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 203);
        EXPECT_EQ(e.Address, plat::SiteAddress("X"));
    }
}

TEST(RuntimeErrors, RunProgramTurnsErrorsIntoExitCodes) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(plat::RunProgram(Raises2, 0, nullptr), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(testsupport::Matches(out, testsupport::RuntimeErrorLine(2))) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(plat::RunProgram(RaisesBadAlloc, 0, nullptr), 203);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(testsupport::Matches(out, testsupport::RuntimeErrorLine(203))) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(plat::RunProgram(RaisesFatal, 0, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cycle: A -> B -> A\n");

    EXPECT_EQ(plat::RunProgram(Returns7, 0, nullptr), 7);
}

TEST(MemoryBudget, RequestBeyondBudgetIsError203AndChargesNothing) {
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

}  // namespace
