#include "config/configuration.h"

#include "platform/process.h"

namespace vx {

void LoadConfiguration(Starter&) {
  platform::MsgBox("The options dialog is not available in this build yet.");
}

}  // namespace vx
