#include "preview/preview_screen.h"

#include <array>

#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "surfaces/surfaces.h"

namespace vx {

namespace {

using namespace platform;

constexpr const char* kRunError = "Error Running Preview Window.";
constexpr const char* kInitError = "Error Initializing Previw Window";
constexpr int kTickMilliseconds = 70;
constexpr size_t kMaxHostTail = 1000;

}  // namespace

PreviewScreen::PreviewScreen(Starter& starter)
    : Form(FormKind::kEmbedded), s(starter), previewtimer(*this, [this] { previewtimer_Timer(); }) {
  previewtimer.SetInterval(kTickMilliseconds);
  sprite& one = s.sprites[1];
  Guard(kInitError, [&] {
    one.xSpeed = 0;
    one.yspeed = 0;
    one.CelStartX = kPreviewCelStartX;
    one.CelStartY = kPreviewCelStartY;
    one.CelWidth = kPreviewCelWidth;
    one.CelHeight = kPreviewCelHeight;
    one.CelNum = 1;
    one.CelCount = kPreviewCelCount;
  });
  // Each coordinate is its own step, so one that does not fit leaves the
  // other still centred. The differences are taken in double, where no
  // rectangle can overflow them.
  const std::array<int32_t, 4>& host = s.hostRect;
  Guard(kInitError, [&] {
    one.XCoord = CLng((static_cast<double>(host[2]) - host[0]) / 2.0 - one.CelWidth / 2.0);
  });
  Guard(kInitError, [&] {
    one.YCoord = CLng((static_cast<double>(host[3]) - host[1]) / 2.0 - one.CelHeight / 2.0);
  });
}

void PreviewScreen::Form_Load() { previewtimer.SetEnabled(true); }

void PreviewScreen::previewtimer_Timer() {
  sprite& one = s.sprites[1];
  one.CelNum = static_cast<int16_t>(one.CelNum + 1);
  if (one.CelNum >= one.CelCount) one.CelNum = 0;
  BitBlt(hDC(), one.XCoord, one.YCoord, one.CelWidth, one.CelHeight, s.spriteDC,
         one.CelStartX + one.CelWidth * one.CelNum, one.CelStartY, SRCCOPY);
  Refresh();
}

void PreviewScreen::Form_Unload() { CleanUp(s); }

int32_t FindHostWindow(Starter& s) {
  int32_t host = 0;
  const std::string& text = s.commandLine;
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
    if (IsNumeric(tail)) {
      Guard(kRunError, [&] { host = CLng(Val(tail)); });
      break;
    }
  }
  return host;
}

void RunPreview(Starter& s) {
  Guard(kRunError, [&] { s.runMode = 4; });
  Guard(kRunError, [&] { LoadPics(s); });
  Guard(kRunError, [&] { s.hostWindow = FindHostWindow(s); });
  Rect client;
  if (!GetClientRect(s.hostWindow, &client)) {
    // Without a host there is nowhere to show the preview: end now, leaving
    // no window of ours anywhere.
    CleanUp(s);
  }
  s.hostRect = {0, 0, client.width, client.height};
  // The window lives until the program ends.
  auto* window = new PreviewScreen(s);
  Guard(kRunError, [&] { window->Load(); });
  Guard(kRunError, [&] { window->SetCaption("Preview"); });
  Guard(kRunError, [&] { window->EmbedInto(s.hostWindow, s.hostRect[2], s.hostRect[3]); });
  Guard(kRunError, [&] { window->OnHostDestroyed([window] { window->Unload(); }); });
}

}  // namespace vx
