/*
 * Checks how names with backslashes or other letter case are matched to real entries on a POSIX
 * file system, and what opening, reading or creating files reports when it fails. Most tests fill
 * a TempDir and then enter it with InDirectory, because the names they look up are relative to the
 * current directory. ResolveName finds the real spelling, the file functions work on names in the
 * same loose form, and failed reads surface as RuntimeError with a code and a reason. The hooks
 * tests rely on state shared by those calls, so scopes have to nest.
 */
#include "platform/files.h"
#include "platform/load_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/letter_case.h"
#include "tests/support/temp_dir.h"

using testsupport::InDirectory;
using testsupport::TempDir;

namespace {

TEST(LetterCase, OnlyAsciiLettersFold) {
    // The characters next to the letters matter here: "[" and "{" differ by 0x20 just as "A" and
    // "a" do, so folding by that bit alone would wrongly join them. The bytes C9 and E9 must stay
    // apart too.
    EXPECT_EQ(plat::LowerAscii("SCENE.Shp @[`{ \xC9\xE9 Z"), "scene.shp @[`{ \xC9\xE9 z");
    const struct {
        const char *A, *B;
        bool Same;
    } cases[] = {
        {"GRAPHICS", "graphics", true}, {"House.PCX", "hOUSE.pcx", true}, {"", "", true},
        {"a[", "A{", false},            {"\xC9", "\xE9", false},        {"ab", "abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::SameIgnoringCase(c.A, c.B), c.Same) << c.A << " " << c.B;
}

TEST(FileNames, TheLoadHooksAreToldEveryNameWhileTheyAreSet) {
    TempDir dir;
    InDirectory in(dir.Path);
    dir.Write("A.SHP", "a");
    // The lambda captures nothing and gets its record back through the pointer stored in Hooks.
    // That pointer is the object's own address, so a copied Told would still write into the first
    // one.
    struct Told {
        std::vector<std::string> Names;
        plat::LoadHooks Hooks{[](void* to, const std::string& name) { static_cast<Told*>(to)->Names.push_back(name); },
                              nullptr, this};
    } outer, inner;
    plat::ResolveName("BEFORE");
    {
        plat::HookScope a(outer.Hooks);
        plat::ResolveName("A.SHP");
        {
            // A scope inside another: both hear, and the outer one is back after.
            plat::HookScope b(inner.Hooks);
            plat::FileExists("B.PCX");
            // The name is told as it was given, backslash included, and even though the read
            // fails.
            EXPECT_THROW(plat::ReadWholeFile("sub\\C.PCX", "test"), plat::RuntimeError);
        }
        EXPECT_EQ(plat::CurrentHooks(), &outer.Hooks);
        plat::ResolveName("A.SHP");
    }
    plat::ResolveName("AFTER");
    // BEFORE and AFTER are missing because no scope was open then. The second A.SHP shows that a
    // repeated name is told again.
    EXPECT_EQ(outer.Names, (std::vector<std::string>{"A.SHP", "B.PCX", "sub\\C.PCX", "A.SHP"}));
    EXPECT_EQ(inner.Names, (std::vector<std::string>{"B.PCX", "sub\\C.PCX"}));
    EXPECT_EQ(plat::CurrentHooks(), nullptr);
}

TEST(FileNames, BackslashesAndCaseFolding) {
    TempDir dir;
    dir.Write("graphics/House.pcx", "x");
    dir.Write("Scene.shp", "y");
    InDirectory in(dir.Path);
    // The folder and the file are both matched without regard to case, and the result carries the
    // spelling on disk with forward slashes.
    EXPECT_EQ(plat::ResolveName("GRAPHICS\\HOUSE.PCX"), "graphics/House.pcx");
    EXPECT_EQ(plat::ResolveName("graphics/house.PCX"), "graphics/House.pcx");
    EXPECT_EQ(plat::ResolveName("SCENE.SHP"), "Scene.shp");
    EXPECT_EQ(plat::ResolveName("Scene.shp"), "Scene.shp");
    // True for a name that is found just through folding; an exact match gives false.
    EXPECT_TRUE(plat::ResolvesByCaseOnly("SCENE.SHP"));
    EXPECT_FALSE(plat::ResolvesByCaseOnly("Scene.shp"));
    EXPECT_FALSE(plat::ResolveName("MISSING.SHP"));
    EXPECT_FALSE(plat::ResolveName("nodir\\House.pcx"));
    EXPECT_FALSE(plat::ResolveName(""));
}

// The three names differ in case alone, so this needs a file system that keeps them as separate
// files.
TEST(FileNames, ExactMatchWinsThenFirstInByteOrder) {
    TempDir dir;
    dir.Write("wall.pcx", "lower");
    dir.Write("WALL.pcx", "upper");
    dir.Write("Wall.PCX", "mixed");
    InDirectory in(dir.Path);
    EXPECT_EQ(plat::ResolveName("wall.pcx"), "wall.pcx");
    EXPECT_EQ(plat::ResolveName("Wall.PCX"), "Wall.PCX");
    // No exact match: the first entry in byte order ("WALL.pcx" < "Wall.PCX" < "wall.pcx").
    EXPECT_EQ(plat::ResolveName("wALL.PCX"), "WALL.pcx");
}

TEST(FileNames, DirectoryIsNotAFile) {
    TempDir dir;
    dir.Write("sub/a.txt", "a");
    InDirectory in(dir.Path);
    // Resolving a name accepts a folder, while FileExists wants a file, so a resolved name is not
    // yet one that can be read.
    EXPECT_TRUE(plat::ResolveName("SUB"));
    EXPECT_FALSE(plat::FileExists("SUB"));
    EXPECT_TRUE(plat::FileExists("SUB\\A.TXT"));
    try {
        plat::ReadWholeFile("sub", "T");
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 2);
    }
}

// The keys the loader takes from its cache of directories are the ones
// FileKey gives: through linked directories and files, "..", odd spellings.
TEST(FileNames, CachedKeysEqualPlainKeys) {
    TempDir dir;
    dir.Write("real/A.SHP", "a");
    dir.Write("real/sub/B.SHP", "b");
    // A relative link target is read from the folder holding the link, hence plain "real" here and
    // plain "A.SHP" below.
    ASSERT_EQ(::symlink("real", (dir.Path + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink("A.SHP", (dir.Path + "/real/ALIAS.SHP").c_str()), 0);
    InDirectory in(dir.Path);
    plat::FileKeyCache cache;
    for (int pass = 0; pass < 2; ++pass) {   // the second pass from the cache
        for (const char* name : {"real\\A.SHP", "LINKED\\a.shp", "linked/ALIAS.SHP", "real/sub/../A.SHP",
                                 "real/sub/B.SHP", "./real/A.SHP", "real//A.SHP", "real/sub", "real", "MISSING.SHP"}) {
            const auto path = plat::ResolveName(name);
            // A name that does not resolve is compared as an empty key, so FileKey has to give an
            // empty string for MISSING.SHP.
            EXPECT_EQ(path ? plat::FileKeyOfPath(*path, cache) : "", plat::FileKey(name)) << name;
        }
    }
    // Both links are followed: linked/ALIAS.SHP leads to real/ALIAS.SHP and on to real/A.SHP, so
    // one file has one key whatever path reached it.
    EXPECT_EQ(plat::FileKeyOfPath("linked/ALIAS.SHP", cache), plat::FileKeyOfPath("real/A.SHP", cache));
}

TEST(Files, ReadWholeFileAndMissingFile) {
    TempDir dir;
    // The length is passed because a string built from the bare literal would end at the zero
    // byte.
    dir.Write("data.bin", std::string("a\0b", 3));
    InDirectory in(dir.Path);
    auto d = plat::ReadWholeFile("DATA.BIN", "T");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1], 0);
    try {
        plat::ReadWholeFile("none", "T.open");
        FAIL();
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, 2);
        // The second argument of ReadWholeFile names the place of the call, and the error carries
        // it as an address.
        EXPECT_EQ(e.Address, plat::SiteAddress("T.open"));
    }
}

}  // namespace

