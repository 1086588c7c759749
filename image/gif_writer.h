// gif_writer.h — an animated, looping GIF written frame by frame.
//
// Frames after the first hold only the rectangle that changed since the
// frame before, with the pixels that did not change made transparent, so a
// turning scene on a still background stays small.  All frames share one
// colour table (the palette of the first frame).  The file is staged: it
// gets its name only when CloseGif finished it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace image {

struct GifOutput;

// Opens path for a GIF of width x height; rgb is 768 bytes of 8-bit
// components.  Returns nullptr (and the reason in error) when the file
// cannot be created.
GifOutput* OpenGif(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                   std::string* error);
// Appends one frame of width*height indices shown for delay centiseconds.
bool AddGifFrame(GifOutput* gif, const uint8_t* pixels, int delay, std::string* error);
// Finishes the file, gives it its name and frees gif (also after a failure).
bool CloseGif(GifOutput* gif, std::string* error);
// Frees gif unfinished (nullptr: nothing): nothing is left at its path.
void DropGif(GifOutput* gif);

// The delay of frame i (from 0) that keeps a GIF at rate frames per second
// as closely as whole centiseconds allow: the frames end at the nearest
// centisecond of their exact time, so the delays alternate (1 and 2 at 70
// frames per second) and never drift.
int PacedDelay(uint64_t i, int rate);

// The delay of every frame of a GIF that plays at the speed of the run it
// shows in any viewer (web browsers show delays below 2 centiseconds as 10).
constexpr int RealTimeGifDelay = 2;

// The frame (from 0) of a run at rate frames per second that is due when
// frame j of a GIF of delay centiseconds per frame starts:
// floor(j * delay * rate / 100).  Writing only these frames keeps the GIF
// at the run's speed, skipping the frames in between; with delay * rate of
// at least 100 every j has a frame of its own.
uint64_t DueFrame(uint64_t j, int rate, int delay);

}  // namespace image
