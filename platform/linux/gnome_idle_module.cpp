/*
 * Opens a GNOME idle watch through a module loaded at run time and returns it in a handle that
 * also carries the module's own close function. A missing module and a missing entry point both
 * end in the same empty handle.
 */
#include <dlfcn.h>

#include <utility>

#include "platform/linux/gnome_idle.h"
#include "platform/posix/modules.h"

namespace vx::platform {

GnomeIdleHandle OpenGnomeIdleWatch(EventLoop& loop, int milliseconds, std::function<void()> idle,
                                   std::function<void()> resumed, std::function<void()> lost,
                                   std::string* why) {
  void* module = OpenProgramModule("vexlar-gnome-idle.so");
  // A null module must not reach dlsym: glibc takes null as RTLD_DEFAULT and would search the
  // whole running program instead.
  auto open = module == nullptr
                  ? nullptr
                  : reinterpret_cast<OpenGnomeIdleFunction>(::dlsym(module, kOpenGnomeIdle));
  auto close = module == nullptr
                   ? nullptr
                   : reinterpret_cast<CloseGnomeIdleFunction>(::dlsym(module, kCloseGnomeIdle));
  if (open == nullptr || close == nullptr) {
    if (why != nullptr) {
      *why = "the module that asks GNOME's idle monitor (vexlar-gnome-idle.so) is missing";
    }
    return GnomeIdleHandle(nullptr, nullptr);
  }
  return GnomeIdleHandle(
      open(loop, milliseconds, std::move(idle), std::move(resumed), std::move(lost), why), close);
}

}  // namespace vx::platform
