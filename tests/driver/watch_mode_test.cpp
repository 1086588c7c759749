// The watch mode without a window: loading afresh, what a failed load
// leaves, reloads after saves, and the frames that steps reach.
#include "driver/watch_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "check/check.h"
#include "display/frame_sink.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/load_hooks.h"
#include "platform/memory.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::InDirectory;
using testsupport::TempDir;

namespace {

using Frame = std::vector<uint8_t>;

// The last frame shown.
struct LastShown {
    Frame Pixels;
    int Count = 0;
};

void Keep(const uint8_t* frame, const display::Palette&, void* context) {
    auto* shown = static_cast<LastShown*>(context);
    shown->Pixels.assign(frame, frame + display::FrameBytes);
    ++shown->Count;
}

struct Sink {
    LastShown Shown;
    Sink() { display::SetFrameSink(Keep, &Shown); }
    ~Sink() { display::SetFrameSink(nullptr, nullptr); }
};

// The house fixture (a box, a roof from a sub-object file, a texture,
// smoke particles) in a scratch folder.
struct HouseScene {
    TempDir Dir;
    HouseScene() {
        fs::copy(std::string(SHP_FIXTURES) + "/scenes/house", Dir.Path, fs::copy_options::recursive);
    }
    std::string Path(const std::string& name) const { return Dir.Path + "/" + name; }
    // Saves a file as editors do: written beside it, renamed over it.
    void SaveByRename(const std::string& name, const std::string& content) const {
        Dir.Write(name + ".tmp", content);
        fs::rename(Path(name + ".tmp"), Path(name));
    }
};

// A watch session from its first load to its end.
struct Session {
    driver::WatchSession S;
    explicit Session(std::FILE* messages = stderr) {
        S.Messages = messages;
        driver::StartUp();
        driver::BeginWatch(S);
    }
    ~Session() { driver::EndWatch(S); }
    // Waits for the changes to settle into a load; false when none came
    // within 30 s.
    bool Reloaded() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until)
            if (driver::TakeChanges(S, 50)) return true;
        return false;
    }
};

std::string SceneText(const std::string& path) { return testsupport::ReadFile(path); }

// Everything written to the file so far.
std::string Written(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    return text;
}

}  // namespace

TEST(WatchMode, ALoadGivesTheFilesItReadAndWhatTheCheckerFinds) {
    HouseScene house;
    house.Dir.Write("SCENE.SHP", SceneText(house.Path("SCENE.SHP")) + "point 99 (0, 0, 0)\n");
    InDirectory in(house.Dir.Path);
    driver::Viewer set;
    driver::LoadReport r = driver::LoadSceneSet(set);
    ASSERT_TRUE(r.Ok) << r.Error;
    for (const char* name : {"SCENE.SHP", "WALL.PCX", "PARTS\\ROOF.SHP", "PARTS\\ROOF.PCX", "GRAPHICS\\HOUSE.PCX"})
        EXPECT_NE(std::find(r.Files.begin(), r.Files.end(), name), r.Files.end()) << name;
    // Each once (a texture is looked for, then read), in the order first asked.
    EXPECT_EQ(std::set<std::string>(r.Files.begin(), r.Files.end()).size(), r.Files.size());
    ASSERT_FALSE(r.Files.empty());
    EXPECT_EQ(r.Files.front(), "SCENE.SHP");
    EXPECT_EQ(r.Files.back(), "GRAPHICS\\HOUSE.PCX");
    // Nothing asked for after the load is noted any more.
    EXPECT_EQ(plat::CurrentHooks(), nullptr);
    EXPECT_EQ(r.Vertices, set.Scene.Root.Vertices.Count);
    EXPECT_EQ(r.Faces, set.Scene.Root.Faces.Count);

    // The checker's own findings, word for word as shpcheck lists them.
    check::Walk walk = check::WalkScene("SCENE.SHP", "GRAPHICS\\HOUSE.PCX");
    ASSERT_EQ(r.Findings.size(), 1u);
    EXPECT_EQ(r.Findings[0].Message, walk.Findings[0].Message);
    std::vector<std::string> lines = driver::LoadReportLines(r, "reloaded");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SCENE.SHP:23: \"point\" line outside the \"#object\" block is ignored");
    const std::string counts = "reloaded: 18 vertices, 8 faces, 1 finding (";
    EXPECT_EQ(lines[1].substr(0, counts.size()), counts);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), " ms)");
}

