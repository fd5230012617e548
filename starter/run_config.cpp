/*
 * Runs the configuration form as mode 2, turning standard exceptions into an error report.
 */
#include "config/configuration.h"
#include "platform/process.h"
#include "starter/starter.h"

namespace vx {

void RunConfig(Starter& s) {
  try {
    s.runMode = 2;
    LoadConfiguration(s);
  } catch (const std::exception&) {
    platform::ErrorReport("Error Running Configuration Form.");
  }
}

}  // namespace vx
