#include "platform/watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::InDirectory;
using testsupport::TempDir;

namespace {

struct Watching {
    plat::Watch W;
    std::vector<std::string> Warnings;
    explicit Watching(const std::vector<std::string>& names) {
        std::string why;
        EXPECT_TRUE(plat::OpenWatch(W, &why)) << why;
        plat::WatchFiles(W, names, Warnings);
    }
    ~Watching() { plat::CloseWatch(W); }
    // What changed, once the first change is seen (at most 30 s).
    std::vector<std::string> Changed() { return plat::ChangedFiles(W, 30000); }
};

}  // namespace

TEST(Watch, SeesWritesRenamesDeletionsAndNewFilesOfTheFollowedNames) {
    TempDir dir;
    InDirectory in(dir.Path);
    dir.Write("SCENE.SHP", "a");
    dir.Write("GRAPHICS/HOUSE.PCX", "p");
    dir.Write("OTHER.TXT", "o");
    Watching w({"SCENE.SHP", "GRAPHICS\\HOUSE.PCX", "FLAG.SHP", "MISSING\\DEEP\\X.PCX"});
    EXPECT_TRUE(w.Warnings.empty());

    dir.Write("OTHER.TXT", "changed");  // not followed
    EXPECT_TRUE(plat::ChangedFiles(w.W, 50).empty());

    dir.Write("SCENE.SHP", "b");  // in place
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"SCENE.SHP"});

    dir.Write("GRAPHICS/new.tmp", "q");  // an editor's save: a new file renamed over the old
    fs::rename(dir.Path + "/GRAPHICS/new.tmp", dir.Path + "/GRAPHICS/HOUSE.PCX");
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"GRAPHICS\\HOUSE.PCX"});

    dir.Write("flag.shp", "f");  // appears where a missing one was named, in other letter case
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"FLAG.SHP"});

    fs::remove(dir.Path + "/SCENE.SHP");
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"SCENE.SHP"});

    fs::create_directories(dir.Path + "/missing");  // the first missing folder of the path
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"MISSING\\DEEP\\X.PCX"});
}

TEST(Watch, FollowsOnlyTheNamesOfTheLastCall) {
    TempDir dir;
    InDirectory in(dir.Path);
    dir.Write("A.SHP", "a");
    dir.Write("SUB/B.SHP", "b");
    Watching w({"A.SHP", "SUB/B.SHP"});
    plat::WatchFiles(w.W, {"SUB/B.SHP"}, w.Warnings);
    dir.Write("A.SHP", "a2");
    EXPECT_TRUE(plat::ChangedFiles(w.W, 50).empty());
    dir.Write("SUB/B.SHP", "b2");
    EXPECT_EQ(w.Changed(), std::vector<std::string>{"SUB/B.SHP"});
}

