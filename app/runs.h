// The runs, one class per mode, each owning what its mode shows: the
// full-screen saver, the preview, the options dialog and hack mode.
#pragma once

#include <memory>
#include <vector>

#include "app/starter.h"
#include "config/configuration.h"
#include "platform/window/forms.h"
#include "preview/preview_screen.h"
#include "saver/framed_saver.h"
#include "saver/music.h"
#include "saver/scene.h"
#include "saver/screen_saver.h"

namespace vx {

// The surfaces the clean-up releases: every one a scene draws with but
// the buffer picture as read.
void FreeSurfaces(SceneSurfaces& surfaces);

// A full-screen run: one scene and one window per monitor, the music
// (which belongs to the run and plays once), the watch that pauses the
// frames while the display sleeps, and a new layout when monitors change.
class SaverRun : public Run {
 public:
  explicit SaverRun(Starter& s) : s_(s) {}

  // Reads the pictures, hides the cursor, asks the system about the
  // password, then shows the windows and starts the music.
  void Start();

  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
  // The windows of the run, none once the clean-up stopped them.
  const std::vector<std::unique_ptr<ScreenSaver>>& Windows() const { return windows_; }

  void ReleaseSurfaces() override;
  void StopWindows() override;
  void StopMusic() override;

 private:
  void LoadPics(const Scene* earlier = nullptr);
  void LoadScreenSavers(bool startMusic);
  void MonitorsChanged();
  void WatchSleep();

  Starter& s_;
  // Declared before what uses them: the windows draw the scenes and watch
  // the music, so they go first.
  std::unique_ptr<Music> music_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::unique_ptr<ScreenSaver>> windows_;
  // The windows the clean-up stopped: the program ends from inside a
  // handler of one of them, which must not be destroyed while it runs.
  std::vector<std::unique_ptr<ScreenSaver>> stopped_;
  std::unique_ptr<platform::Timer> sleepWatch_;
};

// The preview inside another program's window.
class PreviewMode : public Run {
 public:
  PreviewRun preview;

  void ReleaseSurfaces() override;
};

// The options dialog; the program ends when it unloads.
class OptionsRun : public Run {
 public:
  std::unique_ptr<Configuration> dialog;
};

// Hack mode: the scene in a framework's window, or (wallpaper mode) a
// scene on each monitor's background.
class HackRun : public Run {
 public:
  explicit HackRun(Starter& s) : s_(s) {}

  void Start(const HackRequest& request);

  const FramedSaver* Framed() const { return framed_.get(); }
  const std::vector<std::unique_ptr<FramedSaver>>& Wallpapers() const { return wallpapers_; }

 private:
  [[noreturn]] void Refuse(const std::string& why);
  void StartFramed(intptr_t window);
  void StartWallpaper();
  void RunWallpaper();

  Starter& s_;
  std::unique_ptr<FramedSaver> framed_;
  std::vector<std::unique_ptr<FramedSaver>> wallpapers_;
};

}  // namespace vx
