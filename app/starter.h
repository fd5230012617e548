// The start-up module: reads the command line and the settings, starts one
// mode, and ends the run. It owns everything a run keeps: the settings, the
// scenes of a full-screen run and their windows, the music, the preview.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/window/forms.h"
#include "platform/platform.h"
#include "preview/preview_screen.h"
#include "saver/framed_saver.h"
#include "saver/music.h"
#include "saver/scene.h"
#include "saver/screen_saver.h"
#include "state/run_state.h"
#include "state/settings.h"

namespace vx {

struct Starter {
  explicit Starter(platform::Platform& platform);

  platform::Platform& platform;

  RunState run;
  // Hack mode, when the arguments asked for it; they were read before the
  // toolkit started.
  std::optional<HackRequest> hack;
  std::string commandLine;  // trimmed and lower-cased
  bool displayProperties = false;
  std::optional<int32_t> passwordOwner;

  Settings settings;

  // A full-screen run: one scene and one window per monitor; the music
  // belongs to the run and plays once.
  std::vector<std::unique_ptr<Scene>> scenes;
  std::vector<ScreenSaver*> screenSavers;  // the windows live until the program ends
  std::unique_ptr<Music> music;
  // Pauses the frames while the display sleeps.
  std::unique_ptr<platform::Timer> sleepWatch;
  // The windows of a run that was cleaned up, kept with the rest of it: the
  // program ends from inside a handler of one of them.
  std::vector<std::unique_ptr<ScreenSaver>> endedScreenSavers;

  PreviewRun preview;

  // Hack mode: the scene in a framework's window.
  std::unique_ptr<FramedSaver> framed;
  // Wallpaper mode: a scene on each monitor's background.
  std::vector<std::unique_ptr<FramedSaver>> wallpapers;

  // The mode procedures Main dispatches to. They start as the real ones;
  // tests put recorders in their place.
  struct Modes {
    std::function<void(Starter&)> runPreview;
    std::function<void(Starter&)> runConfig;
    std::function<void(Starter&)> changePassword;
    std::function<void(Starter&)> startSaver;
  } modes;
};

// Hack mode: draws the scene into the window until the framework ends the
// run; a window that cannot be drawn in ends it at once with status 1.
// -root where the system has no root window (Wayland) is wallpaper mode: a
// scene on every monitor's background until a signal ends the run.
void RunHack(Starter& s, const HackRequest& request);

// The start-up procedure: reads the command line, refuses a second
// full-screen saver, seeds the generator, reads the settings and starts one
// mode.
void Main(Starter& s);

void RunConfig(Starter& s);
void ChangePassword(Starter& s);
void RunPreview(Starter& s);

// Full-screen run lifecycle.
void StartSaver(Starter& s);
[[noreturn]] void CleanUp(Starter& s);
std::string CheckOS(Starter& s);
void SaverRunning(Starter& s, const std::string& action);
// The system's "use a saver password" setting as text, or "Not Found".
std::string ReadRegValue(Starter& s);

}  // namespace vx
