// A full-screen run from start to end: surfaces, cursor, the system family,
// the password setting, the windows, and the clean-up that ends the program.

#include "app/runs.h"
#include "platform/window/forms.h"
#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "platform/saver_system.h"

namespace vx {

using platform::Platform;

namespace {

constexpr const char* kStartError = "Error Centering Form.";

constexpr int kSleepWatchMilliseconds = 2000;

}  // namespace

// One scene per monitor, each with the size of its monitor. The pictures
// are read once a run: a picture that cannot be loaded says so once, and
// the scenes share the sheets. Scenes of an earlier layout, when given,
// lend their pictures.
void SaverRun::LoadPics(const Scene* earlier) {
  for (const platform::Rect& monitor : s_.platform.Monitors()) {
    auto scene = std::make_unique<Scene>(s_.platform, s_.settings, monitor.width, monitor.height);
    const Scene* first = scenes_.empty() ? earlier : scenes_.front().get();
    if (first == nullptr) {
      scene->LoadPics();
    } else {
      scene->LoadPicsLike(*first);
    }
    scenes_.push_back(std::move(scene));
  }
}

// Creates and loads one window per scene; loading runs the window's load
// step and the scene set-up. The first window keeps the music's watch.
void SaverRun::LoadScreenSavers(bool startMusic) {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    Music* music = i == 0 ? music_.get() : nullptr;
    windows_.push_back(std::make_unique<ScreenSaver>(
        s_.platform, s_.run, *scenes_[i], music, [this] { CleanUp(s_); }, startMusic));
    ScreenSaver& window = *windows_.back();
    window.SetMonitor(static_cast<int>(i));
    window.Load();
    window.SceneSetUp();
  }
  if (!windows_.empty()) {
    std::vector<ScreenSaver*> others;
    for (size_t i = 1; i < windows_.size(); ++i) others.push_back(windows_[i].get());
    windows_.front()->Lead(std::move(others));
    windows_.front()->StartMusic();
  }
}

// Monitors came, went or changed mode: every monitor gets a scene and a
// window for its new size; the music plays on. The old windows go before
// the old scenes they drew.
void SaverRun::MonitorsChanged() {
  std::vector<std::unique_ptr<Scene>> scenes = std::move(scenes_);
  std::vector<std::unique_ptr<ScreenSaver>> windows = std::move(windows_);
  scenes_.clear();
  windows_.clear();
  LoadPics(scenes.empty() ? nullptr : scenes.front().get());
  LoadScreenSavers(false);
  for (const auto& window : windows_) window->SetTopmost();
  windows.clear();
}

// While the display sleeps nobody sees a frame: the timers pause.
void SaverRun::WatchSleep() {
  sleepWatch_ = std::make_unique<platform::Timer>(s_.platform, [this] {
    const bool awake = !s_.platform.DisplayAsleep();
    if (windows_.empty()) return;
    // The first window's timer drives every scene.
    platform::Timer& frames = windows_.front()->maintimer;
    if (frames.Enabled() != awake) frames.SetEnabled(awake);
  });
  sleepWatch_->SetInterval(kSleepWatchMilliseconds);
  sleepWatch_->SetEnabled(true);
}

void SaverRun::Start() {
  using platform::Guard;
  Platform& p = s_.platform;
  Starter& s = s_;
  s.run.runMode = 1;
  Guard(p, kStartError, [&] { LoadPics(); });
  platform::ShowCursor(p, false);
  Guard(p, kStartError, [&] { s.run.osFamily = CheckOS(s); });
  Guard(p, kStartError, [&] {
    if (s.run.osFamily != "95") return;
    std::string setting = ReadRegValue(s);
    // A setting that is not a number as a whole leaves the password off, silently.
    if (platform::IsNumber(setting)) {
      try {
        s.run.usePassword = platform::RoundToInt16(setting);
      } catch (const platform::ConversionError&) {
      }
    }
  });
  Guard(p, kStartError, [&] { SaverRunning(s, "disable"); });
  Guard(p, kStartError, [&] {
    std::array<std::filesystem::path, 4> tunes;
    for (size_t n = 1; n <= 4; ++n) tunes[n - 1] = s.settings.musicFiles[n];
    music_ = std::make_unique<Music>(p, tunes);
  });
  Guard(p, kStartError, [&] { LoadScreenSavers(true); });
  for (const auto& window : windows_) window->SetTopmost();
  p.OnTerminate([this] {
    if (!windows_.empty()) windows_.front()->Unload();
  });
  p.OnMonitorsChanged([this] { MonitorsChanged(); });
  WatchSleep();
}

void SaverRun::ReleaseSurfaces() {
  for (auto& scene : scenes_) FreeSurfaces(scene->surfaces);
}

void SaverRun::StopWindows() {
  sleepWatch_.reset();
  for (auto& window : windows_) stopped_.push_back(std::move(window));
  windows_.clear();
}

void SaverRun::StopMusic() {
  if (music_) music_->MusicStop();
}

void StartSaver(Starter& s) {
  auto run = std::make_unique<SaverRun>(s);
  SaverRun& started = *run;
  s.active = std::move(run);
  started.Start();
}

std::string CheckOS(Starter& s) {
  switch (s.platform.System().Family()) {
    case platform::SystemFamily::kWindows95:
      return "95";
    case platform::SystemFamily::kWindowsNT:
      // The system's own logon screen protects the session there; the run
      // goes on without the saver password rule.
      return "NT";
    case platform::SystemFamily::kOther:
      break;
  }
  return "Unknown";
}

std::string ReadRegValue(Starter& s) {
  return s.platform.System().PasswordSetting().value_or("Not Found");
}

void SaverRunning(Starter& s, const std::string& action) {
  if (s.run.osFamily != "95" || s.run.usePassword != 1) return;
  const std::string lower = AsciiLower(action);
  if (lower == "disable") {
    s.platform.System().SetSaverRunning(true);
  } else if (lower == "enable") {
    s.platform.System().SetSaverRunning(false);
  }
}

}  // namespace vx