TEST(WatchMode, ALoadThatFailsLeavesNothingAndSaysWhereItStopped) {
    struct Case {
        const char* What;
        const char* File;
        std::string Content;
        const char* Says;
    };
    const std::vector<Case> cases = {
        {"a missing sub-object file", "PARTS/ROOF.SHP", "", "SCENE.SHP:19: \"PARTS\\ROOF.SHP\": no such file"},
        {"a cycle", "PARTS/ROOF.SHP", "#object\npoint 1 (0,0,0)\nsubobj 1 (0,0,0) \"SCENE.SHP\"\n#end\n",
         "PARTS\\ROOF.SHP:3: sub-object files name each other in a circle: SCENE.SHP -> PARTS\\ROOF.SHP -> SCENE.SHP"},
        {"a texture cut short", "PARTS/ROOF.PCX", std::string(50, '\x0a'),
         "PARTS\\ROOF.SHP:9: \"PARTS\\ROOF.PCX\": the file is 50 bytes"},
        {"a missing palette picture", "GRAPHICS/HOUSE.PCX", "", "\"GRAPHICS\\HOUSE.PCX\": no such file"},
    };
    for (const Case& c : cases) {
        HouseScene house;
        if (c.Content.empty())
            fs::remove(house.Path(c.File));
        else
            house.Dir.Write(c.File, c.Content);
        InDirectory in(house.Dir.Path);
        const uint64_t charged = plat::ChargedMemory();
        driver::Viewer set;
        driver::LoadReport r = driver::LoadSceneSet(set);
        EXPECT_FALSE(r.Ok) << c.What;
        EXPECT_EQ(r.Error.find(c.Says), 0u) << c.What << ": " << r.Error;
        EXPECT_EQ(plat::ChargedMemory(), charged) << c.What;
        EXPECT_EQ(set.Scene.Budget.Charged, 0u) << c.What;
        EXPECT_EQ(set.Scene.Root.Vertices.Head, nullptr) << c.What;
        EXPECT_EQ(set.Scene.Root.Faces.Head, nullptr) << c.What;
        EXPECT_TRUE(plat::CurrentPlace().File.empty() && plat::CurrentPlace().NamedIn.empty()) << c.What;
        // The file that stopped the load is among those to watch.
        std::string asked = c.File;
        std::replace(asked.begin(), asked.end(), '/', '\\');
        EXPECT_NE(std::find(r.Files.begin(), r.Files.end(), asked), r.Files.end()) << c.What;
    }
}

TEST(WatchMode, SavesBringTheNewSceneAndBrokenOnesKeepTheLastGood) {
    HouseScene house;
    InDirectory in(house.Dir.Path);
    Sink sink;
    Session session;
    driver::WatchSession& s = session.S;
    ASSERT_FALSE(s.Failed) << s.Result;
    EXPECT_EQ(s.View.Scene.Root.Vertices.Count, 18);
    for (int i = 0; i < 5; ++i) driver::RunOn(s);
    EXPECT_EQ(s.Shown, 4);
    driver::HandleEvent(s, display::ScreenEvent::Space);
    ASSERT_TRUE(s.Paused);

    const std::string scene = SceneText(house.Path("SCENE.SHP"));
    const std::string grown = scene.substr(0, scene.rfind("#end")) + "point 50 (1, 2, 3)\n#end\n";
    // In place, by rename, a texture, a sub-object file: each one reloads,
    // and the paused frame is shown again from the new files.
    struct Save {
        const char* What;
        std::string File, Content;
        int32_t Vertices;
    };
    const std::vector<Save> saves = {
        {"the scene in place", "SCENE.SHP", grown, 19},
        {"the scene by rename", "SCENE.SHP", scene, 18},
        {"a texture", "WALL.PCX", SceneText(house.Path("PARTS/ROOF.PCX")), 18},
        {"a sub-object file", "PARTS/ROOF.SHP", "#object\npoint 1 (0, 0, 0)\n#end\n", 18},
    };
    for (const Save& save : saves) {
        const int shownBefore = sink.Shown.Count;
        if (save.File == "SCENE.SHP" && save.Vertices == 18)
            house.SaveByRename(save.File, save.Content);
        else
            house.Dir.Write(save.File, save.Content);
        ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s: " << save.What;
        EXPECT_FALSE(s.Failed) << save.What << ": " << s.Result;
        EXPECT_EQ(s.Result.rfind("reloaded: ", 0), 0u) << save.What;
        EXPECT_EQ(s.View.Scene.Root.Vertices.Count, save.Vertices) << save.What;
        EXPECT_EQ(s.Shown, 4) << save.What;
        EXPECT_EQ(sink.Shown.Count, shownBefore + 1) << save.What;
    }
    EXPECT_EQ(s.View.Scene.Root.Faces.Head->Next->Next->Next->Next->Next->Next->Child->Vertices.Count, 1);

    // A broken save: the scene shown stays, the reason names file and line.
    const Frame before = sink.Shown.Pixels;
    house.Dir.Write("SCENE.SHP", scene + "#object\n");  // fine: a second block is ignored
    ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
    house.Dir.Write("PARTS/ROOF.SHP", "#object\nsubobj 1 (0,0,0) \"GONE.SHP\"\n#end\n");
    ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(s.Result, "the scene cannot be shown: PARTS\\ROOF.SHP:2: \"GONE.SHP\": no such file (Runtime error 2 at 0x" +
                            s.Result.substr(s.Result.size() - 9));
    EXPECT_EQ(s.View.Scene.Root.Vertices.Count, 18);
    EXPECT_EQ(sink.Shown.Pixels, before);
    std::vector<std::string> readout = driver::ReadoutLines(s);
    ASSERT_EQ(readout.size(), 2u);  // shown without F1
    EXPECT_EQ(readout[0], s.Result);

    // The file the failed load looked for is watched: creating it loads.
    house.Dir.Write("GONE.SHP", "#object\n#end\n");
    ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
    EXPECT_FALSE(s.Failed) << s.Result;
    EXPECT_TRUE(driver::ReadoutLines(s).empty());
}

