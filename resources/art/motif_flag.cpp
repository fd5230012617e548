// The Vexlar flag waving on its pole. The cloth is drawn pixel by pixel at
// four times the cel's size: every sample looks up the flat flag picture
// through the wave, then the samples are averaged down, which gives a smooth
// edge without seams between pieces of cloth.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "leaf.h"
#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

constexpr int kSuper = 4;  // samples per pixel along each axis

// The flat flag: green, gold and red bands with a leaf on a cream disc.
QImage FlagCloth(QSize size) {
  QImage cloth(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&cloth);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  p.fillRect(QRectF(0, 0, w, h / 3 + 1), QColor(20, 130, 60));
  p.fillRect(QRectF(0, h / 3, w, h / 3 + 1), QColor(250, 200, 40));
  p.fillRect(QRectF(0, 2 * h / 3, w, h / 3), QColor(206, 36, 36));
  const QPointF centre(w * 0.5, h * 0.5);
  const double r = h * 0.44;
  p.setPen(QPen(QColor(200, 150, 20), h * 0.035));
  p.setBrush(QColor(250, 242, 215));
  p.drawEllipse(centre, r, r);
  LeafStyle style;
  style.width = 0.16;
  style.teeth = 8;
  QPainterPath leaf = LeafOutline(style);
  QTransform t;
  t.translate(centre.x(), centre.y() + r * 0.42);
  t.scale(r * 0.9, r * 0.9);
  leaf = t.map(leaf);
  QLinearGradient g(centre - QPointF(0, r), centre + QPointF(0, r));
  g.setColorAt(0, QColor(40, 150, 50));
  g.setColorAt(1, QColor(10, 80, 25));
  p.setPen(QPen(QColor(8, 50, 16), h * 0.02));
  p.setBrush(g);
  p.drawPath(leaf);
  p.setPen(QPen(QColor(8, 50, 16), h * 0.04, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(0, r * 0.42), centre + QPointF(0, r * 0.8));
  // A darker hem along the top and bottom keeps the edges crisp.
  p.fillRect(QRectF(0, 0, w, h * 0.025), QColor(0, 0, 0, 70));
  p.fillRect(QRectF(0, h * 0.975, w, h * 0.025), QColor(0, 0, 0, 70));
  return cloth;
}

// Averages each kSuper x kSuper block of a premultiplied picture.
QImage BoxDown(const QImage& big, QSize size) {
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSuper; ++sy) {
        const QRgb* src = reinterpret_cast<const QRgb*>(big.constScanLine(y * kSuper + sy));
        for (int sx = 0; sx < kSuper; ++sx) {
          const QRgb c = src[x * kSuper + sx];
          sum[0] += qAlpha(c), sum[1] += qRed(c), sum[2] += qGreen(c), sum[3] += qBlue(c);
        }
      }
      const int n = kSuper * kSuper;
      row[x] = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
    }
  }
  return out;
}

}  // namespace

void PaintFlag(QPainter& p, QSize size, int k, int count) {
  const double w = size.width(), h = size.height();
  const double pole_x = w * 0.05, x0 = pole_x + 1.5, x1 = w - 5;
  const double y0 = h * 0.16, fh = h * 0.6, amp = h * 0.075;
  const double t = double(k) / count;
  const QSize big(size.width() * kSuper, size.height() * kSuper);
  const QImage cloth = FlagCloth(QSize(int((x1 - x0) * kSuper), int(fh * kSuper)));

  QImage image(big, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int sy = 0; sy < big.height(); ++sy) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(sy));
    for (int sx = 0; sx < big.width(); ++sx) {
      const double x = (sx + 0.5) / kSuper, y = (sy + 0.5) / kSuper;
      const double u = (x - x0) / (x1 - x0);
      if (u < 0 || u > 1) continue;
      // The wave runs from the pole to the free end once per loop and grows
      // as the cloth gets further from the pole.
      const double phase = 2 * kPi * (1.25 * u - t);
      const double reach = std::pow(u, 0.8);
      const double v = (y - y0 - amp * reach * std::sin(phase) - amp * 0.3 * u) / fh;
      if (v < 0 || v > 1) continue;
      const QRgb c = cloth.pixel(std::min(cloth.width() - 1, int(u * cloth.width())),
                                 std::min(cloth.height() - 1, int(v * cloth.height())));
      const double light = 0.9 + 0.4 * reach * std::cos(phase) - 0.12 * v;
      auto ch = [light](int c) { return std::clamp(int(c * light), 0, 255); };
      row[sx] = qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), 255);
    }
  }
  p.drawImage(0, 0, BoxDown(image, size));

  // The pole, in front of the cloth's edge, with a gilded ball on top.
  p.setRenderHint(QPainter::Antialiasing);
  const double pole_w = std::max(2.5, w * 0.024), top = h * 0.14, ball = pole_w * 1.1;
  QLinearGradient wood(pole_x - pole_w / 2, 0, pole_x + pole_w / 2, 0);
  wood.setColorAt(0, QColor(120, 80, 40));
  wood.setColorAt(0.35, QColor(230, 190, 120));
  wood.setColorAt(1, QColor(90, 55, 25));
  p.setPen(Qt::NoPen);
  p.setBrush(wood);
  p.drawRect(QRectF(pole_x - pole_w / 2, top, pole_w, h - 3.5 - top));
  QRadialGradient gold(QPointF(pole_x - ball * 0.4, top - ball * 1.3), ball * 1.4);
  gold.setColorAt(0, QColor(255, 245, 190));
  gold.setColorAt(0.5, QColor(230, 170, 40));
  gold.setColorAt(1, QColor(130, 80, 10));
  p.setBrush(gold);
  p.drawEllipse(QPointF(pole_x, top - ball * 0.8), ball, ball);
}

}  // namespace vx::art
