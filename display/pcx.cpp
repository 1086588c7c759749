/*
 * Reads a whole file but uses only the palette at its end.
 */
#include "display/pcx.h"

#include "platform/errors.h"
#include "platform/files.h"

namespace display {

void LoadPcxPalette(Palette& palette, const std::string& name) {
    std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadPcxPalette");
    // With fewer bytes, the unsigned subtraction in the loop would wrap around.
    if (data.size() < 768) plat::RaiseRuntimeError(plat::ErrReadPastEnd, "LoadPcxPalette.read");
    for (size_t i = 0; i < 768; ++i) palette[i] = uint8_t(data[data.size() - 768 + i] >> 2);
}

}  // namespace display