TEST(WatchMode, ADeletedFileIsReportedOnceAndWhatTheCheckerSaysFollows) {
    HouseScene house;
    InDirectory in(house.Dir.Path);
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    {
        Session session(messages);
        fs::remove(house.Path("WALL.PCX"));  // the faces lose their texture; the scene still loads
        ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
        EXPECT_FALSE(session.S.Failed);
        house.Dir.Write("SCENE.SHP", SceneText(house.Path("SCENE.SHP")) + "\n");
        ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
        fs::remove(house.Path("SCENE.SHP"));
        ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
        EXPECT_TRUE(session.S.Failed);
        EXPECT_EQ(session.S.View.Scene.Root.Vertices.Count, 18);  // the last good scene
    }
    const std::string text = Written(messages);
    std::fclose(messages);
    const std::string missing = "SCENE.SHP:12: texture file \"WALL.PCX\" does not exist; the face has no texture\n";
    EXPECT_EQ(text.find("loaded: 18 vertices, 8 faces, 0 findings ("), 0u) << text;
    const size_t deleted = text.find("shpview: WALL.PCX was deleted\n" + missing);
    ASSERT_NE(deleted, std::string::npos) << text;
    EXPECT_EQ(text.find("WALL.PCX was deleted", deleted + 9 + 1), std::string::npos) << text;  // said once
    EXPECT_NE(text.find("reloaded: 18 vertices, 8 faces, 6 findings ("), std::string::npos) << text;
    EXPECT_NE(text.find("shpview: SCENE.SHP was deleted\nshpview: the scene cannot be shown: \"SCENE.SHP\": no such file"),
              std::string::npos)
        << text;
}

TEST(WatchMode, AStartOnABrokenSceneWaitsForAGoodSave) {
    HouseScene house;
    InDirectory in(house.Dir.Path);
    const std::string scene = SceneText(house.Path("SCENE.SHP"));
    fs::remove(house.Path("PARTS/ROOF.SHP"));
    Sink sink;
    Session session;
    driver::WatchSession& s = session.S;
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(s.View.Scene.Root.Faces.Head, nullptr);
    driver::RunOn(s);  // frames go on, empty
    EXPECT_EQ(sink.Shown.Pixels, Frame(display::FrameBytes, 0));
    std::vector<std::string> readout = driver::ReadoutLines(s);
    ASSERT_EQ(readout.size(), 2u);
    EXPECT_EQ(readout[1], "nothing to show until the scene loads");
    house.Dir.Write("PARTS/ROOF.SHP", "#object\n#end\n");
    ASSERT_TRUE(session.Reloaded()) << "no reload within 30 s";
    EXPECT_FALSE(s.Failed) << s.Result;
    EXPECT_EQ(s.View.Scene.Root.Vertices.Count, 18);
    EXPECT_EQ(s.Result.rfind("reloaded: 18 vertices, 8 faces, ", 0), 0u) << s.Result;
}

