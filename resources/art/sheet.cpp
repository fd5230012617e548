/*
 * Turns soft-edged drawings into hard-edged sprite and mask pairs and reads them back. A cel is
 * drawn on a picture from NewCel(), and StampCel() writes it into both sheets together, so that
 * the two always agree within it. BlitCel() and CelWithAlpha() rely on that agreement. Cel
 * rectangles must lie inside the sheets; only the frame in BlitCel() is clipped.
 */
#include "sheet.h"

#include <QRgb>

namespace vx::art {

Sheets NewSheets(QSize size) {
  Sheets s{QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
  s.sprite.fill(0xFF000000);
  s.mask.fill(0xFFFFFFFF);
  return s;
}

QImage NewCel(QSize size) {
  QImage cel(size, QImage::Format_ARGB32_Premultiplied);
  cel.fill(Qt::transparent);
  return cel;
}

bool StampCel(const QImage& cel, QPoint at, int border, Sheets& sheets) {
  const QImage src = cel.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = src.width(), h = src.height();
  // The edge is checked in a pass of its own, since a refusal in the middle of writing would leave
  // half a cel behind.
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const bool edge = x < border || y < border || x >= w - border || y >= h - border;
      if (edge && qAlpha(row[x]) >= 128) return false;
    }
  }
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    QRgb* sprite = reinterpret_cast<QRgb*>(sheets.sprite.scanLine(at.y() + y)) + at.x();
    QRgb* mask = reinterpret_cast<QRgb*>(sheets.mask.scanLine(at.y() + y)) + at.x();
    for (int x = 0; x < w; ++x) {
      if (qAlpha(row[x]) < 128) {
        sprite[x] = 0xFF000000;
        mask[x] = 0xFFFFFFFF;
        continue;
      }
      // Full red at half coverage is stored premultiplied as about 128; dividing by alpha brings
      // it back to 255.
      QRgb colour = qUnpremultiply(row[x]) & 0x00FFFFFF;
      // Covered pixels keep a colour of their own; 1,1,1 looks the same as
      // black on screen but leaves no doubt that the pixel belongs to the shape.
      if (colour == 0) colour = 0x010101;
      sprite[x] = 0xFF000000 | colour;
      mask[x] = 0xFF000000;
    }
  }
  return true;
}

void BlitCel(const Sheets& sheets, const QRect& cel, QImage& frame, QPoint to) {
  for (int y = 0; y < cel.height(); ++y) {
    const int fy = to.y() + y;
    if (fy < 0 || fy >= frame.height()) continue;
    const QRgb* sprite = reinterpret_cast<const QRgb*>(sheets.sprite.constScanLine(cel.y() + y));
    const QRgb* mask = reinterpret_cast<const QRgb*>(sheets.mask.constScanLine(cel.y() + y));
    QRgb* out = reinterpret_cast<QRgb*>(frame.scanLine(fy));
    for (int x = 0; x < cel.width(); ++x) {
      const int fx = to.x() + x;
      if (fx < 0 || fx >= frame.width()) continue;
      const QRgb s = sprite[cel.x() + x] & 0x00FFFFFF, m = mask[cel.x() + x] & 0x00FFFFFF;
      // A white mask keeps the frame pixel and ORs in black, changing nothing. A black mask clears
      // it first, so frame 336699 with sprite 00FF00 becomes 00FF00.
      out[fx] = 0xFF000000 | ((out[fx] & m) | s);
    }
  }
}

QImage CelWithAlpha(const Sheets& sheets, const QRect& cel) {
  QImage out(cel.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < cel.height(); ++y) {
    const QRgb* sprite = reinterpret_cast<const QRgb*>(sheets.sprite.constScanLine(cel.y() + y));
    const QRgb* mask = reinterpret_cast<const QRgb*>(sheets.mask.constScanLine(cel.y() + y));
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < cel.width(); ++x) {
      const bool covered = (mask[cel.x() + x] & 0x00FFFFFF) == 0;
      // Opaque colours are the same premultiplied or not, so the sprite pixel can be copied as it
      // is.
      row[x] = covered ? (0xFF000000 | sprite[cel.x() + x]) : 0;
    }
  }
  return out;
}

}  // namespace vx::art
