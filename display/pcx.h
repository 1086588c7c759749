// pcx.h — PCX pictures (256 colours, run-length encoded).
#pragma once
#include <string>

#include "display/framebuffer.h"

namespace display {

// Fills palette from the last 768 bytes of the file, each shifted right by 2.
void LoadPcxPalette(Palette& palette, const std::string& name);

}  // namespace display
