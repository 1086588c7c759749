#include "driver/screenshots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/folders.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

TEST(Screenshots, SceneFolderOnlyWhenItIsTheUsersOwn) {
    TempDir root;
    root.Write("prefix/share/shpview/demo/SCENE.SHP", "");
    root.Write("prefix/share-other/SCENE.SHP", "");
    root.Write("home/Pictures/.keep", "");
    root.Write("own/SCENE.SHP", "");
    const std::string r = plat::CanonicalPath(root.Path);
    const std::string pictures = r + "/home/Pictures";
    ::setenv("HOME", (r + "/home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
    const std::vector<std::string> installed{"/usr/share", r + "/prefix/share"};
    struct Case {
        std::string Scene, Expected;
    } cases[] = {
        {r + "/own", r + "/own"},
        {r + "/prefix/share/shpview/demo", pictures},
        {r + "/prefix/share", pictures},
        {r + "/prefix/share-other", r + "/prefix/share-other"},   // beside the data, not in it
        {r + "/no-such-folder", pictures},
    };
    for (const Case& c : cases) EXPECT_EQ(driver::ScreenshotFolder(c.Scene, installed), c.Expected) << c.Scene;
    EXPECT_EQ(driver::ScreenshotFolder(r + "/own", {"/"}), pictures);
    if (::geteuid() != 0) {   // root may write anywhere
        ::chmod((r + "/own").c_str(), 0555);
        EXPECT_EQ(driver::ScreenshotFolder(r + "/own", installed), pictures);
        ::chmod((r + "/own").c_str(), 0755);
    }
}

}  // namespace
