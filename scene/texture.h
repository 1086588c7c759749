// texture.h — the texture store: one 256x256 Texture per object and name,
// made from a PCX picture (a 320x200 picture is folded, any other size is
// scaled by nearest sample).
#pragma once
#include <string>

#include "platform/files.h"
#include "scene/model.h"

namespace image {
struct PcxImage;
}

namespace scene {

// The texture of list with exactly this name, loading it when it is not
// there yet; nullptr when the file does not exist (nothing is added then).
Texture* FindTexture(TextureList& list, const std::string& name);
// The store's test whether a texture file is there: the name resolves to a
// regular file that can be opened (not a directory, a device or a pipe).
using plat::FileExists;
// Fills texture.Pixels from a decoded picture: a 320x200 picture is folded
// (the unused 64x64 corner, columns and rows 192-255, is 0), any other
// size scaled by nearest sample; a picture without pixels gives all 0.
void BuildTexture(Texture& texture, const image::PcxImage& image);
// The same from the picture in a file, decoded and released again.
void BuildTexture(Texture& texture, const std::string& name);

}  // namespace scene
