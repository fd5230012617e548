// The options run: the dialog, which ends the program when it unloads.
#include "app/runs.h"
#include "config/configuration.h"
#include "platform/window/guard.h"

namespace vx {

void RunConfig(Starter& s) {
  s.run.runMode = 2;
  auto run = std::make_unique<OptionsRun>();
  OptionsRun& options = *run;
  s.active = std::move(run);
  platform::Guard(s.platform, "Error Running Configuration Form.",
                  [&] { LoadConfiguration(options.dialog, s.platform, s.settings); });
}

}  // namespace vx
