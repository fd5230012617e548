// Reading BMP files into surfaces, through the toolkit's image reader.
#pragma once

#include <filesystem>

#include "platform/surface.h"

namespace vx::platform {

// The picture at its own size, or the reason it cannot be had. Needs no
// running toolkit.
BitmapLoad LoadBitmapFile(const std::filesystem::path& file);

}  // namespace vx::platform
