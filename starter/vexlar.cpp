// The program: one Starter for the whole run, handed to Main inside the toolkit.
#include "platform/forms.h"
#include "platform/mci.h"
#include "platform/process.h"
#include "starter/starter.h"

int main(int argc, char** argv) {
  static vx::Starter starter;
  vx::platform::AtEnd([] { vx::platform::MciShutdownForExit(); });
  return vx::platform::RunApplication(argc, argv, [] { vx::Main(starter); });
}
