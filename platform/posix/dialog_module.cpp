/*
 * Every request for the toolkit goes through one load attempt, whose result, a pointer or null, is
 * kept and answers all later calls.
 */
#include "platform/posix/dialog_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/posix/modules.h"

namespace vx::platform {

namespace {

constexpr const char* kDialogsModule = "vexlar-dialogs.so";

}  // namespace

DialogToolkit* DialogModule::Toolkit() {
  // The flag is set before loading, so a failed first call leaves null for later ones, with no
  // second try.
  if (std::exchange(asked_, true)) return toolkit_;
  void* module = OpenProgramModule(kDialogsModule);
  auto open = module != nullptr
                  ? reinterpret_cast<OpenDialogsFunction>(::dlsym(module, kOpenDialogs))
                  : nullptr;
  if (open == nullptr) {
    std::fprintf(stderr, "vexlar: cannot load %s: %s\n", kDialogsModule,
                 module == nullptr ? ::dlerror() : "it has no entry point");
    return nullptr;
  }
  // The module stays loaded until the program ends.
  toolkit_ = open(loop_, platform_);
  // Null when the toolkit could not start; the loop's dispatcher is then left as it was.
  if (toolkit_ != nullptr) loop_.SetDispatcher(&toolkit_->Dispatcher());
  return toolkit_;
}

std::unique_ptr<NativeWindow> DialogModule::CreateDialog(WindowEvents& events) {
  DialogToolkit* toolkit = Toolkit();
  // Also reached when an earlier call failed.
  if (toolkit == nullptr) throw std::runtime_error("the dialogs' toolkit cannot be loaded");
  return toolkit->CreateDialog(events);
}

}  // namespace vx::platform
