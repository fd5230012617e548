// The sprite and mask sheets, and the one way a drawn cel goes into them:
// the program ANDs a mask cel into the frame and then ORs the sprite cel, so
// the mask is black exactly where the picture stands and white elsewhere,
// and the sprite is black exactly where the mask is white.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vx::art {

struct Sheets {
  QImage sprite;  // RGB32, black where nothing is drawn
  QImage mask;    // RGB32, white where nothing is drawn
};

// Returns an empty pair of sheets of the given size.
Sheets NewSheets(QSize size);

// Returns a transparent premultiplied ARGB picture for drawing one cel.
QImage NewCel(QSize size);

// Thresholds the coverage of `cel` (at least half covered counts) into the
// sheets at `at`. Covered pixels take the cel's un-premultiplied colour, so
// anti-aliased edges keep their hue instead of fading to black. Returns false,
// leaving the sheets untouched, when coverage reaches the `border` pixels
// along the cel's edge.
bool StampCel(const QImage& cel, QPoint at, int border, Sheets& sheets);

// Paints the sheets' cel `cel` onto `frame` at `to` the way the program does:
// AND with the mask, then OR with the sprite.
void BlitCel(const Sheets& sheets, const QRect& cel, QImage& frame, QPoint to);

// Returns the sheets' cel `cel` as a premultiplied ARGB picture, opaque where
// the mask is black; for scaling into thumbnails.
QImage CelWithAlpha(const Sheets& sheets, const QRect& cel);

}  // namespace vx::art
