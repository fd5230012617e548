/*
 * Marks the options run, then loads its dialog.
 */
#include "app/starter.h"
#include "config/configuration.h"
#include "platform/window/guard.h"

namespace vx {

void RunConfig(Starter& s) {
  s.run.runMode = 2;
  // Main has already filled s.settings through GetData.
  platform::Guard(s.platform, "Error Running Configuration Form.",
                  [&] { LoadConfiguration(s.platform, s.settings); });
}

}  // namespace vx
