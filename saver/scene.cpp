#include "saver/scene.h"

#include "platform/window/guard.h"
#include "platform/formats/number.h"

namespace vx {

namespace {

using namespace platform;

// The start places: the top row holds sprites 1, 6, 3 and 8, the lower row
// sprites 5, 2, 7 and 4. Each place is a + b * W (or H) plus 25.
struct StartPlace {
  double xFraction, yFraction;
};
constexpr StartPlace kStartPlaces[8] = {
    {0.0, 0.0}, {0.25, 0.5}, {0.5, 0.0}, {0.75, 0.5},
    {0.0, 0.5}, {0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0},
};

// The message stands this far above the bottom edge.
constexpr int kMessageBottomGap = 10;

// The strip a sprite shows, from an image type or from another sprite: where
// its cels lie in the sheets and how many there are.
template <typename Strip>
void TakeStrip(sprite& n, const Strip& from) {
  n.CelCount = from.CelCount;
  n.CelStartX = from.CelStartX;
  n.CelStartY = from.CelStartY;
  n.CelWidth = from.CelWidth;
  n.CelHeight = from.CelHeight;
}

}  // namespace

Scene::Scene(Platform& platform, const Settings& settings, int32_t screenWidth,
             int32_t screenHeight)
    : platform(platform), settings(settings), screenWidth(screenWidth), screenHeight(screenHeight) {}

void Scene::LoadPics() {
  vx::LoadPics(platform, settings, SurfaceSet::kFullScreen, screenWidth, screenHeight, surfaces);
}

void Scene::LoadPicsLike(const Scene& first) {
  vx::LoadPicsLike(platform, first.surfaces, settings, screenWidth, screenHeight, surfaces);
}

void Scene::SceneSetUp() {
  // Only a hand-edited settings file holds a speed outside 1 to 140 or no
  // image at all: a speed of 0 would stop the frames for good and one far
  // above 140 freezes the screen as well, so such values are brought into
  // range for this run, as the image choice and quantity are below.
  if (settings.speed < kFastestSpeed) settings.speed = kDefaultSpeed;
  if (settings.speed > kSlowestSpeed) settings.speed = kSlowestSpeed;
  if (settings.quantity < 1) settings.quantity = kDefaultQuantity;
  for (loopIndex = 1; loopIndex <= 8; ++loopIndex) {
    const ImageType& row = kImageTypes[static_cast<size_t>(loopIndex - 1)];
    sprite& n = sprites[static_cast<size_t>(loopIndex)];
    TakeStrip(n, row);
    n.xSpeed = row.xSpeed;
    n.yspeed = row.yspeed;
    n.spindirect = row.spindirect;
  }
  ChooseTypes();
  if (settings.background >= 0 && settings.background <= 2) {
    BitBlt(surfaces.bufferDC, 0, 0, screenWidth, screenHeight, surfaces.backDC, 0, 0, SRCCOPY);
  }
  // From here on the window receives only what changed in the buffer.
  surfaces.bufferDC.TrackDamage(true);
}

void Scene::ChooseTypes() {
  // Only a hand-edited settings file holds an image choice below 1 or more
  // than eight images; there are eight sprites, and an empty screen would
  // look broken, so such values are brought into range for this run.
  if (settings.quantity > 8) settings.quantity = 8;
  const int16_t p = settings.picchoice < 1 ? int16_t{1} : settings.picchoice;
  if (p > 8) {
    settings.quantity = 8;
    for (loopIndex = 1; loopIndex <= 8; ++loopIndex) {
      sprites[static_cast<size_t>(loopIndex)].Active = -1;
    }
    check4positions();
    return;
  }
  toggle = 1;
  for (loopIndex = 1; loopIndex <= 8; ++loopIndex) {
    sprite& n = sprites[static_cast<size_t>(loopIndex)];
    const sprite& chosen = sprites[static_cast<size_t>(p)];
    toggle = static_cast<int16_t>(-toggle);
    n.Active = -1;
    if (settings.synchronize != 0) {
      n.spindirect = chosen.spindirect;
      n.xSpeed = chosen.xSpeed;
      n.CelNum = chosen.CelNum;
    } else {
      n.spindirect = static_cast<int16_t>(chosen.spindirect * toggle);
      n.xSpeed = static_cast<int16_t>(chosen.xSpeed * toggle);
      n.CelNum = static_cast<int16_t>(chosen.CelCount * platform.Randomness().Rnd() + 1);
    }
    TakeStrip(n, chosen);
  }
  check4positions();
}

void Scene::check4positions() {
  try {
    if (settings.centered != 0) {
      sprite& one = sprites[1];
      if (settings.picchoice == 8) {
        one.CelStartX = kLargeCelStartX;
        one.CelStartY = kLargeCelStartY;
        one.CelWidth = kLargeCelWidth;
        one.CelHeight = kLargeCelHeight;
      }
      one.xSpeed = 0;
      one.yspeed = 0;
      one.XCoord = RoundToInt32(screenWidth / 2.0 - one.CelWidth / 2.0);
      one.YCoord = RoundToInt32(screenHeight / 2.0 - one.CelHeight / 2.0);
      return;
    }
    for (size_t n = 1; n <= 8; ++n) {
      const StartPlace& place = kStartPlaces[n - 1];
      sprites[n].XCoord = RoundToInt32(place.xFraction * screenWidth + 25);
      sprites[n].YCoord = RoundToInt32(place.yFraction * screenHeight + 25);
    }
  } catch (const std::exception& error) {
    ReportFailedStep(platform, "Error In Checking For Positions.", error.what());
  }
}

TextStyle MessageStyle() {
  TextStyle style;
  style.fontFamily = "Arial";
  style.pixelSize = 16;  // 12 points at 96 dots an inch
  style.bold = true;
  style.foreground = 0x008000;  // dark green
  style.background = 0x000000;
  return style;
}

void Scene::DrawMessage() {
  if (settings.messagetext.empty() || settings.message == 0) return;
  PlaceMessage(platform.DrawText("  " + settings.messagetext + "  ", MessageStyle()));
}

void Scene::PlaceMessage(Surface picture) {
  screenlabel = std::move(picture);
  const int width = screenlabel.Width(), height = screenlabel.Height();
  screenlabelBox = {RoundToInt32(screenWidth / 2.0 - width / 2.0),
                    screenHeight - height - kMessageBottomGap, width, height};
}

void Scene::DrawFrame() {
  SceneSurfaces& d = surfaces;
  const int16_t q = settings.quantity;
  for (loopIndex = 1; loopIndex <= q; ++loopIndex) {
    sprite& me = sprites[static_cast<size_t>(loopIndex)];
    if (me.Active == 0) continue;
    if (settings.trailing == 0) {
      BitBlt(d.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, d.backDC, me.XCoord,
             me.YCoord, SRCCOPY);
    }
    check4collision();
    me.CelNum = static_cast<int16_t>(me.CelNum + me.spindirect);
    if (me.CelNum >= me.CelCount) {
      me.CelNum = 0;
    } else if (me.CelNum < 0) {
      me.CelNum = static_cast<int16_t>(me.CelCount - 1);
    }
    const int32_t x = me.CelStartX + me.CelWidth * me.CelNum;
    const int32_t y = me.CelStartY;
    BitBlt(d.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, d.maskDC, x, y, SRCAND);
    BitBlt(d.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, d.spriteDC, x, y,
           SRCPAINT);
  }
  if (settings.message != 0) {
    const Rect& box = screenlabelBox;
    BitBlt(d.bufferDC, box.x, box.y, box.width, box.height, NoSurface(), 0, 0, BLACKNESS);
    // The message stands on top of whatever moved under it.
    BitBlt(d.bufferDC, box.x, box.y, box.width, box.height, screenlabel, 0, 0, SRCCOPY);
  }
}

}  // namespace vx
