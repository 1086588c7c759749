// Installs the build into scratch prefixes as `make install` does, runs what
// was installed from outside the build tree, uninstalls; builds the Debian
// package and looks inside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/scene_files.h"
#include "tests/support/text_match.h"
#include "tests/support/temp_dir.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Each of these must be installed and packaged with a manual page of the same name.
const std::vector<std::string> AllPrograms = {"shpview", "shprender", "shpcheck", "shpdump", "pcxinfo", "shpexport", "shptex", "shpimport"};
const int IconSizes[] = {32, 48, 64, 128, 256};

// Returns the first executable match in PATH order and skips empty entries. When nothing matches
// it still returns a path under /usr/bin, so a missing tool shows up as a failed run and not here.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "/usr/bin/" + name;
}

ProgramResult RunIn(const std::string& workDir, std::vector<std::string> args, const std::string& input = "") {
    ProgramRun run;
    run.Args = std::move(args);
    run.Stdin = input;
    run.WorkDir = workDir;
    // The dummy drivers let SDL run without a screen or sound device. DESTDIR is emptied because
    // CMake puts it before the install prefix, so an inherited value would send the files
    // elsewhere. The wide MANWIDTH keeps man from wrapping the long paths that the checks search
    // for.
    run.Env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "DESTDIR=", "LC_ALL=C.UTF-8", "MANWIDTH=200"};
    run.TimeoutSeconds = 120;
    return Run(run);
}

// Every long option a text names.
std::set<std::string> LongOptions(const std::string& text) {
    // "--", a small letter, then small letters, digits and "-".
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::set<std::string> found;
    // The bound leaves room for text[i + 2], and the sum cannot wrap on a short text as size() - 2
    // would.
    for (size_t i = 0; i + 2 < text.size();) {
        // Moves one character on after a mismatch, so in "---x" the second dash still begins
        // "--x". From "--out=frames" only "--out" is taken, as "=" ends the name.
        if (text.compare(i, 2, "--") != 0 || !lower(text[i + 2])) {
            ++i;
            continue;
        }
        size_t end = i + 3;
        while (end < text.size() && (lower(text[end]) || digit(text[end]) || text[end] == '-')) ++end;
        found.insert(text.substr(i, end - i));
        i = end;
    }
    // As a set it drops repeats and order, so a page and a help text compare equal when they name
    // the same options, however often and wherever they do.
    return found;
}

// Every file and directory below root, relative to it, sorted.
std::vector<std::string> Listing(const std::string& root) {
    // Directory iteration has no fixed order, so only the sorted lists can be compared.
    // Directories are listed too, which makes an empty one left behind visible.
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root)) all.push_back(fs::relative(e.path(), root).string());
    std::sort(all.begin(), all.end());
    return all;
}

