// Parts of the full-screen run that tests reach directly.
#pragma once

#include <string>

#include "platform/windows_only.h"

namespace vx {

// The data of a registry value as text, or "Not Found".
std::string ReadRegValue(platform::HKEY root, const std::string& subKey,
                         const std::string& valueName);

}  // namespace vx
