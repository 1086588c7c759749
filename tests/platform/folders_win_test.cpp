// Folders on Windows: the program's own, the Pictures folder, scratch
// folders, writability found by trying.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

TEST(WindowsFolders, TheProgramsPicturesAndScratchFolders) {
    const std::string program = plat::ProgramFolder();
    EXPECT_TRUE(plat::IsFolder(program)) << program;
    // Ties the test to its own executable name: the program must be built as platform_tests.exe,
    // or this fails.
    EXPECT_TRUE(plat::IsRegularPath(program + "/platform_tests.exe")) << program;
    EXPECT_EQ(program.find('\\'), std::string::npos) << program;
    const std::string pictures = plat::PicturesFolder();
    EXPECT_TRUE(plat::IsFolder(pictures)) << pictures;

    TempDir dir;
    // Writability is found by trying, so this call may touch the folder; the removal further down
    // checks that nothing stays.
    EXPECT_TRUE(plat::IsWritableFolder(dir.Path));
    EXPECT_FALSE(plat::IsWritableFolder(dir.Path + "/missing"));
    std::set<std::string> made;
    for (int i = 0; i < 5; ++i) {
        int err = 0;
        const std::string scratch = plat::CreateScratchFolder(dir.Path, ".shpview-", err);
        ASSERT_FALSE(scratch.empty()) << err;
        EXPECT_TRUE(plat::IsFolder(scratch));
        // A set drops repeats, so five entries at the end mean that the same prefix gave five
        // different folders.
        made.insert(scratch);
    }
    EXPECT_EQ(made.size(), 5u);
    // Nothing was left behind by the writability probes.
    for (const std::string& s : made) EXPECT_EQ(plat::RemoveEntry(s), 0) << s;
    // A folder can be removed only when it is empty, so success here proves that no stray entry
    // remains.
    EXPECT_EQ(plat::RemoveEntry(dir.Path), 0) << "the folder holds more than the scratch folders";
    // The folder was just removed, so it is made again before its path is looked up.
    EXPECT_EQ(plat::CreateFolders(dir.Path), "");
    EXPECT_EQ(plat::CanonicalPath(dir.Path + "/./"), plat::CanonicalPath(dir.Path));
}
