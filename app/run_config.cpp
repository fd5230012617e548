#include "app/starter.h"
#include "config/configuration.h"

namespace vx {

void RunConfig(Starter& s) {
  try {
    s.run.runMode = 2;
    LoadConfiguration(s.platform, s.settings);
  } catch (const std::exception&) {
    platform::ErrorReport(s.platform, "Error Running Configuration Form.");
  }
}

}  // namespace vx
