// frame.h — the frame the program draws: 320x200 pixels of one byte each,
// shown 70 times a second (the rate of the display it was made for; a
// frame counter of the viewer counts these).
#pragma once

namespace image {

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr int FrameBytes = FrameWidth * FrameHeight;

// Frames a second: the viewer turns the scene one degree a frame at this rate.
constexpr int FramesPerSecond = 70;

}  // namespace image
