// driver.h — the program driver: start-up, loading, the frame loop and the
// closing counts.  shpview links it with the window screen, shprender and
// the tests with the headless one.
#pragma once
#include <cstdint>

#include "display/framebuffer.h"
#include "driver/window_policy.h"
#include "scene/model.h"

namespace driver {

// What the viewer shows for one run: the scene as loaded (with the budget
// its load charged), the number of the next frame and the palette.
// Whoever runs the frames owns one; a second value is a second scene
// beside it, with a budget of its own.
struct Viewer {
    scene::OwnedScene Scene;
    uint16_t FrameCounter = 0;
    display::Palette Palette{};
};

// Module start-up in order: console, display buffers.
void StartUp();
// Graphics mode; without a display, a stop with the reason.
void OpenDisplay();
// Graphics mode, "SCENE.SHP" into the viewer's scene, the palette of
// "GRAPHICS\HOUSE.PCX" into its palette; the scene's budget is charged.
void LoadScene(Viewer& viewer);
// One frame: transform, rotate by (30, FrameCounter, 0), draw, retrace wait,
// palette upload, show, clear, counter + 1.
void RunFrame(Viewer& viewer);
// The frame's drawing alone: transform, rotate, draw into the frame buffer.
void DrawFrame(Viewer& viewer);
// A frame that is not shown: the scene moves on as in RunFrame (particles,
// face order, counter) without drawing a pixel or waiting for the display.
void RunUnseenFrame(Viewer& viewer);

// What ended the frame loop: a key on standard input, or what the display
// reported.
struct LoopEnd {
    bool AtDisplay = false;
    DisplayStop Key = DisplayStop::None;
};
// Runs frames until a keystroke is waiting (tested before every frame).
LoopEnd FrameLoop(Viewer& viewer, WindowState& window);
// Line read, text mode, the root's vertex and face counts on standard output.
void Shutdown(const Viewer& viewer, WindowState& window, LoopEnd end);

}  // namespace driver
