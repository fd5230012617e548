// One frame: every sprite in play is erased, moved, turned to its next cel
// and drawn through its mask into the buffer; then the buffer goes to the
// window in one piece, with the message on top.
#include "platform/number.h"
#include "platform/surface.h"
#include "saver/screen_saver.h"

namespace vx {

using namespace platform;

void ScreenSaver::maintimer_Timer() {
  const int16_t q = s.quantity;
  for (s.loopIndex = 1; s.loopIndex <= q; ++s.loopIndex) {
    sprite& me = s.sprites[static_cast<size_t>(s.loopIndex)];
    if (me.Active == 0) continue;
    if (s.trailing == 0) {
      BitBlt(s.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, s.backDC, me.XCoord,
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
    BitBlt(s.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, s.maskDC, x, y, SRCAND);
    BitBlt(s.bufferDC, me.XCoord, me.YCoord, me.CelWidth, me.CelHeight, s.spriteDC, x, y,
           SRCPAINT);
  }
  if (s.message != 0) {
    Rect box = screenlabel.Geometry();
    BitBlt(s.bufferDC, box.x, box.y, box.width, box.height, 0, 0, 0, BLACKNESS);
  }
  BitBlt(hDC(), 0, 0, s.screenWidth, s.screenHeight, s.bufferDC, 0, 0, SRCCOPY);
  Refresh();
  screenlabel.Refresh();
}

}  // namespace vx
