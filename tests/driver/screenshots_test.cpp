/*
 * Checks which folder a screenshot goes to and what the saved file holds. The first test sets HOME
 * to a scratch tree, passes its own list of installed data folders and compares the chosen folder
 * as exact text. The second saves twice from inside a scratch folder and reads the picture size
 * back from the PNG header.
 */
#include "driver/screenshots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "image/picture_io.h"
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
    // The expected folders are compared as strings, so they are built from the resolved path in
    // case the scratch folder is reached through a link.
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
    // Every absolute path lies under "/", so even the folder accepted above now gives way to
    // Pictures.
    EXPECT_EQ(driver::ScreenshotFolder(r + "/own", {"/"}), pictures);
    if (::geteuid() != 0) {   // root may write anywhere
        ::chmod((r + "/own").c_str(), 0555);
        EXPECT_EQ(driver::ScreenshotFolder(r + "/own", installed), pictures);
        ::chmod((r + "/own").c_str(), 0755);
    }
}

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string png = testsupport::ReadFile(path);
    // Big-endian, as PNG stores numbers: 00 00 03 C0 is 768 + 192 = 960. The inner uint8_t keeps a
    // byte such as C0 from being sign-extended where char is signed.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(png.at(at))) << 24 | uint32_t(uint8_t(png.at(at + 1))) << 16 |
               uint32_t(uint8_t(png.at(at + 2))) << 8 | uint32_t(uint8_t(png.at(at + 3)));
    };
    // The 8-byte signature and the IHDR chunk's length and type come first, 16 bytes in all.
    return {word(16), word(20)};
}

TEST(Screenshots, NumberedInTheSceneFolderAt4To3) {
    TempDir dir;
    testsupport::InDirectory in(dir.Path);
    const std::vector<uint8_t> frame(64000, 7);
    const display::Palette palette{};
    const driver::SavedScreenshot first = driver::SaveScreenshot(frame.data(), palette);
    const driver::SavedScreenshot second = driver::SaveScreenshot(frame.data(), palette);
    EXPECT_EQ(first.Error, "");
    const std::string folder = plat::CanonicalPath(dir.Path);
    EXPECT_EQ(first.Path, folder + "/shpview-0000.png");
    EXPECT_EQ(second.Path, folder + "/shpview-0001.png");
    // The 320x200 frame is widened 3 times and heightened 3.6 times.
    EXPECT_EQ(PngSize(first.Path), (std::pair<uint32_t, uint32_t>{960, 720}));

    // A file that cannot be written leaves nothing behind.
    std::string why;
    EXPECT_FALSE(image::WriteShownFramePng(dir.Path + "/none/shot.png", frame.data(), palette, &why));
    EXPECT_NE(why, "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/none"));
}

}  // namespace
