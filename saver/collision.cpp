// Where a sprite moves: turned back at the margins, bounced off the
// higher-numbered sprites, moved by its speeds, and now and then pushed
// apart from a partner when it has not moved at all.
#include <cstdlib>

#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "saver/scene.h"

namespace vx {

namespace {

using platform::ConversionError;

constexpr int kMargin = 20;
constexpr int16_t kStuckEvery = 5;

// The fields keep their widths: any value that leaves them is a failure.
int16_t Narrow16(int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) throw ConversionError("16-bit overflow");
  return static_cast<int16_t>(value);
}

int32_t Narrow32(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) throw ConversionError("32-bit overflow");
  return static_cast<int32_t>(value);
}

int16_t Abs16(int16_t value) { return Narrow16(std::llabs(value)); }
int16_t Negate16(int16_t value) { return Narrow16(-static_cast<int64_t>(value)); }

// The centre a sprite would have after one more move, on one axis.
int16_t PredictedCentre(int32_t corner, int32_t size, int16_t speed) {
  return platform::RoundToInt16(static_cast<double>(corner) + size / 2.0 + speed);
}

// Moves two sprites apart on one axis by their own speed magnitudes; the
// stuck one goes the other way when they stand level.
void PushApart(int32_t& mine, int32_t& theirs, int16_t myStep, int16_t theirStep) {
  const int64_t direction = mine < theirs ? -1 : 1;
  mine = Narrow32(mine + direction * myStep);
  theirs = Narrow32(theirs - direction * theirStep);
}

}  // namespace

void Scene::check4collision() {
  try {
    const size_t i = static_cast<size_t>(loopIndex);
    sprite& me = sprites[i];
    const bool turnSpin = settings.synchronize == 0;

    // Margins: one move ahead horizontally, two moves ahead vertically.
    bool left = me.xSpeed < 0 && me.XCoord < Narrow16(Abs16(me.xSpeed) + kMargin);
    bool right = me.xSpeed > 0 &&
                 Narrow32(int64_t{me.XCoord} + me.CelWidth + me.xSpeed + kMargin) > screenWidth;
    if (left || right) {
      me.xSpeed = Negate16(me.xSpeed);
      if (turnSpin) me.spindirect = Negate16(me.spindirect);
    }
    int16_t lookDown = Narrow16(2 * int64_t{me.yspeed});
    bool top = me.yspeed < 0 && me.YCoord < Narrow16(Abs16(lookDown) + kMargin);
    bool bottom = me.yspeed > 0 &&
                  Narrow32(int64_t{me.YCoord} + me.CelHeight + lookDown + kMargin) > screenHeight;
    if (top || bottom) me.yspeed = Negate16(me.yspeed);

    // Bounces against every higher-numbered sprite in play.
    const int16_t last = settings.quantity;
    for (int16_t j = static_cast<int16_t>(i + 1); j <= last; ++j) {
      sprite& other = sprites[static_cast<size_t>(j)];
      int16_t cxi = PredictedCentre(me.XCoord, me.CelWidth, me.xSpeed);
      int16_t cyi = PredictedCentre(me.YCoord, me.CelHeight, me.yspeed);
      int16_t cxj = PredictedCentre(other.XCoord, other.CelWidth, other.xSpeed);
      int16_t cyj = PredictedCentre(other.YCoord, other.CelHeight, other.yspeed);
      bool hit = Abs16(Narrow16(int64_t{cyi} - cyj)) <
                     (me.CelHeight + other.CelHeight) / 2.0 + Abs16(me.yspeed) &&
                 Abs16(Narrow16(int64_t{cxi} - cxj)) <
                     (me.CelWidth + other.CelWidth) / 2.0 + Abs16(me.xSpeed);
      if (!hit) continue;
      const sprite& leftOne = me.XCoord < other.XCoord ? me : other;
      const sprite& upperOne = me.YCoord < other.YCoord ? me : other;
      int16_t gapX = Narrow16(std::llabs(int64_t{me.XCoord} - other.XCoord) - leftOne.CelWidth);
      int16_t gapY = Narrow16(std::llabs(int64_t{me.YCoord} - other.YCoord) - upperOne.CelHeight);
      if (gapX < gapY) {
        me.yspeed = Negate16(me.yspeed);
        other.yspeed = Negate16(other.yspeed);
      } else {
        me.xSpeed = Negate16(me.xSpeed);
        other.xSpeed = Negate16(other.xSpeed);
        if (turnSpin) {
          me.spindirect = Negate16(me.spindirect);
          other.spindirect = Negate16(other.spindirect);
        }
      }
    }

    me.XCoord = Narrow32(int64_t{me.XCoord} + me.xSpeed);
    me.YCoord = Narrow32(int64_t{me.YCoord} + me.yspeed);

    // Every fifth call, counted over all sprites, looks for a sprite that
    // has not moved since its previous look.
    stuckCount = Narrow16(int64_t{stuckCount} + 1);
    if (stuckCount != kStuckEvery) return;
    if (me.XCoord == me.pastx && me.YCoord == me.pasty) {
      for (int16_t k = static_cast<int16_t>(i + 1); k <= last; ++k) {
        sprite& other = sprites[static_cast<size_t>(k)];
        if (me.XCoord != me.pastx || other.XCoord != other.pastx) continue;
        PushApart(me.XCoord, other.XCoord, Abs16(me.xSpeed), Abs16(other.xSpeed));
        PushApart(me.YCoord, other.YCoord, Abs16(me.yspeed), Abs16(other.yspeed));
      }
    }
    me.pastx = me.XCoord;
    me.pasty = Narrow16(me.YCoord);
    stuckCount = 0;
  } catch (const std::exception& error) {
    platform::ReportFailedStep(platform, "Error In Collision Detection.", error.what());
  }
}

}  // namespace vx
