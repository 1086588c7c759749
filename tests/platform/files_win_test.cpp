// Files on Windows: binary bytes, folders told apart, both separators,
// names that are not ASCII, renames that replace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// Gives the code of the RuntimeError that reading the name raises, or 0 when the read succeeds, so
// good and bad names fit in one table. Other exceptions pass through and fail the test.
int ErrorOf(const std::string& name) {
    try {
        plat::ReadWholeFile(name, "test");
    } catch (const plat::RuntimeError& e) {
        return e.Code;
    }
    return 0;
}

}  // namespace

// Text mode on Windows would turn "\r\n" into "\n" and take Ctrl-Z for the end of the file, so the
// content holds both.
TEST(WindowsFiles, BytesComeBackExactlyAndFoldersAreNoFiles) {
    TempDir dir;
    const std::string bytes("line\r\nCtrl-Z \x1a then more\n\r", 28);
    dir.Write("GRAPHICS/HOUSE.PCX", bytes);
    dir.Write("Szene-ä/€.SHP", "x");
    const std::vector<uint8_t> read = plat::ReadWholeFile(dir.Path + "\\GRAPHICS\\HOUSE.PCX", "test");
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    EXPECT_EQ(plat::ReadWholeFile(dir.Path + "/Szene-ä/€.SHP", "test").size(), 1u);
    const struct {
        std::string Name;
        int Code;
    } cases[] = {
        {dir.Path + "/GRAPHICS", plat::ErrFileNotFound},
        {dir.Path + "\\GRAPHICS\\", plat::ErrFileNotFound},
        {dir.Path + "/NOSUCH.PCX", plat::ErrFileNotFound},
        {dir.Path + "/graphics/house.pcx", 0},   // the file system ignores case
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Name), c.Code) << c.Name;
    // The file system itself accepts the other spelling, so no folding search was needed and the
    // answer is false, unlike on a case-sensitive system.
    EXPECT_FALSE(plat::ResolvesByCaseOnly(dir.Path + "/graphics/house.pcx"));
    EXPECT_TRUE(plat::IsRegularPath(dir.Path + "/Szene-ä/€.SHP"));
    EXPECT_TRUE(plat::IsFolder(dir.Path + "/Szene-ä"));
}

TEST(WindowsFiles, RenamesReplaceAndFoldersAreMadeAndRemoved) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "new"), b = dir.Write("b.txt", "old");
    // The target already exists, and the rename has to overwrite it; 0 means success.
    EXPECT_EQ(plat::RenameReplacing(a, b), 0);
    EXPECT_EQ(testsupport::ReadFile(b), "new");
    // Missing parents are made along the way. An empty string means success, otherwise it is the
    // reason, as for the plain file below.
    EXPECT_EQ(plat::CreateFolders(dir.Path + "/x/ÿ/z"), "");
    EXPECT_TRUE(plat::IsFolderEntry(dir.Path + "/x/ÿ/z"));
    EXPECT_EQ(plat::CreateFolders(b), "not a directory");
    // RemoveEntry takes folders as well as files; this one is empty.
    EXPECT_EQ(plat::RemoveEntry(dir.Path + "/x/ÿ/z"), 0);
    EXPECT_FALSE(plat::IsFolder(dir.Path + "/x/ÿ/z"));
    // The separators come back as forward slashes whatever went in, and the ".." must not disturb
    // the last component.
    const std::string abs = plat::AbsolutePath("rel\\..\\name.glb");
    EXPECT_EQ(plat::BaseName(abs), "name.glb");
    EXPECT_EQ(abs.find('\\'), std::string::npos) << abs;
}
