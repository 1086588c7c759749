// Staged files and folders: whole or nothing, on success, on a failure
// midway, when abandoned and when the program is interrupted; and the
// removal of a folder tree that the interrupt handler does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/interrupt.h"
#include "platform/staged_file.h"
#include "platform/staged_folder.h"
#include "tests/support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Every path below dir, relative to it, folders ending in "/".
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(e.path(), dir).string();
        if (e.is_directory() && !e.is_symlink()) name += "/";
        found.insert(name);
    }
    return found;
}

bool Write(plat::StagedFolder& folder, const std::string& name, const std::string& text,
           plat::WriteProblem* problem = nullptr) {
    return plat::WriteFolderFile(folder, name, text.data(), text.size(), problem);
}

TEST(StagedFile, ReplacesTheOldFileOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = dir.Write("a.txt", "old");
    {
        plat::StagedFile file;
        ASSERT_TRUE(plat::StageFile(file, target, nullptr));
        ASSERT_TRUE(plat::WriteStaged(file, "new", 3, nullptr));
        EXPECT_EQ(Tree(dir.Path).size(), 2u);  // the old file and a hidden part file
        EXPECT_EQ(ReadFile(target), "old");
    }  // abandoned
    EXPECT_EQ(Tree(dir.Path), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(target), "old");
    plat::StagedFile file;
    std::string why;
    ASSERT_TRUE(plat::StageFile(file, target, &why)) << why;
    ASSERT_TRUE(plat::WriteStaged(file, "new", 3, &why)) << why;
    ASSERT_TRUE(plat::CommitStaged(file, &why)) << why;
    EXPECT_EQ(Tree(dir.Path), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(target), "new");
    // Through a symbolic link the file it names is replaced; the link stays.
    fs::create_symlink("a.txt", dir.Path + "/link");
    plat::StagedFile linked;
    ASSERT_TRUE(plat::StageFile(linked, dir.Path + "/link", &why)) << why;
    ASSERT_TRUE(plat::WriteStaged(linked, "newer", 5, &why) && plat::CommitStaged(linked, &why)) << why;
    EXPECT_TRUE(fs::is_symlink(dir.Path + "/link"));
    EXPECT_EQ(ReadFile(target), "newer");
}

// A device is written as it is, never replaced by a file (as root a
// renamed file would take its place).
TEST(StagedFile, WritesADeviceDirectly) {
    for (const char* device : {"/dev/null", "/dev/full"}) {
        plat::StagedFile file;
        std::string why;
        ASSERT_TRUE(plat::StageFile(file, device, &why)) << device << ": " << why;
        EXPECT_EQ(file.Temp, "");
        const bool wrote = plat::WriteStaged(file, "x", 1, &why);
        EXPECT_EQ(wrote, std::string(device) == "/dev/null") << device;
        if (wrote) {
            EXPECT_TRUE(plat::CommitStaged(file, &why)) << why;
        }
        EXPECT_TRUE(fs::is_character_file(device)) << device;
    }
}

// A new folder appears whole with its inner folders, also into an empty
// folder that is there already; abandoned, nothing is left.
TEST(StagedFolder, ANewFolderAppearsWholeOrNotAtAll) {
    TempDir dir;
    fs::create_directory(dir.Path + "/empty");
    const std::set<std::string> written = {"SCENE.SHP", "GRAPHICS/", "GRAPHICS/HOUSE.PCX", "A/", "A/B/", "A/B/C.SHP"};
    for (const std::string target : {"new", "empty", "new2/"}) {
        const std::string path = dir.Path + "/" + target;
        {
            plat::StagedFolder folder;
            ASSERT_TRUE(plat::StageFolder(folder, path, ".test-", nullptr)) << target;
            ASSERT_TRUE(Write(folder, "SCENE.SHP", "scene"));
            ASSERT_TRUE(Write(folder, "GRAPHICS/HOUSE.PCX", "palette"));
            ASSERT_TRUE(Write(folder, "A/B/C.SHP", "c"));
        }
        EXPECT_EQ(fs::exists(path), target == "empty") << target;
        if (target == "empty") {
            EXPECT_TRUE(fs::is_empty(path));
        }

        plat::StagedFolder folder;
        plat::WriteProblem problem;
        ASSERT_TRUE(plat::StageFolder(folder, path, ".test-", &problem)) << ProblemReason(problem);
        ASSERT_TRUE(Write(folder, "SCENE.SHP", "scene", &problem)) << ProblemReason(problem);
        ASSERT_TRUE(Write(folder, "GRAPHICS/HOUSE.PCX", "palette", &problem)) << ProblemReason(problem);
        ASSERT_TRUE(Write(folder, "A/B/C.SHP", "c", &problem)) << ProblemReason(problem);
        EXPECT_FALSE(fs::exists(path + "/SCENE.SHP")) << target;
        ASSERT_TRUE(plat::CommitFolder(folder, &problem)) << ProblemReason(problem);
        EXPECT_EQ(Tree(path), written) << target;
        EXPECT_EQ(ReadFile(path + "/GRAPHICS/HOUSE.PCX"), "palette");
        // Its modes are those of any new folder, not the scratch folder's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0777 & ~mask)) << target;
    }
    EXPECT_EQ(Tree(dir.Path).count("new2/"), 1u);
}