// Width and height of a PNG file, or (0, 0) when it is not one.
std::pair<int, int> PngSize(const std::string& path) {
    std::string data = ReadFile(path);
    // The 8 bytes of signature are followed by the length and type of the first chunk, then by
    // width at offset 16 and height at 20. Hence at least 24 bytes are needed.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    // PNG stores its numbers with the highest byte first, unlike the PCX words.
    auto be32 = [&](size_t at) {
        return int((uint8_t(data[at]) << 24) | (uint8_t(data[at + 1]) << 16) | (uint8_t(data[at + 2]) << 8) |
                   uint8_t(data[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Installs of the component share one manifest in the build directory: the
// tests that install hold this lock, so that they run one at a time.
struct InstallLock {
    int Fd;
    // Waits until no other holder is left. O_CLOEXEC matters: a flock belongs to the open file, so
    // a child that inherited the descriptor could keep the lock after this process has closed it.
    // When the file cannot be opened, the test goes on without the lock.
    InstallLock() : Fd(::open((BinDir() + "/install-tests.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (Fd >= 0) ::flock(Fd, LOCK_EX);
    }
    ~InstallLock() {
        // Closing the descriptor releases the lock. The lock file itself stays for the next test.
        if (Fd >= 0) ::close(Fd);
    }
};

// CMake writes this list of installed files into the build directory when one component is
// installed. Each install replaces it, which is why the prefix of one test must not mix with that
// of another.
std::string Manifest() { return BinDir() + "/install_manifest_shpview.txt"; }

ProgramResult Install(const std::string& prefix) {
    return RunIn("/", {SHP_CMAKE_COMMAND, "--install", BinDir(), "--prefix", prefix, "--component", "shpview"});
}

// Takes no prefix: what is removed follows from the manifest, so this undoes the latest install
// and has to run under the same lock as that install. The -D definition must stand before -P, or
// the script would not see it.
ProgramResult Uninstall() {
    return RunIn("/", {SHP_CMAKE_COMMAND, "-DMANIFEST=" + Manifest(), "-P",
                       std::string(SHP_SOURCE_DIR) + "/cmake/uninstall.cmake"});
}

// What the installed programs say about themselves, and their manual pages.
void CheckProgramsAndPages(const std::string& prefix) {
    // An ASSERT in here leaves only this function. The calling test carries on with its next
    // check, and the remaining programs go unchecked.
    for (const auto& prog : AllPrograms) {
        SCOPED_TRACE(prog);
        std::string exe = prefix + "/bin/" + prog;
        ASSERT_EQ(::access(exe.c_str(), X_OK), 0) << exe;

        ProgramResult version = RunIn("/", {exe, "--version"});
        EXPECT_EQ(version.ExitCode, 0) << version.Stderr;
        EXPECT_EQ(version.Stdout, prog + " " + SHPVIEW_VERSION + "\n");

        ProgramResult help = RunIn("/", {exe, "--help"});
        EXPECT_EQ(help.ExitCode, 0) << help.Stderr;
        EXPECT_NE(help.Stdout.find(prog), std::string::npos) << help.Stdout;

        std::string page = prefix + "/share/man/man1/" + prog + ".1.gz";
        ASSERT_TRUE(fs::exists(page)) << page;
        // Formats the installed file itself through -l, not a page from the system's manual path.
        // Hyphenation and justification are off so that option names and paths stay in one piece,
        // and --warnings sends formatting complaints to Stderr, which must be empty.
        ProgramResult man = RunIn("/", {FindOnPath("man"), "--warnings", "--nh", "--nj", "-l", page});
        EXPECT_EQ(man.ExitCode, 0);
        EXPECT_EQ(man.Stderr, "");
        EXPECT_NE(man.Stdout.find("NAME"), std::string::npos);
        EXPECT_NE(man.Stdout.find("shpview " SHPVIEW_VERSION), std::string::npos);
        // The page documents exactly the options the program's help lists.
        EXPECT_EQ(LongOptions(man.Stdout), LongOptions(help.Stdout)) << man.Stdout << help.Stdout;
        // Its paths are the ones this prefix gives.
        EXPECT_EQ(man.Stdout.find("/usr/share/shpview"), std::string::npos) << man.Stdout;
        // The demo and document paths are looked for only in the viewer's page.
        if (prog != "shpview") continue;
        EXPECT_NE(man.Stdout.find("shpview " + prefix + "/share/shpview/demo\n"), std::string::npos) << man.Stdout;
        EXPECT_NE(man.Stdout.find(prefix + "/share/doc/shpview/docs/scene-format.md"), std::string::npos);
    }
}

// The installed viewer and renderer, on the installed demo, from anywhere.
void CheckDemo(const std::string& prefix, const std::string& scratch) {
    std::string demo = prefix + "/share/shpview/demo";
    ASSERT_TRUE(fs::exists(demo + "/SCENE.SHP"));
    // The viewer of the build tree on the build's own demo gives the reference. The installed
    // viewer and renderer must print the same counts from the installed copy.
    ProgramResult built = RunIn(BinDir() + "/demo/scene", {Program("shpview")}, "\n");
    ProgramResult shown = RunIn(demo, {prefix + "/bin/shpview"}, "\n");
    EXPECT_EQ(shown.ExitCode, 0) << shown.Stdout << shown.Stderr;
    EXPECT_TRUE(Matches(shown.Stdout, "%\n%\n")) << shown.Stdout;
    EXPECT_EQ(shown.Stdout, built.Stdout);

    // A folder without a scene: where the viewer looked, and how to see the demo.
    const std::string empty = scratch + "/no scene";
    // The blank in the folder's name also shows that such a path comes through whole in the
    // message.
    fs::create_directories(empty);
    ProgramResult none = RunIn(empty, {prefix + "/bin/shpview"}, "\n");
    EXPECT_EQ(none.ExitCode, 2);
    // canonical resolves symbolic links, so the message must show resolved paths even when the
    // scratch directory is reached through a link. It needs the folder to exist, so the removal
    // comes after it.
    EXPECT_EQ(none.Stderr, "shpview: SCENE.SHP: no such file in " + fs::canonical(empty).string() +
                               " (to see the demo scene: shpview " + fs::canonical(demo).string() + ")\n");
    // Removes only an empty directory and throws otherwise, so a file left there by the viewer
    // would fail the test.
    fs::remove(empty);

    ProgramResult render = RunIn("/", {prefix + "/bin/shprender", "--out", scratch, demo});
    EXPECT_EQ(render.ExitCode, 0) << render.Stdout << render.Stderr;
    EXPECT_EQ(render.Stdout, built.Stdout);
    EXPECT_EQ(PngSize(scratch + "/frame-00000.png"), std::make_pair(320, 200));
}

void CheckDesktopEntryAndIcons(const std::string& prefix) {
    std::string entry = ReadFile(prefix + "/share/applications/shpview.desktop");
    // The newlines at both ends make this match a whole line, so a longer key or extra arguments
    // would not pass.
    EXPECT_NE(entry.find("\nExec=" + prefix + "/bin/shpview " + prefix + "/share/shpview/demo\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nCategories=Graphics;Viewer;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=shpview\n"), std::string::npos);
    for (int size : IconSizes) {
        std::string icon = prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                           "/apps/shpview.png";
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
}

}  // namespace

// The lock is declared first and so destroyed last: it is still held while the scratch directories
// are removed. The uninstall comes after all checks, since they run the installed files.
TEST(Install, InstallsRunnableProgramsPagesDemoAndUninstallsExactly) {
    InstallLock lock;
    TempDir prefix, scratch;
    ProgramResult in = Install(prefix.Path);
    ASSERT_EQ(in.ExitCode, 0) << in.Stdout << in.Stderr;
    CheckProgramsAndPages(prefix.Path);
    CheckDemo(prefix.Path, scratch.Path);
    CheckDesktopEntryAndIcons(prefix.Path);
    EXPECT_TRUE(fs::exists(prefix.Path + "/share/doc/shpview/README.md"));
    EXPECT_EQ(ReadFile(prefix.Path + "/share/doc/shpview/LICENSE"), ReadFile(std::string(SHP_SOURCE_DIR) + "/LICENSE"));
    EXPECT_FALSE(fs::exists(prefix.Path + "/share/doc/shpview/copyright"));  // the package's only
    // The document is installed exactly when the source tree has it; a tree without it is no
    // failure.
    EXPECT_EQ(fs::exists(prefix.Path + "/share/doc/shpview/docs/scene-format.md"),
              fs::exists(std::string(SHP_SOURCE_DIR) + "/docs/scene-format.md"));

    ProgramResult out = Uninstall();
    EXPECT_EQ(out.ExitCode, 0) << out.Stdout << out.Stderr;
    // The prefix directory itself must survive, while everything below it, empty directories
    // included, must be gone.
    EXPECT_TRUE(fs::is_directory(prefix.Path));
    EXPECT_EQ(Listing(prefix.Path), std::vector<std::string>{});
}

// Fills the prefix with files in directories the install also uses and with two directories that
// are empty beforehand. Removing every directory that ends up empty would be wrong here, as the
// empty ones were there first.
TEST(Install, UninstallLeavesWhatThePrefixHeldBefore) {
    InstallLock lock;
    TempDir prefix;
    prefix.Write("bin/other", "#!/bin/sh\n");
    prefix.Write("share/doc/shpview/NOTES", "kept\n");
    fs::create_directories(prefix.Path + "/share/man/man1");
    fs::create_directories(prefix.Path + "/share/applications");
    std::vector<std::string> before = Listing(prefix.Path);

    ProgramResult in = Install(prefix.Path);
    ASSERT_EQ(in.ExitCode, 0) << in.Stdout << in.Stderr;
    // By the second install the directories made by the first already exist. They must still count
    // as the install's own, or they would remain in the listing after the uninstall.
    ProgramResult again = Install(prefix.Path);  // over the first: still one uninstall
    ASSERT_EQ(again.ExitCode, 0) << again.Stdout << again.Stderr;
    ProgramResult out = Uninstall();
    EXPECT_EQ(out.ExitCode, 0) << out.Stdout << out.Stderr;
    EXPECT_EQ(Listing(prefix.Path), before);
}

// Packing works from the same build directory as the installs, so it takes the same lock. The
// package is unpacked into a scratch tree and never installed on the system.
TEST(Package, DebianPackageHoldsTheInstallUnderUsrWithComputedDepends) {
    InstallLock lock;
    TempDir out, tree;
    ProgramResult pack = RunIn(BinDir(), {SHP_CPACK_COMMAND, "-G", "DEB", "--config",
                                          BinDir() + "/CPackConfig.cmake", "-B", out.Path});
    ASSERT_EQ(pack.ExitCode, 0) << pack.Stdout << pack.Stderr;
    // Builds the expected file name from the version and the architecture dpkg reports, without
    // its newline: for amd64 the name ends in "_amd64.deb".
    std::string deb = out.Path + "/shpview_" SHPVIEW_VERSION "_" + [] {
        ProgramResult arch = RunIn("/", {FindOnPath("dpkg"), "--print-architecture"});
        return arch.Stdout.substr(0, arch.Stdout.find('\n'));
    }() + ".deb";
    ASSERT_TRUE(fs::exists(deb)) << pack.Stdout;

    // Asked for several fields, dpkg-deb prints each as "Name: value", which is why the checks
    // below include the field names.
    ProgramResult fields = RunIn("/", {FindOnPath("dpkg-deb"), "-f", deb, "Package", "Version", "Depends"});
    EXPECT_EQ(fields.ExitCode, 0) << fields.Stderr;
    EXPECT_NE(fields.Stdout.find("Package: shpview\n"), std::string::npos) << fields.Stdout;
    EXPECT_NE(fields.Stdout.find("Version: " SHPVIEW_VERSION "\n"), std::string::npos) << fields.Stdout;
    // The blank after each name ends it there, so a longer package name does not match, and
    // requires something such as a version bound to follow.
    for (const char* lib : {"libsdl2-2.0-0 ", "libpng16-16 ", "libgif7 ", "libstdc++6 "}) EXPECT_NE(fields.Stdout.find(lib), std::string::npos) << lib << fields.Stdout;

    ProgramResult unpack = RunIn("/", {FindOnPath("dpkg-deb"), "-x", deb, tree.Path});
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Stderr;
    // The directory "usr" is an entry of its own, so the check asks for that beginning without a
    // slash.
    for (const auto& entry : Listing(tree.Path)) EXPECT_EQ(entry.rfind("usr", 0), 0u) << entry;
    EXPECT_FALSE(fs::exists(tree.Path + "/usr/local"));
    for (const auto& prog : AllPrograms) {
        EXPECT_TRUE(fs::exists(tree.Path + "/usr/bin/" + prog)) << prog;
        EXPECT_TRUE(fs::exists(tree.Path + "/usr/share/man/man1/" + prog + ".1.gz")) << prog;
    }
    EXPECT_TRUE(fs::exists(tree.Path + "/usr/share/shpview/demo/SCENE.SHP"));
    std::string entry = ReadFile(tree.Path + "/usr/share/applications/shpview.desktop");
    EXPECT_NE(entry.find("\nExec=/usr/bin/shpview /usr/share/shpview/demo\n"), std::string::npos) << entry;
    // Unpacks the page without formatting it, so the command is looked for as a line of the page's
    // source.
    ProgramResult page = RunIn("/", {FindOnPath("gzip"), "-dc", tree.Path + "/usr/share/man/man1/shpview.1.gz"});
    EXPECT_NE(page.Stdout.find("\nshpview /usr/share/shpview/demo\n"), std::string::npos) << page.Stdout;

    // Debian's copyright file, in the machine-readable format, with the
    // licence of LICENSE; the maintainer as configured.
    std::string copyright = ReadFile(tree.Path + "/usr/share/doc/shpview/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the shpview authors\nLicense: Expat\n"), std::string::npos)
        << copyright;
    // In this format the lines of a licence text begin with a blank, and a line with only a dot
    // stands for an empty one. The searched strings contain those marks for that reason.
    EXPECT_NE(copyright.find("\n Permission is hereby granted, free of charge,"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("\n .\n THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos) << copyright;
    ProgramResult maintainer = RunIn("/", {FindOnPath("dpkg-deb"), "-f", deb, "Maintainer"});
    // Asked for one field alone, dpkg-deb prints the bare value without its name.
    EXPECT_EQ(maintainer.Stdout, SHP_MAINTAINER "\n");

    // Debian's checker finds no error, and every warning it gives is one
    // that packaging/README.md lists as left on purpose.
    // lintian leaves files (mldbm-elf-*) in its TMPDIR: it gets one of its
    // own in the build tree, removed afterwards.
    const std::string lintTmp = BinDir() + "/lintian-tmp";
    // Clears what an interrupted earlier run may have left.
    fs::remove_all(lintTmp);
    fs::create_directories(lintTmp);
    // env sets TMPDIR for this one command. With --fail-on error, warnings leave the exit code at
    // 0, so they have to be picked from the output by the loop below.
    ProgramResult lint =
        RunIn("/", {FindOnPath("env"), "TMPDIR=" + lintTmp, FindOnPath("lintian"), "--fail-on", "error", deb});
    fs::remove_all(lintTmp);
    EXPECT_EQ(lint.ExitCode, 0) << lint.Stdout << lint.Stderr;
    const std::string kept = ReadFile(std::string(SHP_SOURCE_DIR) + "/packaging/README.md");
    const std::string warning = "W: shpview: ";
    for (size_t at = 0; at < lint.Stdout.size();) {
        // find returns npos on a last line without a newline; the minimum turns that into the end
        // of the text.
        const size_t end = std::min(lint.Stdout.find('\n', at), lint.Stdout.size());
        if (lint.Stdout.compare(at, warning.size(), warning) == 0) {
            const size_t from = at + warning.size();
            // The tag ends at the next blank or at the end of its line: "W: shpview: some-tag
            // [usr/bin/x]" gives "some-tag".
            const std::string tag = lint.Stdout.substr(from, std::min(lint.Stdout.find(' ', from), end) - from);
            // The backquotes are part of the search, so a tag that is only a piece of a longer
            // listed one does not count as listed.
            EXPECT_NE(kept.find("`" + tag + "`"), std::string::npos) << "not listed: " << tag;
        }
        at = end + 1;
    }
}
