// The program: its arguments are read first, so that the usage, the version
// and a refused command line need no display; then one Starter for the
// whole run, handed to Main inside the toolkit.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/starter.h"
#include "platform/program.h"

#ifndef VEXLAR_VERSION
#define VEXLAR_VERSION "1.00"
#endif

int main(int argc, char** argv) {
  // Before anything else, so that a signal to end finds the program ready.
  vx::platform::CatchEndSignals();
  const vx::Invocation invocation = vx::ReadArguments(
      std::vector<std::string>(argv + 1, argv + argc), vx::platform::ChecksDashOptions());
  switch (invocation.action) {
    case vx::Invocation::Action::kHelp:
      std::fputs(vx::Usage(), stdout);
      return 0;
    case vx::Invocation::Action::kVersion:
      std::printf("%s %s\n", vx::platform::ProgramTitle().c_str(), VEXLAR_VERSION);
      return 0;
    case vx::Invocation::Action::kRefuse:
      std::fprintf(stderr, "vexlar: %s\n", invocation.complaint.c_str());
      if (invocation.withUsage) std::fputs(vx::Usage(), stderr);
      return vx::kUsageStatus;
    case vx::Invocation::Action::kIdle:
      return vx::platform::RunIdleWatcher(invocation.idleMinutes);
    case vx::Invocation::Action::kRun:
      break;
  }
  // The run lives as long as the program: the program ends from inside the
  // event loop, in a handler of one of the run's windows, with the windows
  // still up. RunProgram never returns once main has run (the program ends
  // through Platform::End), so the Starter never outlives its Platform.
  std::unique_ptr<vx::Starter> starter;
  return vx::platform::RunProgram(vx::ProgramStartOf(invocation),
                                  [&](vx::platform::Platform& platform) {
                                    starter = std::make_unique<vx::Starter>(platform, invocation);
                                    vx::Main(*starter);
                                  });
}
