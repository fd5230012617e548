// The preview strip, the image-choice thumbnails and the icon.
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>

#include "leaf.h"
#include "motifs.h"
#include "pictures.h"
#include "state/sprite.h"
#include "scene.h"

namespace vx::art {
namespace {

constexpr QSize kThumbSize{150, 95};

// The cel of each image type that shows it best when it stands still.
constexpr std::array<int, 8> kBestCel{1, 3, 0, 0, 2, 1, 0, 0};

QRect CelRect(int type, int cel) {
  if (type == 8) {
    return QRect(kLargeCelStartX + cel * kLargeCelWidth, kLargeCelStartY, kLargeCelWidth,
                 kLargeCelHeight);
  }
  const ImageType& t = kImageTypes[type - 1];
  return QRect(t.CelStartX + cel * t.CelWidth, t.CelStartY, t.CelWidth, t.CelHeight);
}

QImage ThumbnailBackground() {
  QImage out(kThumbSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  QLinearGradient g(0, 0, 0, kThumbSize.height());
  g.setColorAt(0, QColor(22, 44, 28));
  g.setColorAt(1, QColor(4, 9, 6));
  p.fillRect(out.rect(), g);
  QRadialGradient glow(QPointF(75, 40), 80);
  glow.setColorAt(0, QColor(80, 140, 70, 60));
  glow.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(out.rect(), glow);
  return out;
}

// Draws a cel scaled to fit `slot`, keeping its proportions, never larger
// than `max_scale` times its size.
void DrawCelInto(QPainter& p, const Sheets& sheets, const QRect& cel, const QRectF& slot,
                 double max_scale) {
  const QImage image = CelWithAlpha(sheets, cel);
  const double s = std::min({max_scale, slot.width() / cel.width(), slot.height() / cel.height()});
  const QSizeF size(cel.width() * s, cel.height() * s);
  const QRectF target(slot.center() - QPointF(size.width() / 2, size.height() / 2), size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image);
}

}  // namespace

QImage MakePreviewStrip() {
  QImage out(QSize(1136, 80), QImage::Format_RGB32);
  out.fill(Qt::black);
  QPainter p(&out);
  for (int n = 0; n < kPreviewCelCount; ++n) {
    const QRect cel(kPreviewCelStartX + n * kPreviewCelWidth, kPreviewCelStartY, kPreviewCelWidth,
                    kPreviewCelHeight);
    p.save();
    p.setClipRect(cel);
    PaintLeafOnBlack(p, QRectF(cel).adjusted(4, 3, -4, -3), 2 * kPi * n / kPreviewCelCount);
    p.restore();
  }
  return out;
}

QImage MakeThumbnail(const Sheets& sheets, int type) {
  QImage out = ThumbnailBackground();
  QPainter p(&out);
  DrawCelInto(p, sheets, CelRect(type, kBestCel[type - 1]), QRectF(6, 5, 138, 85), 1.5);
  return out;
}

QImage MakeSelectAllThumbnail(const Sheets& sheets) {
  QImage out = ThumbnailBackground();
  QPainter p(&out);
  for (int type = 1; type <= 8; ++type) {
    const int col = (type - 1) % 4, row = (type - 1) / 4;
    const QRectF slot(3 + col * 36, 3 + row * 45, 36, 44);
    DrawCelInto(p, sheets, CelRect(type, kBestCel[type - 1]), slot.adjusted(1, 1, -1, -1), 1.0);
  }
  return out;
}

QImage MakeIcon(int size) {
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  // Every size is drawn afresh on the same 256-unit grid, so that a small
  // icon stays as sharp as the large one instead of being a blurred copy.
  const double scale = size / 256.0;
  p.scale(scale, scale);
  // The gold rim keeps at least one and a half device pixels, or it fades
  // into the disc at the smallest sizes; its outer edge stays in place.
  const double rim = std::max(7.0, 1.5 / scale);
  const QPointF centre(128, 128);
  QRadialGradient disc(QPointF(104, 92), 180);
  disc.setColorAt(0, QColor(30, 70, 36));
  disc.setColorAt(1, QColor(4, 16, 8));
  p.setPen(QPen(QColor(222, 180, 70), rim));
  p.setBrush(disc);
  p.drawEllipse(centre, 124.5 - rim / 2, 124.5 - rim / 2);
  // The dark line inside the rim is finer than a pixel below 64 pixels and
  // would only muddy the rim there.
  if (size >= 64) {
    p.setPen(QPen(QColor(90, 60, 10), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 123.5 - rim, 123.5 - rim);
  }
  // A bright leaf, turned a little so that its fold and shading show.
  LeafStyle style;
  style.front_base = QColor(36, 140, 46);
  style.front_tip = QColor(130, 226, 88);
  style.vein = QColor(214, 250, 170);
  auto build = [&style](View& v, DrawList& list, int) {
    v.rot = RotX(0.12) * RotY(0.3);
    AddLeaf(list, v, style, Mat3{}, {0, 0, 0}, 1.0);
    AddTube(list, v, {{0, 0.03, 0}, {0, -0.3, 0}}, 0.05, QColor(80, 160, 60), QColor(190, 240, 140),
            false);
  };
  PaintFitted(p, QRectF(40, 34, 176, 184), 0, 1, build);
  return out;
}

}  // namespace vx::art
