// The start-up module: reads the command line and the settings, starts one
// mode's run and keeps it for the rest of the program. The Starter holds
// what every mode shares; each run (runs.h) owns its own windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "platform/platform.h"
#include "state/run_state.h"
#include "state/settings.h"

namespace vx {

// One mode's run: what it shows and plays, owned until the program ends.
// The program ends from inside a handler of one of the run's windows, so
// nothing a run shows goes before the run itself does.
class Run {
 public:
  virtual ~Run() = default;

  // The clean-up's steps, each guarded on its own (see CleanUp).
  virtual void ReleaseSurfaces() {}
  // The run's windows stop taking part: nothing reaches them any more, but
  // they stay until the run goes, since the program ends inside one.
  virtual void StopWindows() {}
  virtual void StopMusic() {}
};

struct Starter {
  explicit Starter(platform::Platform& platform, Invocation invocation = {});

  platform::Platform& platform;
  // The program's arguments as read before the toolkit started.
  const Invocation invocation;
  RunState run;
  std::string commandLine;  // trimmed and lower-cased
  Settings settings;
  // The one mode's run Main started; none until then, and none in the
  // password mode, which shows no window of its own.
  std::unique_ptr<Run> active;
};

// The mode procedures Main starts one of.
struct Modes {
  std::function<void(Starter&)> runPreview;
  std::function<void(Starter&)> runConfig;
  std::function<void(Starter&)> changePassword;
  std::function<void(Starter&)> startSaver;
};

// The program's own: RunPreview, RunConfig, ChangePassword and StartSaver.
Modes ProgramModes();

// The start-up procedure: reads the command line, refuses a second
// full-screen saver, seeds the generator, reads the settings and starts one
// mode. Hack mode, when the arguments asked for it, before all of that.
void Main(Starter& s, const Modes& modes = ProgramModes());

// Hack mode: draws the scene into the window until the framework ends the
// run; a window that cannot be drawn in ends it at once with status 1.
// -root where the system has no root window (Wayland) is wallpaper mode: a
// scene on every monitor's background until a signal ends the run.
void RunHack(Starter& s, const HackRequest& request);

void RunConfig(Starter& s);
// Hands the password change to the system, for the owner window after the
// switch; returns that owner (0 when the command line names none).
int32_t ChangePassword(Starter& s);
void RunPreview(Starter& s);
void StartSaver(Starter& s);

// The end of a full-screen run or a preview: the cursor shows, the system
// hears the saver stopped, the run's surfaces, windows and music go, and
// the program ends.
[[noreturn]] void CleanUp(Starter& s);

std::string CheckOS(Starter& s);
void SaverRunning(Starter& s, const std::string& action);
// The system's "use a saver password" setting as text, or "Not Found".
std::string ReadRegValue(Starter& s);

}  // namespace vx
