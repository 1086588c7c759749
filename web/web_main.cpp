// The viewer inside a web page, in the page's Web Worker.  The worker's
// script puts the files of a scene into the module's in-memory file system
// and calls these entry points; the frames run from the browser's animation frames, 70 a second
// by the time stamps the browser gives (ticks of 1/70 s), so the turning
// speed does not depend on the display's refresh.  A key stops the
// animation with the last frame shown; Enter then starts the scene again
// from frame 0.
//
// Two scenes can be held at once: the one the page shows (folder
// /scenes/live) and the one a render call runs (/scenes/render), which
// runs from its own start-up and loading as shprender runs, so that both
// give the same frames.  File names resolve as the native programs resolve
// them (plat::ResolveName): "\" as separator, any letter case.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "display/screen.h"
#include "display/screen_web.h"
#include "driver/driver.h"
#include "image/frame.h"
#include "image/picture_scale.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/load_hooks.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "scene/model.h"
#include "web/page_memory.h"

namespace {

using web::PageMemoryBudget;

const char* const SceneFolders[2] = {"/scenes/live", "/scenes/render"};

// The outcome of the last load or render: exit code, the line the native
// programs print for it and what they write to standard error about it
// (after their name: "GRAPHICS\HOUSE.PCX: no such file"; empty if nothing).
int LastExit = 0;
std::string LastLine;
std::string LastDetail;

// The page's scene.
bool Loaded = false;     // the scene loaded without an error
bool Running = false;    // frames advance
uint64_t Shown = 0;      // frames shown since the scene started
double StartTime = -1;   // time stamp (ms) of frame StartFrame, -1: at the next tick
uint64_t StartFrame = 0;
constexpr int MaxCatchUp = 4;

// A viewer value whose loads may charge the page's budget.
driver::Viewer PageViewer() {
    driver::Viewer viewer;
    viewer.Scene.Budget.Limit = PageMemoryBudget;
    return viewer;
}

// The page's scene, and the palette and counts of the last render call.
driver::Viewer Live = PageViewer();
display::Palette RenderPalette{};
int32_t RenderCounts[2] = {0, 0};

// Runs body; a stop is turned into LastExit, LastLine and LastDetail as
// the native programs (plat::RunProgram) report it on their two streams.
template <typename Body>
bool Guarded(Body body) {
    LastExit = 0;
    LastLine.clear();
    LastDetail.clear();
    plat::RuntimeError stop{};
    try {
        body();
        return true;
    } catch (const plat::RuntimeError& e) {
        stop = e;
    } catch (const std::bad_alloc&) {
        stop = {plat::ErrOutOfMemory, plat::SiteAddress("operator new")};
    } catch (const plat::FatalError& f) {
        LastExit = f.Code;
        LastLine = f.Message;
        if (f.ToStdout && !f.Reason.empty()) LastDetail = plat::ErrorDetail({f.Code, 0, f.Reason, f.Place});
        return false;
    }
    LastExit = stop.Code;
    LastLine = plat::RuntimeErrorLine(stop);
    LastDetail = plat::ErrorDetail(stop);
    return false;
}

// Start-up and loading of the scene in folder into viewer, as the native
// programs do them from that directory.
void StartScene(driver::Viewer& viewer, const char* folder) {
    if (!plat::ChangeDirectory(folder)) plat::RaiseRuntimeError(plat::ErrFileNotFound, "WebScene.chdir");
    plat::ResetRandom();
    driver::StartUp();
    driver::LoadScene(viewer);
}

EM_JS(void, PageStatus, (int running, int exitCode), {
    if (Module.onStatus) Module.onStatus(running !== 0, exitCode);
});

// The lines read so far by the page's load, to the worker's script (which
// passes them on to the page at most ten times a second).
EM_JS(void, PageLines, (double lines), {
    if (Module.onLines) Module.onLines(lines);
});

void TellLines(void*, uint64_t lines) { PageLines(double(lines)); }

EM_JS(void, CollectFrame, (const uint8_t* frame), {
    Module.collected.push(HEAPU8.slice(frame, frame + 64000));
});

void CollectSink(const uint8_t* frame, const display::Palette&, void* context) {
    auto& seen = *static_cast<std::pair<uint64_t, uint64_t>*>(context);  // (shown, first to keep)
    if (seen.first++ >= seen.second) CollectFrame(frame);
}

// The first key pressed in the canvas since the last call (Enter or another
// key), or None; the keys after it are dropped, as the viewer takes one.
display::ScreenEvent TakeKey() {
    display::ScreenEvent first = display::ScreenEvent::None;
    for (display::ScreenEvent e; (e = display::PollEvent()) != display::ScreenEvent::None;)
        if (first == display::ScreenEvent::None) first = e;
    return first;
}

void Stop(int exitCode) {
    Running = false;
    PageStatus(0, exitCode);
}

int OpenPageScene() {
    Running = false;
    Loaded = false;
    Live = PageViewer();
    {
        plat::LoadHooks lines{nullptr, TellLines, nullptr};
        plat::HookScope counting(lines);
        Loaded = Guarded([] { StartScene(Live, SceneFolders[0]); });
    }
    if (!Loaded) Live = PageViewer();
    Shown = 0;
    StartTime = -1;
    while (display::PollEvent() != display::ScreenEvent::None) {
    }
    Running = Loaded;
    PageStatus(Running, LastExit);
    return LastExit;
}

EM_BOOL Tick(double now, void*) {
    if (!Running) {
        // Stopped by a key: Enter starts the scene again from frame 0.
        if (TakeKey() == display::ScreenEvent::Enter && Loaded) OpenPageScene();
        return EM_TRUE;
    }
    if (TakeKey() != display::ScreenEvent::None) {
        Stop(0);
        return EM_TRUE;
    }
    if (StartTime < 0) {
        StartTime = now;
        StartFrame = Shown;
    }
    // Counted from the time stamp itself, not from a time computed back
    // from a frame number, which could round one frame short.
    uint64_t due = StartFrame + uint64_t((now - StartTime) * image::FramesPerSecond / 1000.0) + 1;
    if (due > Shown + MaxCatchUp) {
        // Far behind (a hidden tab, a slow frame): go on from now.
        StartTime = now;
        StartFrame = Shown;
        due = Shown + 1;
    }
    if (!Guarded([&] {
            while (Shown < due) {
                driver::RunFrame(Live);
                ++Shown;
            }
        })) {
        Loaded = false;
        Stop(LastExit);
    }
    // Of the frames due in this animation frame, the browser shows one.
    display::PaintCanvas();
    return EM_TRUE;
}

}  // namespace

