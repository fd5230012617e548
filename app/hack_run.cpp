// Hack mode: the way the Linux saver frameworks run a display program. The
// window comes from the command line (-window-id ID) or the environment
// (-root: XSCREENSAVER_WINDOW, else the root window); the program draws
// into it, with the settings file (or, with --no-settings-file, the built-in
// defaults) as the setting options change it, and does nothing else a
// full-screen run does.
#include <cstdio>
#include <string>

#include "app/runs.h"
#include "platform/window/forms.h"
#include "platform/formats/number.h"

namespace vx {

namespace {

// A window id as the frameworks write it: decimal, or 0x and hexadecimal;
// never 0, and at most 32 bits.
std::optional<intptr_t> ParseWindowId(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  const std::optional<platform::WindowIdText> id = platform::ReadWindowId(text);
  if (!id || id->value == 0 || id->value > UINT32_MAX) return std::nullopt;
  return static_cast<intptr_t>(id->value);
}

}  // namespace

void HackRun::Refuse(const std::string& why) {
  std::fprintf(stderr, "vexlar: %s\n", why.c_str());
  s_.platform.End(1);
}

// A scene on each monitor's background, the pictures read once; set up
// again whenever the monitors change. The old scenes go once the new ones
// are up, so the program never has no window.
void HackRun::StartWallpaper() {
  platform::Platform& p = s_.platform;
  std::vector<std::unique_ptr<FramedSaver>> made;
  const FramedSaver* like = wallpapers_.empty() ? nullptr : wallpapers_.front().get();
  const int monitors = static_cast<int>(p.Monitors().size());
  for (int index = 0; index < monitors; ++index) {
    auto wallpaper =
        std::make_unique<FramedSaver>(p, s_.settings, platform::ForeignView::Background{index});
    const FramedSaver* lender = like != nullptr ? like
                                : made.empty()  ? nullptr
                                                : made.front().get();
    if (wallpaper->Start(lender) != FramedSaver::StartResult::kStarted) continue;
    made.push_back(std::move(wallpaper));
  }
  wallpapers_ = std::move(made);
}

void HackRun::RunWallpaper() {
  platform::Platform& p = s_.platform;
  StartWallpaper();
  if (wallpapers_.empty()) {
    Refuse(
        "-root on Wayland draws on the desktop's background, which needs a compositor "
        "with layer-shell");
  }
  p.OnMonitorsChanged([this] { StartWallpaper(); });
  p.OnTerminate([this, &p] {
    wallpapers_.clear();
    p.End();
  });
}

void HackRun::StartFramed(intptr_t window) {
  platform::Platform& p = s_.platform;
  framed_ = std::make_unique<FramedSaver>(p, s_.settings, window);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
  // A window no picture can cover would show black for good: the framework
  // hears why, and the status says it failed.
  const std::string windowName = id;
  auto tooLarge = [this, windowName](int width, int height) {
    Refuse("window " + windowName + " is " + std::to_string(width) + "x" + std::to_string(height) +
           "; the saver draws at most " + std::to_string(platform::Surface::kMaxSide) +
           " pixels a side");
  };
  switch (framed_->Start()) {
    case FramedSaver::StartResult::kStarted:
      break;
    case FramedSaver::StartResult::kNoWindow:
      Refuse("no window " + windowName + " to draw in");
    case FramedSaver::StartResult::kTooLarge: {
      const std::optional<platform::Rect> size = framed_->WindowSize();
      tooLarge(size ? size->width : 0, size ? size->height : 0);
    }
  }
  framed_->OnTooLarge(tooLarge);
  // The framework ends a hack with a signal, or by taking its window away.
  // What it drew goes with it where nobody else would take it away (the
  // root window).
  p.OnTerminate([this, &p] {
    framed_.reset();
    p.End();
  });
  framed_->OnWindowGone([&p] { p.End(); });
}

void HackRun::Start(const HackRequest& request) {
  platform::Platform& p = s_.platform;
  s_.run.runMode = 5;
  // Nobody is there to click a box away: the texts go to stderr and the
  // run goes on as after the box.
  p.SendMessagesToStderr();
  intptr_t window = 0;
  if (request.named) {
    std::optional<intptr_t> id = ParseWindowId(request.windowId);
    if (!id)
      Refuse("-window-id needs a window id (decimal or 0x hex), not '" + request.windowId + "'");
    window = *id;
  } else if (std::optional<std::string> named = p.Environment("XSCREENSAVER_WINDOW")) {
    std::optional<intptr_t> id = ParseWindowId(*named);
    if (!id) Refuse("XSCREENSAVER_WINDOW is no window id: '" + *named + "'");
    window = *id;
  } else {
    window = platform::RootWindowId(p);
  }
  p.Randomness().Randomize();
  GetData(p, s_.settings, request.overrides, request.base);
  if (window == 0) {
    RunWallpaper();
  } else {
    StartFramed(window);
  }
}

void RunHack(Starter& s, const HackRequest& request) {
  auto run = std::make_unique<HackRun>(s);
  HackRun& started = *run;
  s.active = std::move(run);
  started.Start(request);
}

}  // namespace vx
