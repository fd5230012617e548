// The entry point of the dialogs' module.
#include "platform/qt/qt_toolkit.h"

extern "C" __attribute__((visibility("default"))) vx::platform::DialogToolkit* vx_open_dialogs(
    vx::platform::LoopCallbacks& loop, const char* platform) {
  return vx::platform::OpenQtDialogs(&loop, platform);
}
