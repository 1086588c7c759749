// file_mask.h — the file-creation mask for a program that did not start
// from a shell.
#pragma once

namespace plat {

// Sets the mask a shell gives the programs it starts (022).  The page's
// tools need it: Emscripten starts its programs with 0777, which would
// leave every file made through the mask (the staged outputs) without any
// permission.
void UseShellFileMask();

}  // namespace plat
