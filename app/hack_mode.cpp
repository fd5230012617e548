// Hack mode: the way the Linux saver frameworks run a display program. The
// window comes from the command line (-window-id ID) or the environment
// (-root: XSCREENSAVER_WINDOW, else the root window); the program draws
// into it, with the settings file (or, with --no-settings-file, the built-in
// defaults) as the setting options change it, and does nothing else a
// full-screen run does.
#include <cstdio>
#include <string>

#include "app/starter.h"
#include "platform/window/forms.h"

namespace vx {

namespace {

// A window id as the frameworks write it: decimal, or 0x and hexadecimal.
std::optional<intptr_t> ParseWindowId(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  if (value == 0 || value > UINT32_MAX) return std::nullopt;
  return static_cast<intptr_t>(value);
}

[[noreturn]] void Refuse(Starter& s, const std::string& why) {
  std::fprintf(stderr, "vexlar: %s\n", why.c_str());
  s.platform.End(1);
}

// A scene on each monitor's background, the pictures read once; set up
// again whenever the monitors change. The old scenes go once the new ones
// are up, so the program never has no window.
void StartWallpaper(Starter& s) {
  platform::Platform& p = s.platform;
  std::vector<std::unique_ptr<FramedSaver>> made;
  const FramedSaver* like = s.wallpapers.empty() ? nullptr : s.wallpapers.front().get();
  const int monitors = static_cast<int>(p.Monitors().size());
  for (int index = 0; index < monitors; ++index) {
    auto wallpaper =
        std::make_unique<FramedSaver>(p, s.settings, platform::ForeignView::Background{index});
    const FramedSaver* lender = like != nullptr ? like : made.empty() ? nullptr : made.front().get();
    if (wallpaper->Start(lender) != FramedSaver::StartResult::kStarted) continue;
    made.push_back(std::move(wallpaper));
  }
  s.wallpapers = std::move(made);
}

void RunWallpaper(Starter& s) {
  platform::Platform& p = s.platform;
  StartWallpaper(s);
  if (s.wallpapers.empty()) {
    Refuse(s, "-root on Wayland draws on the desktop's background, which needs a compositor "
              "with layer-shell");
  }
  p.OnMonitorsChanged([&s] { StartWallpaper(s); });
  p.OnTerminate([&s, &p] {
    s.wallpapers.clear();
    p.End();
  });
}

}  // namespace

void RunHack(Starter& s, const HackRequest& request) {
  platform::Platform& p = s.platform;
  s.run.runMode = 5;
  // Nobody is there to click a box away: the texts go to stderr and the
  // run goes on as after the box.
  p.SendMessagesToStderr();
  intptr_t window = 0;
  if (request.named) {
    std::optional<intptr_t> id = ParseWindowId(request.windowId);
    if (!id) Refuse(s, "-window-id needs a window id (decimal or 0x hex), not '" + request.windowId + "'");
    window = *id;
  } else if (std::optional<std::string> named = p.Environment("XSCREENSAVER_WINDOW")) {
    std::optional<intptr_t> id = ParseWindowId(*named);
    if (!id) Refuse(s, "XSCREENSAVER_WINDOW is no window id: '" + *named + "'");
    window = *id;
  } else {
    window = platform::RootWindowId(p);
  }
  p.Randomness().Randomize();
  GetData(p, s.settings, request.overrides, request.base);
  if (window == 0) {
    RunWallpaper(s);
    return;
  }
  s.framed = std::make_unique<FramedSaver>(p, s.settings, window);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
  // A window no picture can cover would show black for good: the framework
  // hears why, and the status says it failed.
  const std::string windowName = id;
  auto tooLarge = [&s, windowName](int width, int height) {
    Refuse(s, "window " + windowName + " is " + std::to_string(width) + "x" +
                  std::to_string(height) + "; the saver draws at most " +
                  std::to_string(platform::Surface::kMaxSide) + " pixels a side");
  };
  switch (s.framed->Start()) {
    case FramedSaver::StartResult::kStarted:
      break;
    case FramedSaver::StartResult::kNoWindow:
      Refuse(s, "no window " + windowName + " to draw in");
    case FramedSaver::StartResult::kTooLarge: {
      const std::optional<platform::Rect> size = s.framed->WindowSize();
      tooLarge(size ? size->width : 0, size ? size->height : 0);
    }
  }
  s.framed->OnTooLarge(tooLarge);
  // The framework ends a hack with a signal, or by taking its window away.
  // What it drew goes with it where nobody else would take it away (the
  // root window).
  p.OnTerminate([&s, &p] {
    s.framed.reset();
    p.End();
  });
  s.framed->OnWindowGone([&p] { p.End(); });
}

}  // namespace vx
