// palette_make.h — a scene palette made from the pictures it must show.
#pragma once
#include <vector>

#include "tools/truecolour/palette_map.h"
#include "tools/truecolour/rgba_picture.h"

namespace truecolour {

// Median cut over the opaque pixels (alpha at least half) of all pictures,
// at the display's 6 bits per component: up to 255 colours in entries 1 to
// 255, each the mean of its box, stored as the screen shows it (so the
// stored and the shown colour are the same).  Entry 0, the transparent
// texel and the background the screen is cleared to, is black; entries
// left over are black too.  colours tells how many entries were filled.
StoredPalette MakePalette(const std::vector<const RgbaPicture*>& pictures, int& colours);

}  // namespace truecolour
