/*
 * Pins when the line progress hook is called and with which totals. Heard installs itself as the
 * current hook, and the texts then go through the document loader, the scan in pieces or the scene
 * loader, each of which adds to the same running total. The recorded totals are compared with the
 * expected ones, which are written in terms of LinesPerReport, so that the step can change without
 * touching most cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/loader.h"
#include "scene/model.h"
#include "tests/support/temp_dir.h"
#include "tests/textdoc/doc_helpers.h"
#include "tests/textdoc/scan_trace.h"
#include "textdoc/progress.h"

using namespace textdoc;
using textdoc_testing::Doc;
using textdoc_testing::LoadText;

namespace {

// The totals a hook was called with, set for the life of the value.
struct Heard {
    std::vector<uint64_t> Totals;
    // The hook gets the address of this very object, so a Heard must stay where it was built; a
    // copy would still report into the first one.
    LineProgress Progress{[](void* self, uint64_t lines) { static_cast<Heard*>(self)->Totals.push_back(lines); },
                          this};
    Heard() { SetLineProgress(&Progress); }
    // Clears the hook rather than bringing back an earlier one, so the lives of two Heard values
    // must not overlap.
    ~Heard() { SetLineProgress(nullptr); }
};

std::string PointLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "point " + std::to_string(i) + " (1,2,3)\n";
    return text;
}

TEST(LineProgress, ReportsGrowingTotalsInStepsAndAtEachDocumentsEnd) {
    // A report comes at each full step and once more at the end if lines have been added since.
    // Two exact steps therefore give two reports, not three, and an empty document gives none.
    // Lines after the end-of-file mark are not counted.
    const uint64_t step = LinesPerReport;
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
    // The total runs on across documents: the first ends at step + 1, and the second adds 2 and
    // reports step + 3 at its own end.
    EXPECT_EQ(heard.Totals, (std::vector<uint64_t>{step, step + 1, step + 3}));
    EXPECT_EQ(heard.Progress.Lines, step + 3);
}

TEST(LineProgress, BytesInPiecesCountEachLineOnce) {
    // Lines cut across pieces are given again with the next piece.
    const std::string text = PointLines(LinesPerReport + 7);
    KeywordIndex index;
    BuildKeywordIndex(index, textdoc_testing::SceneTable().Table);
    Heard heard;
    // Pieces of 5 bytes and a buffer of 8 are both shorter than any of these lines, so every line
    // is cut at least once.
    textdoc_testing::TracePieces(index, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 5, 8);
    EXPECT_EQ(heard.Totals, (std::vector<uint64_t>{LinesPerReport, LinesPerReport + 7}));
}

TEST(LineProgress, SceneFilesAndTheirSubObjectsReportTheirLines) {
    testsupport::TempDir dir;
    dir.Write("SCENE.SHP", "#object\n" + PointLines(3) + "subobj 1 (0, 0, 0) \"CHILD.SHP\"\n#end\n");
    dir.Write("CHILD.SHP", "#object\n" + PointLines(LinesPerReport) + "#end\n");
    // The scene names its child by a bare file name, so the loads have to run inside the temporary
    // directory.
    testsupport::InDirectory in(dir.Path);
    Heard heard;
    scene::OwnedScene scene;
    scene::LoadObject(scene.Root, "SCENE.SHP");
    ASSERT_FALSE(heard.Totals.empty());
    // SCENE.SHP has 6 lines: #object, three points, subobj and #end. The child adds its points and
    // 2 lines around them.
    EXPECT_EQ(heard.Totals.back(), 6 + LinesPerReport + 2);
    for (size_t i = 1; i < heard.Totals.size(); ++i) EXPECT_LT(heard.Totals[i - 1], heard.Totals[i]);
}

TEST(LineProgress, NoHookNoCalls) {
    Heard heard;
    // Takes the hook away while heard is still alive. The running count is kept in the hook's own
    // LineProgress, so it stays 0 as well.
    SetLineProgress(nullptr);
    Doc d;
    LoadText(d, PointLines(2 * LinesPerReport));
    EXPECT_TRUE(heard.Totals.empty());
    EXPECT_EQ(heard.Progress.Lines, 0u);
    EXPECT_EQ(CurrentLineProgress(), nullptr);
}

}  // namespace
