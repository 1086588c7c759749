/*
 * Checks the running line totals that loading text reports through the installed load hooks. A
 * Heard installs itself when it is made and collects totals until it goes, so each test makes one
 * before it loads anything. The tests feed it whole texts, text in small pieces, a scene with a
 * sub-object, and hooks nested in other hooks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/loader.h"
#include "scene/model.h"
#include "platform/load_hooks.h"
#include "tests/support/temp_dir.h"
#include "tests/textdoc/doc_helpers.h"
#include "tests/textdoc/scan_trace.h"

using namespace textdoc;
using textdoc_testing::Doc;
using textdoc_testing::LoadText;

namespace {

// The totals a hook was called with, set for the life of the value.
struct Heard {
    std::vector<uint64_t> Totals;
    plat::LoadHooks Hooks{nullptr, [](void* self, uint64_t lines) { static_cast<Heard*>(self)->Totals.push_back(lines); },
                          this};
    // Declared last because it is built from Hooks and must be destroyed first: the hooks are
    // taken out while they and Totals still exist. Hooks holds this object's address, so a Heard
    // must stay where it was made.
    plat::HookScope Scope{Hooks};
};

std::string PointLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "point " + std::to_string(i) + " (1,2,3)\n";
    return text;
}

TEST(LinesRead, ReportsGrowingTotalsInStepsAndAtEachDocumentsEnd) {
    const uint64_t step = plat::LinesPerReport;
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint64_t> want;
    } cases[] = {
        {"no lines", "", {}},
        {"fewer than a step", PointLines(5), {5}},
        {"exactly two steps", PointLines(2 * step), {step, 2 * step}},
        {"a step and a last line without its end", PointLines(step) + "point 0 (0,0,0)", {step, step + 1}},
        {"an end-of-file mark after a step and three lines", PointLines(step + 3) + "\x1a" + PointLines(9), {step, step + 3}},
    };
    // A total already given at a step is not repeated at the end: two full steps give two reports,
    // not three. Lines after the \x1a byte are not counted.
    for (const Case& c : cases) {
        Heard heard;
        Doc d;
        LoadText(d, c.text);
        EXPECT_EQ(heard.Totals, c.want) << c.what;
    }

    // Documents one after the other add to the total.
    Heard heard;
    Doc d;
    LoadText(d, PointLines(step + 1));
    LoadText(d, PointLines(2));
    EXPECT_EQ(heard.Totals, (std::vector<uint64_t>{step, step + 1, step + 3}));
    EXPECT_EQ(heard.Hooks.Lines, step + 3);
}

TEST(LinesRead, BytesInPiecesCountEachLineOnce) {
    // Lines cut across pieces are given again with the next piece.
    const std::string text = PointLines(plat::LinesPerReport + 7);
    KeywordIndex index;
    BuildKeywordIndex(index, textdoc_testing::SceneTable().Table);
    Heard heard;
    // The shortest line, "point 1 (1,2,3)" with its line end, has 16 bytes: it needs at least four
    // pieces of 5 and does not fit the 8 bytes the buffer starts with.
    textdoc_testing::TracePieces(index, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 5, 8);
    EXPECT_EQ(heard.Totals, (std::vector<uint64_t>{plat::LinesPerReport, plat::LinesPerReport + 7}));
}

TEST(LinesRead, SceneFilesAndTheirSubObjectsReportTheirLines) {
    testsupport::TempDir dir;
    dir.Write("SCENE.SHP", "#object\n" + PointLines(3) + "subobj 1 (0, 0, 0) \"CHILD.SHP\"\n#end\n");
    dir.Write("CHILD.SHP", "#object\n" + PointLines(plat::LinesPerReport) + "#end\n");
    testsupport::InDirectory in(dir.Path);
    Heard heard;
    scene::OwnedScene scene;
    scene::LoadObject(scene.Root, "SCENE.SHP");
    ASSERT_FALSE(heard.Totals.empty());
    // SCENE.SHP has 6 lines (#object, three points, subobj, #end); CHILD.SHP adds its points and
    // two more.
    EXPECT_EQ(heard.Totals.back(), 6 + plat::LinesPerReport + 2);
    for (size_t i = 1; i < heard.Totals.size(); ++i) EXPECT_LT(heard.Totals[i - 1], heard.Totals[i]);
}

TEST(LinesRead, HooksInsideHooksHearTheirLinesTooAndNoneAfterTheScope) {
    // The page counts lines while the viewer's load notes its names inside.
    Heard outer;
    std::vector<std::string> names;
    // Without a line callback of its own, inner still counts in Lines, and outer's callback is
    // still called.
    plat::LoadHooks inner{[](void* to, const std::string& n) { static_cast<std::vector<std::string>*>(to)->push_back(n); },
                          nullptr, &names};
    testsupport::TempDir dir;
    dir.Write("SCENE.SHP", "#object\n" + PointLines(3) + "#end\n");
    testsupport::InDirectory in(dir.Path);
    {
        plat::HookScope scope(inner);
        scene::OwnedScene scene;
        scene::LoadObject(scene.Root, "SCENE.SHP");
    }
    EXPECT_EQ(outer.Totals, (std::vector<uint64_t>{5}));
    EXPECT_EQ(inner.Lines, 5u);
    EXPECT_EQ(names, (std::vector<std::string>{"SCENE.SHP"}));

    std::vector<uint64_t> totals;
    plat::LoadHooks gone{nullptr, [](void* t, uint64_t n) { static_cast<std::vector<uint64_t>*>(t)->push_back(n); },
                         &totals};
    { plat::HookScope scope(gone); }
    Doc d;
    LoadText(d, PointLines(2 * plat::LinesPerReport));
    EXPECT_TRUE(totals.empty());
    EXPECT_EQ(gone.Lines, 0u);
    // Closing the inner scopes must put outer back as the current hooks, by address and not as a
    // copy.
    EXPECT_EQ(plat::CurrentHooks(), &outer.Hooks);
}

}  // namespace
