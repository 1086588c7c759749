/*
 * Checks how the pictures folder is chosen and how paths are judged, against real directories and
 * a real process environment. A table names, for each case, a user-dirs file, an environment value
 * and the folders to create, and a loop builds a fresh HOME from it before asking for the result.
 * Environment changes go through a scoped helper that puts the earlier value back, so the cases do
 * not leak into each other.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// Sets an environment variable for its lifetime (nullptr: unset).
struct EnvVar {
    std::string Name;
    // Empty when the variable did not exist before, so the destructor removes it again instead of
    // leaving it set to "".
    std::optional<std::string> Old;
    EnvVar(const std::string& name, const char* value) : Name(name) {
        // Copied before setenv runs, because the pointer from getenv may become invalid once the
        // variable changes.
        if (const char* old = std::getenv(name.c_str())) Old = old;
        if (value) ::setenv(name.c_str(), value, 1); else ::unsetenv(name.c_str());
    }
    ~EnvVar() {
        if (Old) ::setenv(Name.c_str(), Old->c_str(), 1); else ::unsetenv(Name.c_str());
    }
};

TEST(Folders, PicturesFolderFollowsTheUserDirsFileThenPicturesThenHome) {
    struct Case {
        const char* UserDirs;        // ~/.config/user-dirs.dirs, nullptr: none
        const char* Environment;     // XDG_PICTURES_DIR, nullptr: unset
        std::vector<std::string> Folders;  // made below HOME
        std::string Expected;        // below HOME ("" = HOME itself)
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, {"Bilder", "Pictures"}, "/Bilder"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", nullptr,
         {"My \"Pics\""}, "/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"ABS/Fotos\"\n", nullptr, {"Fotos"}, "/Fotos"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, {"Pictures"}, "/Pictures"},   // named, but missing
        {"XDG_PICTURES_DIR=\"relative/Bilder\"\n", nullptr, {"relative/Bilder"}, ""},  // not a path the file may hold
        {nullptr, "ABS/Env", {"Env", "Pictures"}, "/Env"},
        {nullptr, nullptr, {"Pictures"}, "/Pictures"},
        {nullptr, nullptr, {}, ""},
    };
    // Unset so that a setting of the developer's own session cannot lead the lookup away from
    // .config below the HOME of each case.
    EnvVar config("XDG_CONFIG_HOME", nullptr);
    for (const Case& c : cases) {
        TempDir fresh;   // a new HOME for every case
        EnvVar caseHome("HOME", fresh.Path.c_str());
        auto absolute = [&](std::string text) {
            // The temporary path is known only at run time, so "ABS/Fotos" in the table becomes
            // that path followed by "/Fotos".
            if (size_t at = text.find("ABS"); at != std::string::npos) text.replace(at, 3, fresh.Path);
            return text;
        };
        if (c.UserDirs) fresh.Write(".config/user-dirs.dirs", absolute(c.UserDirs));
        // The temporary string lives until this declaration is complete, and setenv copies the
        // value, so c_str() stays valid long enough.
        EnvVar environment("XDG_PICTURES_DIR", c.Environment ? absolute(c.Environment).c_str() : nullptr);
        for (const std::string& f : c.Folders) fresh.Write(f + "/.keep", "");
        EXPECT_EQ(plat::PicturesFolder(), fresh.Path + c.Expected) << (c.UserDirs ? c.UserDirs : "no file");
    }
}

TEST(Folders, UserDirsFileUnderXdgConfigHomeAndNoHome) {
    TempDir home, config;
    home.Write("Fotos/.keep", "");
    // $HOME in the file must expand to home, although the file itself lies in config.
    config.Write("user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    {
        EnvVar h("HOME", home.Path.c_str()), c("XDG_CONFIG_HOME", config.Path.c_str());
        EnvVar e("XDG_PICTURES_DIR", nullptr);
        EXPECT_EQ(plat::PicturesFolder(), home.Path + "/Fotos");
    }
    EnvVar h("HOME", nullptr), c("XDG_CONFIG_HOME", nullptr), e("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(plat::PicturesFolder(), "");
}

TEST(Folders, WritableFoldersAndCanonicalPaths) {
    TempDir dir;
    dir.Write("sub/file", "x");
    EXPECT_TRUE(plat::IsWritableFolder(dir.Path));
    EXPECT_FALSE(plat::IsWritableFolder(dir.Path + "/sub/file"));
    EXPECT_FALSE(plat::IsWritableFolder(dir.Path + "/none"));
    if (::geteuid() != 0) {   // root may write anywhere
        ::chmod((dir.Path + "/sub").c_str(), 0555);
        EXPECT_FALSE(plat::IsWritableFolder(dir.Path + "/sub"));
        ::chmod((dir.Path + "/sub").c_str(), 0755);
    }
    // The left side is compared with the canonical form of the temporary directory, since that
    // directory may itself be reached through a symbolic link.
    EXPECT_EQ(plat::CanonicalPath(dir.Path + "/sub/../sub/"), plat::CanonicalPath(dir.Path) + "/sub");
    EXPECT_EQ(plat::CanonicalPath(dir.Path + "/none"), "");
    EXPECT_FALSE(plat::ProgramFolder().empty());
}

}  // namespace
