#include "saver/screen_saver.h"

#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "platform/windows_only.h"
#include "saver/music.h"

namespace vx {

namespace {

using namespace platform;

LabelStyle MessageStyle() {
  LabelStyle style;
  style.fontFamily = "Arial";
  style.pointSize = 12;
  style.bold = true;
  style.foreground = 0x008000;  // dark green
  style.background = 0x000000;
  style.alignment = Alignment::kCenter;
  style.autoSize = true;
  return style;
}

// The start places: the top row holds sprites 1, 6, 3 and 8, the lower row
// sprites 5, 2, 7 and 4. Each place is a + b * W (or H) plus 25.
struct StartPlace {
  double xFraction, yFraction;
};
constexpr StartPlace kStartPlaces[8] = {
    {0.0, 0.0}, {0.25, 0.5}, {0.5, 0.0}, {0.75, 0.5},
    {0.0, 0.5}, {0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0},
};

}  // namespace

ScreenSaver::ScreenSaver(Starter& starter)
    : Form(FormKind::kFullScreen),
      s(starter),
      maintimer(*this, [this] { maintimer_Timer(); }),
      MusicTimer(*this, [this] { MusicTimer_Timer(); }),
      screenlabel(*this, "INSERT TEXT MESSAGE HERE", {8, 48, 241, 19}, MessageStyle()) {
  SetImageSize(s.screenWidth, s.screenHeight);
  maintimer.SetInterval(1);
  MusicTimer.SetInterval(10000);
  MusicTimer.SetEnabled(true);
  screenlabel.SetVisible(false);
}

void ScreenSaver::Form_Load() {
  Guard("Error Loading Screensaver Form.", [&] {
    BitBlt(hDC(), 0, 0, s.screenWidth, s.screenHeight, 0, 0, 0, BLACKNESS);
    maintimer.SetEnabled(true);
    if (!s.messagetext.empty() && s.message != 0) {
      screenlabel.SetCaption("  " + s.messagetext + "  ");
      Rect size = screenlabel.Geometry();
      screenlabel.SetLeft(s.screenWidth / 2.0 - size.width / 2.0);
      screenlabel.SetTop(static_cast<double>(s.screenHeight) - size.height - 10);
      screenlabel.SetVisible(true);
    }
    Show();
  });
}

void ScreenSaver::SceneSetUp() {
  maintimer.SetInterval(s.speed);
  for (s.loopIndex = 1; s.loopIndex <= 8; ++s.loopIndex) {
    const ImageType& row = kImageTypes[static_cast<size_t>(s.loopIndex - 1)];
    sprite& n = s.sprites[static_cast<size_t>(s.loopIndex)];
    n.CelCount = row.CelCount;
    n.CelStartX = row.CelStartX;
    n.CelStartY = row.CelStartY;
    n.CelWidth = row.CelWidth;
    n.CelHeight = row.CelHeight;
    n.xSpeed = row.xSpeed;
    n.yspeed = row.yspeed;
    n.spindirect = row.spindirect;
  }
  ChooseTypes();
  if (s.background >= 0 && s.background <= 2) {
    BitBlt(hDC(), 0, 0, s.screenWidth, s.screenHeight, s.backDC, 0, 0, SRCCOPY);
    BitBlt(s.bufferDC, 0, 0, s.screenWidth, s.screenHeight, s.backDC, 0, 0, SRCCOPY);
  }
  // From here on the window receives only what changed in the buffer.
  TrackDamage(s.bufferDC, true);
  MusicStart(*this);
}

void ScreenSaver::ChooseTypes() {
  // Only a hand-edited settings file holds an image choice below 1 or more
  // than eight images; there are eight sprites, and an empty screen would
  // look broken, so such values are brought into range for this run.
  if (s.quantity > 8) s.quantity = 8;
  const int16_t p = s.picchoice < 1 ? int16_t{1} : s.picchoice;
  if (p > 8) {
    s.quantity = 8;
    for (s.loopIndex = 1; s.loopIndex <= 8; ++s.loopIndex) {
      s.sprites[static_cast<size_t>(s.loopIndex)].Active = -1;
    }
    check4positions();
    return;
  }
  toggle = 1;
  for (s.loopIndex = 1; s.loopIndex <= 8; ++s.loopIndex) {
    sprite& n = s.sprites[static_cast<size_t>(s.loopIndex)];
    const sprite& chosen = s.sprites[static_cast<size_t>(p)];
    toggle = static_cast<int16_t>(-toggle);
    n.Active = -1;
    if (s.synchronize != 0) {
      n.spindirect = chosen.spindirect;
      n.xSpeed = chosen.xSpeed;
      n.CelNum = chosen.CelNum;
    } else {
      n.spindirect = static_cast<int16_t>(chosen.spindirect * toggle);
      n.xSpeed = static_cast<int16_t>(chosen.xSpeed * toggle);
      n.CelNum = static_cast<int16_t>(chosen.CelCount * Rnd() + 1);
    }
    n.CelCount = chosen.CelCount;
    n.CelStartX = chosen.CelStartX;
    n.CelStartY = chosen.CelStartY;
    n.CelWidth = chosen.CelWidth;
    n.CelHeight = chosen.CelHeight;
  }
  check4positions();
}

void ScreenSaver::check4positions() {
  try {
    if (s.centered != 0) {
      sprite& one = s.sprites[1];
      if (s.picchoice == 8) {
        one.CelStartX = kLargeCelStartX;
        one.CelStartY = kLargeCelStartY;
        one.CelWidth = kLargeCelWidth;
        one.CelHeight = kLargeCelHeight;
      }
      one.xSpeed = 0;
      one.yspeed = 0;
      one.XCoord = CLng(s.screenWidth / 2.0 - one.CelWidth / 2.0);
      one.YCoord = CLng(s.screenHeight / 2.0 - one.CelHeight / 2.0);
      return;
    }
    for (size_t n = 1; n <= 8; ++n) {
      const StartPlace& place = kStartPlaces[n - 1];
      s.sprites[n].XCoord = CLng(place.xFraction * s.screenWidth + 25);
      s.sprites[n].YCoord = CLng(place.yFraction * s.screenHeight + 25);
    }
  } catch (const std::exception&) {
    ErrorReport("Error In Checking For Positions.");
  }
}

void ScreenSaver::Form_Click() { CloseOnInput(); }
void ScreenSaver::Form_DblClick() { CloseOnInput(); }
void ScreenSaver::Form_KeyDown(int) { CloseOnInput(); }
void ScreenSaver::Form_KeyPress(int) { CloseOnInput(); }

void ScreenSaver::CloseOnInput() {
  if (s.runMode == 1) Unload();
}

bool ScreenSaver::Form_QueryUnload() {
  bool passwordRule = s.runMode == 1 && s.osFamily == "95" && s.usePassword == 1;
  if (!passwordRule) return true;
  ShowCursor(true);
  bool verified = VerifyScreenSavePwd(hWnd()) != 0;
  // Whether the run ends or goes on, the cursor hides again; the clean-up
  // shows it for good.
  ShowCursor(false);
  return verified;
}

void ScreenSaver::Form_Unload() { CleanUp(s); }

void LoadScreenSaver(Starter& s) {
  // The window lives until the program ends; CleanUp only drops the reference.
  auto* window = new ScreenSaver(s);
  s.screenSaver = window;
  OnTerminate([window] { window->Unload(); });
  window->Load();
  window->SceneSetUp();
}

}  // namespace vx