TEST(StagedFolder, WhatCannotBeWrittenIsRefusedAndLeavesNothing) {
    TempDir dir;
    dir.Write("full/x", "x");
    dir.Write("file", "x");
    const std::set<std::string> before = Tree(dir.Path);
    const struct {
        std::string Target, Reason;
    } cases[] = {
        {"full", "it exists and is not empty (nothing is replaced)"},
        {"file", "it is a file"},
        {"missing/new", "no such file"},
    };
    for (const auto& c : cases) {
        plat::StagedFolder folder;
        plat::WriteProblem problem;
        EXPECT_FALSE(plat::StageFolder(folder, dir.Path + "/" + c.Target, ".test-", &problem)) << c.Target;
        EXPECT_EQ(problem.Path, dir.Path + "/" + c.Target);
        EXPECT_EQ(plat::ProblemReason(problem), c.Reason) << c.Target;
    }
    // A file where a folder must go fails the write; the rest goes too.
    {
        plat::StagedFolder folder;
        plat::WriteProblem problem;
        ASSERT_TRUE(plat::StageFolder(folder, dir.Path + "/new", ".test-", &problem));
        ASSERT_TRUE(Write(folder, "A", "a"));
        EXPECT_FALSE(Write(folder, "A/B", "b", &problem));
        EXPECT_EQ(problem.Path, dir.Path + "/new/A/B");
        EXPECT_EQ(problem.Errno, ENOTDIR);
    }
    EXPECT_EQ(Tree(dir.Path), before);
}

// An entry that appears in the empty folder meanwhile stops the commit, and
// what was moved in before it goes back out.
TEST(StagedFolder, AFolderThatFillsMeanwhileIsLeftAsItWas) {
    TempDir dir;
    fs::create_directory(dir.Path + "/out");
    {
        plat::StagedFolder folder;
        plat::WriteProblem problem;
        ASSERT_TRUE(plat::StageFolder(folder, dir.Path + "/out", ".test-", &problem));
        for (const char* name : {"A.SHP", "B.SHP", "C.SHP", "SCENE.SHP"}) ASSERT_TRUE(Write(folder, name, name));
        dir.Write("out/B.SHP", "theirs");
        EXPECT_FALSE(plat::CommitFolder(folder, &problem));
        EXPECT_EQ(problem.Path, dir.Path + "/out");
        EXPECT_EQ(plat::ProblemReason(problem), "B.SHP appeared there meanwhile (nothing is replaced)");
    }
    EXPECT_EQ(Tree(dir.Path + "/out"), std::set<std::string>{"B.SHP"});
    EXPECT_EQ(ReadFile(dir.Path + "/out/B.SHP"), "theirs");
}

