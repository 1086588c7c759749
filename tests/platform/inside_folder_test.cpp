/*
 * Checks that a name given relative to a model's folder leads to a regular file within it, and
 * that each other outcome has its own problem value. The test lays out a model folder beside a
 * secret one, joins them with symbolic links, and asks FindInside for each name twice, with
 * outside files refused and then allowed. Without the POSIX calls for links and pipes there is
 * nothing to build, so on Windows the file holds no test.
 */
#include "platform/inside_folder.h"

#include <gtest/gtest.h>

// Pipes and symbolic links are made the POSIX way; the Windows twin has
// no test of its own yet.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

TEST(FindInside, OnlyRegularFilesInsideTheFolderAreReached) {
    TempDir dir;
    const std::string model = dir.Path + "/model";
    dir.Write("model/pic.png", "p");
    dir.Write("model/sub/Deep.PNG", "d");
    dir.Write("secret/logo.png", "s");
    ASSERT_EQ(::symlink((dir.Path + "/secret/logo.png").c_str(), (model + "/link.png").c_str()), 0);
    ASSERT_EQ(::symlink("pic.png", (model + "/near.png").c_str()), 0);
    ASSERT_EQ(::symlink((dir.Path + "/secret").c_str(), (model + "/away").c_str()), 0);
    ASSERT_EQ(::mkfifo((model + "/pipe.png").c_str(), 0600), 0);
    using P = plat::InsideProblem;
    const struct {
        const char* Name;
        P Problem;
        P Allowed;   // with allowOutside
    } cases[] = {
        {"pic.png", P::None, P::None},
        {"sub/../pic.png", P::None, P::None},
        {"./sub/deep.png", P::None, P::None},            // letter case as the viewer finds it
        {"sub\\Deep.PNG", P::None, P::None},
        {"near.png", P::None, P::None},                   // a link that stays inside
        {"../secret/logo.png", P::Outside, P::None},
        {"sub/../../secret/logo.png", P::Outside, P::None},
        {"link.png", P::Outside, P::None},
        {"away/logo.png", P::Outside, P::None},
        {"pipe.png", P::NotRegular, P::NotRegular},
        {"sub", P::NotRegular, P::NotRegular},
        {"none.png", P::Missing, P::Missing},
        {"", P::Missing, P::Missing},
    };
    // Allowing outside files lifts just the Outside refusal; pipes, folders and missing names fail
    // either way. What counts is where the path ends: "sub/../pic.png" stays in, while "link.png"
    // leaves through its target.
    for (const auto& c : cases) {
        EXPECT_EQ(plat::FindInside(model, c.Name, false).Problem, c.Problem) << c.Name;
        EXPECT_EQ(plat::FindInside(model, c.Name, true).Problem, c.Allowed) << c.Name;
    }
    const plat::InsideLookup absolute = plat::FindInside(model, dir.Path + "/secret/logo.png", false);
    EXPECT_EQ(absolute.Problem, P::Outside);
    EXPECT_EQ(absolute.Reason, "is outside the model's folder");
    EXPECT_EQ(plat::FindInside(model, "pipe.png", false).Reason, "is a named pipe");
    const plat::InsideLookup inside = plat::FindInside(model, "sub/../pic.png", false);
    // Compares the last two components, so the place of the temporary folder does not matter.
    // "/pic.png" is 8 characters, so size minus 9 is the character before that slash, and the
    // backward search stops at the slash before "model".
    EXPECT_EQ(inside.Path.substr(inside.Path.find_last_of('/', inside.Path.size() - 9)), "/model/pic.png");
}

}  // namespace

#endif  // _WIN32