TEST(WatchMode, StepsShowTheFramesOfARunFromFrameZero) {
    HouseScene house;
    InDirectory in(house.Dir.Path);
    Sink sink;
    // The frames of a plain run, as shprender writes them.
    std::vector<Frame> run;
    {
        Session session;
        for (int k = 0; k < 320; ++k) {
            driver::RunOn(session.S);
            run.push_back(sink.Shown.Pixels);
        }
    }
    Session session;
    driver::WatchSession& s = session.S;
    for (int k = 0; k < 300; ++k) driver::RunOn(s);
    EXPECT_EQ(sink.Shown.Pixels, run[299]);
    driver::HandleEvent(s, display::ScreenEvent::Space);
    using E = display::ScreenEvent;
    struct Step {
        E Key;
        int Frame;
    };
    const std::vector<Step> steps = {{E::Left, 298},      {E::Left, 297},     {E::ShiftLeft, 287}, {E::Right, 288},
                                     {E::ShiftRight, 298}, {E::Home, 0},      {E::Right, 1},       {E::Left, 0},
                                     {E::Left, 0},         {E::ShiftRight, 10}, {E::ShiftLeft, 0}};
    for (const Step& step : steps) {
        driver::HandleEvent(s, step.Key);
        EXPECT_TRUE(s.Paused);
        ASSERT_EQ(s.Shown, step.Frame);
        EXPECT_EQ(sink.Shown.Pixels, run[size_t(step.Frame)]) << "frame " << step.Frame;
    }
    // Space runs on from the frame shown.
    driver::HandleEvent(s, E::Space);
    EXPECT_FALSE(s.Paused);
    driver::RunOn(s);
    EXPECT_EQ(sink.Shown.Pixels, run[1]);
}

namespace {

// The frames 0 .. count-1 of a plain run of the scene in the current folder.
std::vector<Frame> PlainRun(Sink& sink, int count) {
    std::vector<Frame> run;
    Session session;
    for (int k = 0; k < count; ++k) {
        driver::RunOn(session.S);
        run.push_back(sink.Shown.Pixels);
    }
    return run;
}

}  // namespace

// After a reload the new scene is where a run from frame 0 has it at the
// frame the viewer is at (the smoke has risen as far), at once or after
// slices between which the old picture stays; a step or Home while it
// catches up moves the frame it catches up with.
TEST(WatchMode, AReloadShowsTheFrameOfARunFromFrameZero) {
    using E = display::ScreenEvent;
    HouseScene house, changed;
    const std::string roof = SceneText(house.Path("PARTS/ROOF.PCX"));
    changed.Dir.Write("WALL.PCX", roof);
    Sink sink;
    std::vector<Frame> run;
    {
        InDirectory in(changed.Dir.Path);
        run = PlainRun(sink, 320);
    }
    InDirectory in(house.Dir.Path);
    const struct {
        const char* What;
        bool Paused;
        int64_t SliceWork;   // driver::CatchUpWork: at once
        E Key;               // pressed while catching up (None: no key)
        int Frame;           // shown when caught up (running: the next one)
    } cases[] = {
        {"paused, at once", true, driver::CatchUpWork, E::None, 299},
        {"running, at once", false, driver::CatchUpWork, E::None, 300},
        {"paused, a frame a slice", true, 1, E::None, 299},
        {"running, a frame a slice", false, 1, E::None, 300},
        {"a step back while catching up", true, 1, E::ShiftLeft, 289},
        {"a step on while catching up", false, 1, E::Right, 300},
        {"Home while catching up", true, 1, E::Home, 0},
    };
    for (const auto& c : cases) {
        house.Dir.Write("WALL.PCX", SceneText(std::string(SHP_FIXTURES) + "/scenes/house/WALL.PCX"));
        Session session;
        driver::WatchSession& s = session.S;
        for (int k = 0; k < 300; ++k) driver::RunOn(s);
        if (c.Paused) driver::HandleEvent(s, E::Space);
        const int shownBefore = sink.Shown.Count;
        const Frame before = sink.Shown.Pixels;
        s.SliceWork = c.SliceWork;
        house.Dir.Write("WALL.PCX", roof);
        ASSERT_TRUE(session.Reloaded()) << c.What;
        if (c.SliceWork == 1) {
            ASSERT_TRUE(s.CatchingUp) << c.What;
            const std::vector<std::string> lines = driver::ReadoutLines(s);
            ASSERT_FALSE(lines.empty()) << c.What;
            EXPECT_EQ(lines.back().rfind("catching up with frame 300", 0) == 0 ||
                          lines.back().rfind("catching up with frame 299", 0) == 0,
                      true)
                << c.What << ": " << lines.back();
            for (int i = 0; i < 20; ++i) driver::CatchUpSlice(s);
            EXPECT_EQ(sink.Shown.Count, shownBefore) << c.What << ": nothing new is shown meanwhile";
            EXPECT_EQ(sink.Shown.Pixels, before) << c.What;
            if (c.Key != E::None) driver::HandleEvent(s, c.Key);
            for (int guard = 0; s.CatchingUp && guard < 70000; ++guard) driver::CatchUpSlice(s);
        }
        EXPECT_FALSE(s.CatchingUp) << c.What;
        if (!s.Paused) driver::RunOn(s);
        EXPECT_EQ(s.Shown, c.Frame) << c.What;
        EXPECT_EQ(sink.Shown.Pixels, run[size_t(c.Frame)]) << c.What;
    }
}
