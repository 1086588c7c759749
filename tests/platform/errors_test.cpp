/*
 * Checks how a failure is raised, put into words and turned into an exit code. A raise throws an
 * error that carries its code, an address derived from the operation's name, and the place
 * described by the FileScope and LineScope objects alive at that moment. RunProgram calls a body
 * with main's signature, catches what it throws, prints the result and returns the exit code. The
 * small bodies below each fail, or return, in one particular way, and the tests capture the
 * standard streams around RunProgram to see what it wrote.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "tests/support/text_match.h"

namespace {

int Raises2(int, char**) { plat::RaiseRuntimeError(plat::ErrFileNotFound, "Test.open"); }
int RaisesBadAlloc(int, char**) { throw std::bad_alloc(); }
// The text is expected on standard output as it stands, with a newline added and no run-time error
// line.
int RaisesFatal(int, char**) { plat::RaiseFatal(1, "cycle: A -> B -> A", true); }
int Returns7(int, char**) { return 7; }
int RaisesNamedMissingFile(int, char**) {
    plat::LineScope named("SCENE.SHP", 12);
    plat::FileScope file("FLAG.SHP");
    plat::RaiseFileError(ENOENT, "Test.open");
}
// The second argument is the text for standard output; the last one supplies the words that follow
// the place on standard error.
int RaisesCycle(int, char**) {
    plat::LineScope named("B.SHP", 3);
    plat::FileScope file("A.SHP");
    plat::RaiseFatal(1, "A.SHP -> B.SHP -> A.SHP", true, "sub-object files name each other in a circle");
}

TEST(RuntimeErrors, LineHasNumberAndEightUpperHexDigits) {
    plat::RuntimeError e{100, 0xABCDEF01u};
    EXPECT_EQ(plat::RuntimeErrorLine(e), "Runtime error 100 at 0xABCDEF01");
    // A small address is padded with zeros to eight digits, so 0x1F prints as 0x0000001F.
    e.Address = 0x1F;
    EXPECT_EQ(plat::RuntimeErrorLine(e), "Runtime error 100 at 0x0000001F");
}

TEST(RuntimeErrors, AddressIdentifiesTheOperationStably) {
    EXPECT_EQ(plat::SiteAddress("LoadDocument"), plat::SiteAddress("LoadDocument"));
    EXPECT_NE(plat::SiteAddress("LoadDocument"), plat::SiteAddress("LoadPcx"));
    try {
        plat::RaiseRuntimeError(203, "X");
        // Reached only if the raise came back, which would otherwise let the test pass without
        // checking anything.
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 203);
        EXPECT_EQ(e.Address, plat::SiteAddress("X"));
    }
}

TEST(RuntimeErrors, RunProgramTurnsErrorsIntoExitCodes) {
    // Google Test allows one capture of a stream at a time. Taking the captured text also ends the
    // capture, so start and take must alternate around each run.
    testing::internal::CaptureStdout();
    EXPECT_EQ(plat::RunProgram(Raises2, 0, nullptr), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(testsupport::Matches(out, testsupport::RuntimeErrorLine(2))) << out;

    testing::internal::CaptureStdout();
    // The body throws a plain std::bad_alloc, so RunProgram itself has to translate running out of
    // memory into run-time error 203.
    EXPECT_EQ(plat::RunProgram(RaisesBadAlloc, 0, nullptr), 203);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(testsupport::Matches(out, testsupport::RuntimeErrorLine(203))) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(plat::RunProgram(RaisesFatal, 0, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cycle: A -> B -> A\n");

    // A body that returns normally has its value passed through as the exit code.
    EXPECT_EQ(plat::RunProgram(Returns7, 0, nullptr), 7);
}

int RaisesLogicError(int, char**) { throw std::logic_error("[json.exception.type_error.316] invalid UTF-8 byte"); }
// Position 5 lies outside a string of two characters, so at() throws std::out_of_range. The rest
// of its message belongs to the standard library, which is why the expected text ends in a *.
int RaisesOutOfRange(int, char**) { return int(std::string("ab").at(5)); }
// An int has no what() to print, so this gets through unless RunProgram catches everything.
int RaisesInt(int, char**) { throw 42; }

TEST(RuntimeErrors, RunProgramEndsAnUnexpectedExceptionAsAnInternalError) {
    // Messages begin with the last part of this path, "shpexport", not the whole of it.
    char name[] = "/usr/bin/shpexport";
    char* argv[] = {name, nullptr};
    const struct {
        int (*Body)(int, char**);
        const char* Says;
    } cases[] = {
        {RaisesLogicError, "shpexport: internal error: [json.exception.type_error.316] invalid UTF-8 byte\n"},
        {RaisesOutOfRange, "shpexport: internal error: basic_string::at: *\n"},
        {RaisesInt, "shpexport: internal error: an exception of unknown type\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::RunProgram(c.Body, 1, argv), plat::ExitInternalError) << c.Says;
        // An internal error writes to standard error alone, unlike a run-time error, whose line
        // goes to standard output.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(testsupport::Matches(err, c.Says)) << err;
    }
    EXPECT_EQ(plat::ExitInternalError, 70);  // documented in the manual pages
}

}  // namespace

namespace {

TEST(ErrorReasons, OneTableGivesTheRunTimeErrorAndTheWords) {
    // Code 2 covers names that lead to no regular file, code 5 a refusal by the system.
    // ErrnoNotRegularFile is the platform layer's own number and goes through the same table as
    // the system's.
    const struct {
        int Errno;
        int Code;
        const char* Text;
    } rows[] = {
        {ENOENT, 2, "no such file"},
        {EISDIR, 2, "a directory, not a file"},
        {plat::ErrnoNotRegularFile, 2, "not a regular file (a device, a pipe or a socket)"},
        {EACCES, 5, "permission denied"},
        {ENOSPC, 5, "no space left on the device"},
    };
    for (const auto& r : rows) {
        plat::ErrorReason reason = plat::ReasonFor(r.Errno);
        EXPECT_EQ(reason.Code, r.Code) << r.Text;
        EXPECT_EQ(reason.Text, r.Text);
        EXPECT_EQ(plat::ReasonText(r.Errno), r.Text);
    }
    // Numbers outside the table: the system's words, starting in lower case,
    // and the run-time error of any other refusal to open.
    plat::ErrorReason other = plat::ReasonFor(EXDEV);
    EXPECT_EQ(other.Code, 5);
    // Stops the test before the next line looks at the first character of an empty text.
    ASSERT_FALSE(other.Text.empty());
    EXPECT_TRUE(other.Text[0] >= 'a' && other.Text[0] <= 'z') << other.Text;
}

TEST(ErrorPlaces, ScopesNestAndAnErrorKeepsWhereItWasRaised) {
    EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "");
    try {
        plat::FileScope scene("SCENE.SHP");
        EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "SCENE.SHP");
        plat::LineScope reading("SCENE.SHP", 0);
        EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "SCENE.SHP");
        {
            plat::LineScope at(9);
            EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "SCENE.SHP line 9");
            plat::FileScope texture("WALL.PCX");
            EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "WALL.PCX (named in SCENE.SHP line 9)");
        }
        EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "SCENE.SHP");
        plat::LineScope at(12);
        plat::FileScope child("FLAG.SHP");
        plat::RaiseRuntimeError(plat::ErrReadPastEnd, "T");
    } catch (const plat::RuntimeError& e) {
        // By now the scopes in the try block have been destroyed, so the place can come only from
        // what the error stored when it was raised.
        EXPECT_EQ(plat::ErrorDetail(e), "FLAG.SHP (named in SCENE.SHP line 12): the file ends too soon");
    }
    EXPECT_EQ(plat::PlaceText(plat::CurrentPlace()), "");  // every scope undone
}

TEST(ErrorPlaces, RunProgramAddsOneLineOnStandardError) {
    char name[] = "/usr/bin/shpview";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::RunProgram(RaisesNamedMissingFile, 1, argv), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shpview: FLAG.SHP (named in SCENE.SHP line 12): no such file\n");
    // Here the address is compared exactly: it is computed again from the operation name the body
    // used.
    EXPECT_EQ(out, plat::RuntimeErrorLine(plat::RuntimeError{2, plat::SiteAddress("Test.open")}) + "\n");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::RunProgram(RaisesCycle, 1, argv), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A.SHP -> B.SHP -> A.SHP\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "shpview: A.SHP (named in B.SHP line 3): sub-object files name each other in a circle\n");
}

}  // namespace