extern "C" {

// Once, before anything else.
EMSCRIPTEN_KEEPALIVE void shpview_init() {
    plat::SetMemoryBudget(PageMemoryBudget);
    std::error_code ec;
    for (const char* folder : SceneFolders) std::filesystem::create_directories(folder, ec);
    emscripten_request_animation_frame_loop(Tick, nullptr);
}

EMSCRIPTEN_KEEPALIVE double shpview_memory_budget() { return double(PageMemoryBudget); }

// Empties scene folder 0 (the page's) or 1 (render's); the page's script
// then writes the scene's files into it (Module.storeFile).
EMSCRIPTEN_KEEPALIVE void shpview_clear(int folder) {
    std::error_code ec;
    plat::ChangeDirectory("/");
    std::filesystem::remove_all(SceneFolders[folder & 1], ec);
    std::filesystem::create_directories(SceneFolders[folder & 1], ec);
}

// A key pressed in the page's canvas (1: Enter), as the display's key.
EMSCRIPTEN_KEEPALIVE void shpview_key(int enter) {
    display::PushKey(enter ? display::ScreenEvent::Enter : display::ScreenEvent::Key);
}

// Loads the page's scene from folder 0 and starts it from frame 0 (also
// what the restart button and Enter after a stop do).  Returns the exit
// code (0: running).
EMSCRIPTEN_KEEPALIVE int shpview_open() { return OpenPageScene(); }

// Runs the scene of folder 1 from frame 0 as shprender --raw --start start
// --frames count does; the frames from start on go to Module.collected,
// the palette and the root's counts to shpview_render_palette and
// shpview_render_counts.  The run has a viewer value of its own beside the
// page's, which goes on afterwards.
EMSCRIPTEN_KEEPALIVE int shpview_render(double start, double count) {
    driver::Viewer run = PageViewer();
    std::pair<uint64_t, uint64_t> seen{0, uint64_t(start)};
    display::SetFrameSink(CollectSink, &seen);
    const uint64_t total = uint64_t(start) + uint64_t(count);
    Guarded([&] {
        StartScene(run, SceneFolders[1]);
        for (uint64_t k = 0; k < total; ++k) driver::RunFrame(run);
    });
    display::SetFrameSink(nullptr, nullptr);
    RenderPalette = run.Palette;
    RenderCounts[0] = run.Scene.Root.Vertices.Count;
    RenderCounts[1] = run.Scene.Root.Faces.Count;
    return LastExit;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* shpview_render_palette() { return RenderPalette.data(); }
EMSCRIPTEN_KEEPALIVE const int32_t* shpview_render_counts() { return RenderCounts; }
// The root's vertex and face counts of the page's scene.
EMSCRIPTEN_KEEPALIVE const int32_t* shpview_counts() {
    static int32_t counts[2];
    counts[0] = Live.Scene.Root.Vertices.Count;
    counts[1] = Live.Scene.Root.Faces.Count;
    return counts;
}

EMSCRIPTEN_KEEPALIVE const char* shpview_line() { return LastLine.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* shpview_detail() { return LastDetail.c_str(); }
EMSCRIPTEN_KEEPALIVE int shpview_running() { return Running ? 1 : 0; }

// The picture on the canvas now: its frame number (-1: none yet) and indices.
EMSCRIPTEN_KEEPALIVE double shpview_shown_frame() { return Shown == 0 ? -1.0 : double(Shown - 1); }
EMSCRIPTEN_KEEPALIVE const uint8_t* shpview_shown_indices() { return display::ShownFrame(); }

// The picture on the canvas as the viewer's screenshot has it: 960x720
// with the 4:3 correction, RGBA.
EMSCRIPTEN_KEEPALIVE const uint8_t* shpview_screenshot() {
    static std::vector<uint8_t> rgba;
    std::vector<uint8_t> big = image::ScaleFrame(display::ShownFrame(), 3);
    std::vector<uint8_t> colors = image::ShownPalette(display::CanvasPalette());
    rgba.resize(big.size() * 4);
    for (size_t i = 0; i < big.size(); ++i) {
        const uint8_t* c = &colors[size_t(big[i]) * 3];
        rgba[i * 4] = c[0];
        rgba[i * 4 + 1] = c[1];
        rgba[i * 4 + 2] = c[2];
        rgba[i * 4 + 3] = 255;
    }
    return rgba.data();
}

}  // extern "C"
