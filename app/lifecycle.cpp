// A full-screen run from start to end: surfaces, cursor, the system family,
// the password setting, the windows, and the clean-up that ends the program.
#include <cctype>

#include "app/starter.h"
#include "platform/window/forms.h"
#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "platform/saver_system.h"

namespace vx {

using platform::Platform;

namespace {

constexpr const char* kStartError = "Error Centering Form.";
constexpr const char* kCleanUpError = "Error In Cleaning Up.";

constexpr int kSleepWatchMilliseconds = 2000;

// One scene per monitor, each with the size of its monitor. The pictures
// are read once a run: a picture that cannot be loaded says so once, and
// the scenes share the sheets. Scenes of an earlier layout, when given,
// lend their pictures.
void LoadPics(Starter& s, const Scene* earlier = nullptr) {
  for (const platform::Rect& monitor : s.platform.Monitors()) {
    auto scene = std::make_unique<Scene>(s.platform, s.settings, monitor.width, monitor.height);
    const Scene* first = s.scenes.empty() ? earlier : s.scenes.front().get();
    if (first == nullptr) {
      scene->LoadPics();
    } else {
      scene->LoadPicsLike(*first);
    }
    s.scenes.push_back(std::move(scene));
  }
}

// Creates and loads one window per scene; loading runs the window's load
// step and the scene set-up. The first window keeps the music's watch.
void LoadScreenSavers(Starter& s, bool startMusic) {
  for (size_t i = 0; i < s.scenes.size(); ++i) {
    Music* music = i == 0 ? s.music.get() : nullptr;
    auto* window = new ScreenSaver(s.platform, s.run, *s.scenes[i], music, [&s] { CleanUp(s); },
                                   startMusic);
    window->SetMonitor(static_cast<int>(i));
    s.screenSavers.push_back(window);
    window->Load();
    window->SceneSetUp();
  }
  if (!s.screenSavers.empty()) {
    s.screenSavers.front()->Lead({s.screenSavers.begin() + 1, s.screenSavers.end()});
    s.screenSavers.front()->StartMusic();
  }
}

// Monitors came, went or changed mode: every monitor gets a scene and a
// window for its new size; the music plays on.
void MonitorsChanged(Starter& s) {
  std::vector<ScreenSaver*> windows = std::move(s.screenSavers);
  std::vector<std::unique_ptr<Scene>> scenes = std::move(s.scenes);
  s.screenSavers.clear();
  s.scenes.clear();
  LoadPics(s, scenes.empty() ? nullptr : scenes.front().get());
  LoadScreenSavers(s, false);
  for (ScreenSaver* window : s.screenSavers) window->SetTopmost();
  for (ScreenSaver* window : windows) delete window;
}

// While the display sleeps nobody sees a frame: the timers pause.
void WatchSleep(Starter& s) {
  s.sleepWatch = std::make_unique<platform::Timer>(s.platform, [&s] {
    const bool awake = !s.platform.DisplayAsleep();
    if (s.screenSavers.empty()) return;
    // The first window's timer drives every scene.
    platform::Timer& frames = s.screenSavers.front()->maintimer;
    if (frames.Enabled() != awake) frames.SetEnabled(awake);
  });
  s.sleepWatch->SetInterval(kSleepWatchMilliseconds);
  s.sleepWatch->SetEnabled(true);
}

}  // namespace

void StartSaver(Starter& s) {
  using platform::Guard;
  Platform& p = s.platform;
  s.run.runMode = 1;
  Guard(p, kStartError, [&] { LoadPics(s); });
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
    s.music = std::make_unique<Music>(p, tunes);
  });
  Guard(p, kStartError, [&] { LoadScreenSavers(s, true); });
  for (ScreenSaver* window : s.screenSavers) window->SetTopmost();
  p.OnTerminate([&s] {
    if (!s.screenSavers.empty()) s.screenSavers.front()->Unload();
  });
  p.OnMonitorsChanged([&s] { MonitorsChanged(s); });
  WatchSleep(s);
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
  std::string lower = action;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "disable") {
    s.platform.System().SetSaverRunning(true);
  } else if (lower == "enable") {
    s.platform.System().SetSaverRunning(false);
  }
}

void CleanUp(Starter& s) {
  using platform::Guard;
  Platform& p = s.platform;
  platform::ShowCursor(p, true);
  Guard(p, kCleanUpError, [&] { SaverRunning(s, "enable"); });
  Guard(p, kCleanUpError, [&] {
    auto release = [](SceneSurfaces& d) {
      for (Surface* surface : {&d.maskDC, &d.spriteDC, &d.backDC, &d.bufferDC, &d.backPicDC}) {
        FreeDC(*surface);
      }
    };
    for (auto& scene : s.scenes) release(scene->surfaces);
    release(s.preview.surfaces);
  });
  Guard(p, kCleanUpError, [&] {
    s.sleepWatch.reset();
    for (ScreenSaver* window : s.screenSavers) s.endedScreenSavers.emplace_back(window);
    s.screenSavers.clear();
  });
  Guard(p, kCleanUpError, [&] {
    if (s.music) s.music->MusicStop();
  });
  p.End();
}

}  // namespace vx
