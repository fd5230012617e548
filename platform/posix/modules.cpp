/*
 * Looks for a shared library relative to the running executable, whatever the working directory
 * is.
 */
#include "platform/posix/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vx::platform {

void* OpenProgramModule(const char* name) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  const std::filesystem::path dir = exe.parent_path();
  for (const std::filesystem::path& place :
       {dir / name, dir.parent_path() / "libexec" / "vexlar" / name}) {
    // RTLD_NOW makes a module with unresolved functions fail here, not at a later call.
    if (void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  return nullptr;
}

}  // namespace vx::platform