namespace {

TEST(Files, PipesAndDevicesAreNotFiles) {
    TempDir dir;
    InDirectory in(dir.Path);
    ASSERT_EQ(::mkfifo("PIPE.SHP", 0600), 0);
    // Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so the refusal
    // has to come before any such open or read; otherwise the test would hang.
    for (const char* name : {"PIPE.SHP", "/dev/zero"}) {
        try {
            plat::ReadWholeFile(name, "T");
            FAIL() << name;
        } catch (const plat::RuntimeError& e) {
            EXPECT_EQ(e.Code, 2) << name;
        }
    }
}

}  // namespace

namespace {

// What cannot be opened says why, with the run-time error the viewer raises.
TEST(Files, EachRefusalHasItsReason) {
    TempDir dir;
    dir.Write("SUB/A.TXT", "a");
    dir.Write("FILE", "f");
    InDirectory in(dir.Path);
    ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
    const struct {
        const char* Name;
        int Problem;
        int Code;
        const char* Reason;
    } cases[] = {
        {"NONE", ENOENT, 2, "no such file"},
        {"SUB", EISDIR, 2, "a directory, not a file"},
        {"PIPE", plat::ErrnoNotRegularFile, 2, "not a regular file (a device, a pipe or a socket)"},
        {"/dev/null", plat::ErrnoNotRegularFile, 2, "not a regular file (a device, a pipe or a socket)"},
    };
    for (const auto& c : cases) {
        // OpenProblem gives an errno value, or the platform's own ErrnoNotRegularFile, and 0 when
        // the file can be opened. It must agree with the reason the read below throws.
        EXPECT_EQ(plat::OpenProblem(c.Name), c.Problem) << c.Name;
        try {
            plat::ReadWholeFile(c.Name, "T");
            FAIL() << c.Name;
        } catch (const plat::RuntimeError& e) {
            EXPECT_EQ(e.Code, c.Code) << c.Name;
            EXPECT_EQ(e.Reason, c.Reason) << c.Name;
            // The detail joins the name as given and the reason, as in "NONE: no such file".
            EXPECT_EQ(plat::ErrorDetail(e), std::string(c.Name) + ": " + c.Reason);
        }
    }
    EXPECT_EQ(plat::OpenProblem("FILE"), 0);
    EXPECT_EQ(plat::OpenProblem("sub\\a.txt"), 0);
    EXPECT_EQ(plat::OpenProblem(""), ENOENT);
}

TEST(Files, NumberedFilesAreTakenInOrderAndNeverTwice) {
    TempDir dir;
    dir.Write("shot-0000.png", "kept");
    dir.Write("shot-0002.png", "kept");
    // The lowest free number is taken: 0000 exists, so 0001 is made. The next call finds 0001 and
    // 0002 in use and moves on to 0003.
    EXPECT_EQ(plat::CreateNumberedFile(dir.Path, "shot-", ".png"), dir.Path + "/shot-0001.png");
    EXPECT_EQ(plat::CreateNumberedFile(dir.Path, "shot-", ".png"), dir.Path + "/shot-0003.png");
    EXPECT_EQ(testsupport::ReadFile(dir.Path + "/shot-0000.png"), "kept");
    // The call creates the file, empty, and that is what keeps the next call from handing out the
    // same number.
    EXPECT_EQ(testsupport::ReadFile(dir.Path + "/shot-0001.png"), "");
    {
        InDirectory in(dir.Path);
        // For the current directory the name comes back without a leading "./".
        EXPECT_EQ(plat::CreateNumberedFile(".", "shot-", ".png"), "shot-0004.png");
    }
    std::string reason;
    // Failure is an empty name, with the cause written through the optional last argument.
    EXPECT_EQ(plat::CreateNumberedFile(dir.Path + "/none-such", "shot-", ".png", &reason), "");
    EXPECT_EQ(reason, "no such file");
    // Fills all four-digit numbers, 0000 to 9999, so that no free one remains; the search must
    // then give up instead of going on to five digits.
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "full/f%04d", i);
        dir.Write(name, "");
    }
    EXPECT_EQ(plat::CreateNumberedFile(dir.Path + "/full", "f", "", &reason), "");
    EXPECT_EQ(reason, "f0000 to f9999 all exist");
}

TEST(Files, ChangeDirectoryGivesTheReason) {
    TempDir dir;
    InDirectory back(dir.Path);   // the test's directory comes back afterwards
    std::string reason;
    EXPECT_FALSE(plat::ChangeDirectory(dir.Path + "/none-such", &reason));
    EXPECT_EQ(reason, "no such file");
    dir.Write("sub/x", "");
    EXPECT_TRUE(plat::ChangeDirectory(dir.Path + "/sub"));
    // The bare name "x" is found just because the process now stands in sub.
    EXPECT_TRUE(plat::FileExists("x"));
}

}  // namespace
