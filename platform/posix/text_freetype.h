// One line of text drawn into a surface with fontconfig and FreeType.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vx::platform {

Surface DrawTextLine(const std::string& text, const TextStyle& style);

}  // namespace vx::platform