// Files into a folder replace files of their names; a folder in the way
// stops them before any is placed, a failure midway puts the old ones back.
TEST(StagedFolder, FilesReplaceTheirOldOnesWholeOrNotAtAll) {
    TempDir dir;
    dir.Write("a.png", "old a");
    dir.Write("b.png", "old b");
    dir.Write("other", "other");
    const auto stage = [&](plat::StagedFolder& folder) {
        ASSERT_TRUE(plat::StageFilesIn(folder, dir.Path, ".test-", nullptr));
        for (const char* name : {"a.png", "b.png", "c.png", "x.gltf"}) ASSERT_TRUE(Write(folder, name, std::string("new ") + name));
    };
    const auto contents = [&] {
        std::string all;
        for (const std::string& name : Tree(dir.Path)) all += name + "=" + ReadFile(dir.Path + "/" + name) + ";";
        return all;
    };
    const std::string before = contents();
    {  // c.png cannot go: its old file is gone from under it
        plat::StagedFolder folder;
        stage(folder);
        fs::remove(plat::FolderFilePath(folder, "c.png"));
        plat::WriteProblem problem;
        EXPECT_FALSE(plat::CommitFolder(folder, &problem));
        EXPECT_EQ(problem.Path, dir.Path + "/c.png");
        EXPECT_EQ(problem.Errno, ENOENT);
    }
    EXPECT_EQ(contents(), before);
    fs::create_directory(dir.Path + "/x.gltf");
    {
        plat::StagedFolder folder;
        stage(folder);
        plat::WriteProblem problem;
        EXPECT_FALSE(plat::CommitFolder(folder, &problem));
        EXPECT_EQ(problem.Path, dir.Path + "/x.gltf");
        EXPECT_EQ(problem.Errno, EISDIR);
    }
    fs::remove(dir.Path + "/x.gltf");
    EXPECT_EQ(contents(), before);
    plat::StagedFolder folder;
    stage(folder);
    ASSERT_TRUE(plat::RenameFolderFile(folder, "x.gltf", "y.gltf", nullptr));
    plat::WriteProblem problem;
    ASSERT_TRUE(plat::CommitFolder(folder, &problem)) << plat::ProblemReason(problem);
    EXPECT_EQ(contents(), "a.png=new a.png;b.png=new b.png;c.png=new c.png;other=other;y.gltf=new x.gltf;");
}

TEST(RemoveTree, RemovesDeepFoldersAndLinksButNothingALinkLeadsTo) {
    TempDir dir, outside;
    outside.Write("keep/file", "keep");
    std::string deep = dir.Path + "/top";
    for (int i = 0; i < 200; ++i) {
        deep += "/d";
        dir.Write(deep.substr(dir.Path.size() + 1) + "/f" + std::to_string(i % 3), "x");
    }
    dir.Write("top/a/b", "x");
    fs::create_directory(dir.Path + "/top/empty");
    fs::create_directory_symlink(outside.Path + "/keep", dir.Path + "/top/a/link");
    EXPECT_TRUE(plat::RemoveTree((dir.Path + "/top").c_str()));
    EXPECT_TRUE(fs::is_empty(dir.Path));
    EXPECT_EQ(ReadFile(outside.Path + "/keep/file"), "keep");
    EXPECT_TRUE(plat::RemoveTree((dir.Path + "/top").c_str()));  // not there: done
    const std::string file = dir.Write("file", "x");
    EXPECT_TRUE(plat::RemoveTree(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
}

// Stages a folder and two files in dir, finishes one file, and is
// interrupted by sig.
void InterruptedWhileWriting(const std::string& dir, int sig) {
    plat::CatchInterrupts();
    plat::StagedFolder folder;
    plat::StageFolder(folder, dir + "/scene", ".test-", nullptr);
    Write(folder, "A/B.SHP", "b");
    plat::StagedFile done;
    plat::StageFile(done, dir + "/done.png", nullptr);
    plat::CommitStaged(done, nullptr);
    plat::StagedFile open;
    plat::StageFile(open, dir + "/open.png", nullptr);
    ::raise(sig);
}

// The program ends by the signal; the staged folder and file it was writing
// are gone, the file it finished stays.
TEST(Interrupt, RemovesWhatIsStagedAndEndsByTheSignal) {
    TempDir dir;
    for (int sig : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(InterruptedWhileWriting(dir.Path, sig), ::testing::KilledBySignal(sig), "");
        EXPECT_EQ(Tree(dir.Path), std::set<std::string>{"done.png"}) << sig;
        fs::remove(dir.Path + "/done.png");
    }
}

// A commit runs to its end: the interrupt that came meanwhile acts after it.
TEST(Interrupt, ACommitIsNotCutShort) {
    TempDir dir;
    const auto interruptedWhileCommitting = [](const std::string& path) {
        plat::CatchInterrupts();
        plat::StagedFolder folder;
        plat::StageFolder(folder, path, ".test-", nullptr);
        Write(folder, "SCENE.SHP", "scene");
        plat::HeldInterrupts held;
        ::raise(SIGTERM);
        plat::CommitFolder(folder, nullptr);
    };
    EXPECT_EXIT(interruptedWhileCommitting(dir.Path + "/scene"), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(Tree(dir.Path), (std::set<std::string>{"scene/", "scene/SCENE.SHP"}));
}

}  // namespace
