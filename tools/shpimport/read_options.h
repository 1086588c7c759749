// read_options.h — what the readers are told besides the file: where the
// files a model names may lie, what a missing picture does, and the size
// pictures are kept at.
#pragma once

namespace shpimport {

enum class MissingTextures {
    Fail,     // a missing picture is an error that names it
    Colour,   // a warning, and the material's colour instead
};

struct ReadOptions {
    bool AllowOutside = false;   // files outside the model's folder may be read
    MissingTextures Missing = MissingTextures::Fail;
    int PictureSide = 256;       // the side every texture is brought to: a larger picture is kept at this size
    bool Carried = true;         // false: a glTF file of shpexport is read as any model, its scene set not looked at
};

}  // namespace shpimport
