#include "driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "display/frame_sink.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "tests/support/temp_dir.h"

namespace {

struct Shown {
    int Frames = 0;
    uint8_t FirstPixel = 0;
};

void Sink(const uint8_t* frame, const display::Palette& pal, void* ctx) {
    auto* s = static_cast<Shown*>(ctx);
    s->Frames++;
    s->FirstPixel = frame[0];
    EXPECT_EQ(pal[0], 12);
}

TEST(Driver, FrameShowsPaletteAndBufferThenClearsAndCounts) {
    driver::StartUp();
    Shown shown;
    display::SetFrameSink(Sink, &shown);
    driver::Viewer viewer;
    viewer.Palette[0] = 12;
    viewer.FrameCounter = 65535;
    display::FrameBuffer[0] = 77;   // as if drawn by the renderer
    driver::RunFrame(viewer);
    EXPECT_EQ(shown.Frames, 1);
    EXPECT_EQ(shown.FirstPixel, 77);
    EXPECT_EQ(display::FrameBuffer[0], 0);    // cleared after it was shown
    EXPECT_EQ(viewer.FrameCounter, 0);       // 65535 + 1 wraps to 0
    driver::RunFrame(viewer);
    EXPECT_EQ(viewer.FrameCounter, 1);
    display::SetFrameSink(nullptr, nullptr);
}

}  // namespace

// Two viewer values hold two scenes, each charged to a budget of its own:
// neither load counts against the other or against the program's, and a
// value freed gives its whole charge back.
TEST(Driver, EachViewerValueChargesItsOwnBudget) {
    testsupport::InDirectory in(std::string(SHP_FIXTURES) + "/scenes/house");
    driver::StartUp();
    const uint64_t program = plat::ChargedMemory();
    driver::Viewer a;
    driver::LoadScene(a);
    const uint64_t charged = a.Scene.Budget.Charged;
    EXPECT_GT(charged, sizeof(scene::Texture));
    EXPECT_EQ(plat::ChargedMemory(), program);

    driver::Viewer b;
    b.Scene.Budget.Limit = charged / 2;
    try {
        driver::LoadScene(b);
        ADD_FAILURE() << "a load beyond its own budget went through";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Code, plat::ErrOutOfMemory);
    }
    EXPECT_EQ(a.Scene.Budget.Charged, charged);
    b.Scene.Budget.Limit = plat::MemoryBudget;
    driver::LoadScene(b);   // again, into what the stopped load left
    EXPECT_EQ(b.Scene.Budget.Charged, charged);

    driver::Viewer c = std::move(a);
    EXPECT_EQ(c.Scene.Budget.Charged, charged);
    EXPECT_EQ(a.Scene.Budget.Charged, 0u);
    EXPECT_EQ(a.Scene.Root.Vertices.Head, nullptr);
    std::swap(b, c);
    scene::FreeOwnedScene(b.Scene);
    scene::FreeOwnedScene(c.Scene);
    EXPECT_EQ(b.Scene.Budget.Charged, 0u);
    EXPECT_EQ(c.Scene.Budget.Charged, 0u);
    EXPECT_EQ(plat::ChargedMemory(), program);
}
