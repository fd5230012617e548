#include "preview/preview_screen.h"

#include <algorithm>
#include <optional>

#include "platform/window/guard.h"
#include "platform/formats/number.h"

namespace vx {

namespace {

using namespace platform;

constexpr const char* kRunError = "Error Running Preview Window.";
constexpr const char* kInitError = "Error Initializing Previw Window";
constexpr int kTickMilliseconds = 70;
constexpr size_t kMaxHostTail = 1000;

// A window id as the saver frameworks pass it: "0x" and hexadecimal digits
// as the last word of the command line. Nothing when the last word is not
// one; the value is left for the caller to fit into 32 bits, as a decimal
// one is.
std::optional<uint64_t> HexTail(const std::string& text) {
  const size_t blank = text.find_last_of(' ');
  const std::optional<WindowIdText> id =
      ReadWindowId(blank == std::string::npos ? text : text.substr(blank + 1));
  if (!id || !id->hexadecimal) return std::nullopt;
  return id->value;
}

}  // namespace

PreviewScreen::PreviewScreen(Platform& platform, const std::array<int32_t, 4>& host,
                             const Surface& spriteDC, std::function<void()> cleanUp)
    : Form(platform, FormKind::kEmbedded),
      previewtimer(*this, [this] { previewtimer_Timer(); }),
      spriteDC_(spriteDC),
      cleanUp_(std::move(cleanUp)) {
  OnLoad([this] { Form_Load(); });
  OnUnload([this] { Form_Unload(); });
  previewtimer.SetInterval(kTickMilliseconds);
  sprite& one = sprites[1];
  one.xSpeed = 0;
  one.yspeed = 0;
  one.CelStartX = kPreviewCelStartX;
  one.CelStartY = kPreviewCelStartY;
  one.CelWidth = kPreviewCelWidth;
  one.CelHeight = kPreviewCelHeight;
  one.CelNum = 1;
  one.CelCount = kPreviewCelCount;
  // Each coordinate is its own step, so one that does not fit leaves the
  // other still centred. The differences are taken in double, where no
  // rectangle can overflow them.
  Guard(platform, kInitError, [&] {
    one.XCoord = RoundToInt32((static_cast<double>(host[2]) - host[0]) / 2.0 - one.CelWidth / 2.0);
  });
  Guard(platform, kInitError, [&] {
    one.YCoord = RoundToInt32((static_cast<double>(host[3]) - host[1]) / 2.0 - one.CelHeight / 2.0);
  });
  // The picture has the host's size. Its sides are taken in 64 bits, where
  // no rectangle overflows them, and kept to what a surface can be.
  auto side = [](int32_t from, int32_t to) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 1, Surface::kMaxSide));
  };
  image = Surface::Blank(side(host[0], host[2]), side(host[1], host[3]));
  image.TrackDamage(true);
}

void PreviewScreen::Form_Load() { previewtimer.SetEnabled(true); }

void PreviewScreen::previewtimer_Timer() {
  sprite& one = sprites[1];
  one.CelNum = static_cast<int16_t>(one.CelNum + 1);
  if (one.CelNum >= one.CelCount) one.CelNum = 0;
  BitBlt(image, one.XCoord, one.YCoord, one.CelWidth, one.CelHeight, spriteDC_,
         one.CelStartX + one.CelWidth * one.CelNum, one.CelStartY, SRCCOPY);
  Present(image);
}

void PreviewScreen::HostResized(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == image.Width() && height == image.Height()) return;
  // The cel stays where it was placed at the start; only the black around
  // it grows or shrinks, so no part of the host is left unpainted.
  Surface larger = Surface::Blank(width, height);
  if (larger.Empty()) return;
  BitBlt(larger, 0, 0, image.Width(), image.Height(), image, 0, 0, SRCCOPY);
  larger.TrackDamage(true);
  image = std::move(larger);
  ResizeEmbedded(width, height);
  Present(image);
}

void PreviewScreen::Form_Unload() {
  if (cleanUp_) cleanUp_();
}

int32_t FindHostWindow(Platform& platform, const std::string& commandLine) {
  int32_t host = 0;
  if (std::optional<uint64_t> hex = HexTail(commandLine)) {
    Guard(platform, kRunError, [&] { host = RoundToInt32(static_cast<double>(*hex)); });
    return host;
  }
  const std::string& text = commandLine;
  // Only blanks, signs, digits, points and exponent letters can stand in a
  // numeric tail, so the search starts after the last character that
  // cannot. Trying every tail costs time in the square of its length, and a
  // run of such characters far longer than any window id names no window,
  // so that is not searched at all.
  const size_t last = text.find_last_not_of(" \t+-.0123456789eEdD");
  const size_t longest = last == std::string::npos ? text.size() : text.size() - last - 1;
  if (longest > kMaxHostTail) return 0;
  for (size_t i = longest; i >= 1; --i) {
    std::string tail = text.substr(text.size() - i);
    if (IsNumber(tail)) {
      Guard(platform, kRunError, [&] { host = RoundToInt32(LeadingNumber(tail)); });
      break;
    }
  }
  return host;
}

void RunPreview(Platform& platform, RunState& run, const Settings& settings,
                const std::string& commandLine, PreviewRun& preview,
                const std::function<void()>& cleanUp) {
  run.runMode = 4;
  Guard(platform, kRunError,
        [&] { LoadPics(platform, settings, SurfaceSet::kPreview, 0, 0, preview.surfaces); });
  Guard(platform, kRunError, [&] { preview.hostWindow = FindHostWindow(platform, commandLine); });
  std::optional<Rect> client = ForeignWindowSize(platform, preview.hostWindow);
  if (!client) {
    // Without a host there is nowhere to show the preview: end now, leaving
    // no window of ours anywhere.
    cleanUp();
    return;
  }
  preview.hostRect = {0, 0, client->width, client->height};
  preview.window = std::make_unique<PreviewScreen>(platform, preview.hostRect,
                                                   preview.surfaces.spriteDC, cleanUp);
  PreviewScreen* window = preview.window.get();
  Guard(platform, kRunError, [&] { window->Load(); });
  window->SetCaption("Preview");
  Guard(platform, kRunError,
        [&] { window->EmbedInto(preview.hostWindow, preview.hostRect[2], preview.hostRect[3]); });
  Guard(platform, kRunError, [&] {
    window->OnHostDestroyed([window] { window->Unload(); });
    window->OnHostResized([window](int width, int height) { window->HostResized(width, height); });
  });
}

}  // namespace vx
