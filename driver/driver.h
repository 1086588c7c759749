// driver.h — the program driver: start-up, loading, the frame loop and the
// closing counts.  shpview links it with the window screen, shprender and
// the tests with the headless one.
#pragma once
#include <cstdint>

#include "display/framebuffer.h"
#include "scene/model.h"

namespace driver {

extern scene::SceneObject RootObject;
extern uint16_t FrameCounter;
extern display::Palette ScenePalette;

// Module start-up in order: console, display buffers.
void StartUp();
// Graphics mode; without a display, a stop with the reason.
void OpenDisplay();
// Graphics mode, "SCENE.SHP" into RootObject, the palette of
// "GRAPHICS\HOUSE.PCX" into ScenePalette.
void LoadScene();
// One frame: transform, rotate by (30, FrameCounter, 0), draw, retrace wait,
// palette upload, show, clear, counter + 1.
void RunFrame();
// The frame's drawing alone: transform, rotate, draw into the frame buffer.
void DrawFrame();
// A frame that is not shown: the scene moves on as in RunFrame (particles,
// face order, counter) without drawing a pixel or waiting for the display.
void RunUnseenFrame();
// Runs frames until a keystroke is waiting (tested before every frame).
void FrameLoop();
// Line read, text mode, the root's vertex and face counts on standard output.
void Shutdown();

// The viewer's whole run with its command line; returns the exit code.
// Run-time errors propagate to the caller (plat::RunProgram).
int ViewerMain(int argc, char** argv);

}  // namespace driver
