// Models made to hurt the importer (tests/import/hostile_models.h): each
// is read and built as shpimport does, and must end as the case says, with
// one line, within its memory budget; the sanitizers watch the rest.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "platform/memory.h"
#include "tests/import/hostile_models.h"
#include "tests/support/temp_dir.h"
#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/import_budget.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/read_gltf.h"
#include "tools/shpimport/read_obj.h"

namespace {

using namespace shpimport;

TEST(HostileModels, EachEndsAsItShould) {
#ifdef _WIN32
    // Its pipes, links and absolute names are POSIX ones.
    GTEST_SKIP() << "the hostile models are made for POSIX file systems";
#endif
    for (const hostile::Case& c : hostile::Cases()) {
        testsupport::TempDir dir;
        for (const hostile::File& f : c.Files) dir.Write(f.Name, f.Bytes);
#ifndef _WIN32
        // Nothing ever opens the pipe for writing, so a reader that simply opened it would block
        // and hang the test instead of failing it.
        if (!c.Pipe.empty()) {
            ASSERT_EQ(::mkfifo((dir.Path + "/" + c.Pipe).c_str(), 0600), 0) << c.What;
        }
        // A relative target counts from the link's own folder: model/link.tga to
        // ../secret/logo.tga reaches secret/logo.tga.
        if (!c.Link.empty()) {
            ASSERT_EQ(::symlink(c.LinkTarget.c_str(), (dir.Path + "/" + c.Link).c_str()), 0) << c.What;
        }
#endif
        // Declared after dir, so it is destroyed first, while the folder still exists.
        const testsupport::InDirectory in(dir.Path);
        // For the large picture cases this is 4096 * 4096 * 4 * 3 / 2 + 8 MiB = 109,051,904 bytes:
        // room for one decoded copy at four bytes a pixel, not for two.
        plat::Budget budget{c.Budget ? c.Budget : ImportBudget, 0};
        const plat::BudgetScope scope(budget);
        ReadOptions reading;
        if (c.Colour) reading.Missing = MissingTextures::Colour;
        ImportOptions options;
        if (c.Scale) options.Scale = c.Scale;
        std::string error;
        // Outside the try because the checks after it read the model.
        Model model;
        // Reading and building share one handler, so a case's error may come from either; an
        // exception of another type is not caught here and fails the test.
        try {
            model = c.Model.ends_with(".obj") ? ReadObj(c.Model, reading) : ReadGltf(c.Model, std::nullopt, reading);
            ImportReport report;
            (void)BuildScene(model, options, report);
        } catch (const ImportError& e) {
            error = e.Message;
        }
        if (c.Error.empty()) {
            EXPECT_EQ(error, "") << c.What;
        } else {
            EXPECT_NE(error.find(c.Error), std::string::npos) << c.What << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.What << ": " << error;
            continue;
        }
        size_t triangles = 0;
        for (const Node& n : model.Nodes) triangles += n.Triangles.size();
        EXPECT_GE(triangles, c.Triangles) << c.What;
        EXPECT_EQ(model.Damaged, !c.CarriedProblem.empty()) << c.What;
        // An empty expected text is found in any string, so for those cases only the Damaged check
        // above catches a refused set.
        EXPECT_NE(model.CarriedProblem.find(c.CarriedProblem), std::string::npos) << c.What << ": " << model.CarriedProblem;
        std::string warnings;
        for (const std::string& w : model.Warnings) warnings += w + "\n";
        // A case that names no warning must give none: the star of 10 corners has to pass
        // silently, the one of 100,000 has to warn.
        if (c.Warning.empty()) {
            EXPECT_EQ(warnings, "") << c.What;
        } else {
            EXPECT_NE(warnings.find(c.Warning), std::string::npos) << c.What << ": " << warnings;
        }
        // Pictures are kept at most at the size the import uses.
        for (const Material& m : model.Materials) {
            if (m.Textured) {
                EXPECT_LE(m.Picture.Width, reading.PictureSide) << c.What;
            }
        }
    }
}

}  // namespace
