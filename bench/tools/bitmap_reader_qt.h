// The former BMP reader on Qt's image reader, for bench/bitmap_load.sh only.
#pragma once

#include <filesystem>

#include "platform/drawing/surface.h"

namespace vx::bench {

vx::platform::BitmapLoad LoadBitmapFileQt(const std::filesystem::path& file);

}  // namespace vx::bench
