// Loading the bitmap files into memory surfaces, measuring the screen and
// composing the full-screen background once per run.
#pragma once

#include <string>

#include "starter/starter.h"

namespace vx {

// A new surface holding the file's bitmap, or 0 when either cannot be made.
HDC LoadPicDC(const std::string& fileName);

// Releases the surface; 0 when there was nothing to release. The caller's
// variable is left as it is.
int32_t FreeDC(const HDC& surface);

// Measures the screen and loads the surfaces of the current mode: the
// full-screen set with the background composed (mode 1), the preview strip
// (mode 4). Failed loads show their plain box and the run goes on.
void LoadPics(Starter& s);

}  // namespace vx
