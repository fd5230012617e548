// A rolled joint with a glowing ember and a curl of smoke. The glow, the
// sparks and the smoke change from cel to cel, so the ember flickers. It is
// drawn on an 86 x 47 grid and scaled, which serves both sizes of the strip.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

constexpr double kGridW = 86, kGridH = 47;
const QPointF kMouth(6, 39), kTip(58, 31.5);
constexpr double kMouthR = 3.1, kTipR = 5.0, kCrutch = 8, kAsh = 5;

// Glow strength of the three cels: bright, dim, brighter.
constexpr double kGlow[] = {1.0, 0.72, 0.9};

// Paints the paper roll in its own frame: x along the roll from the mouth
// end, y across it.
void PaintRoll(QPainter& p, double length, double glow) {
  // Light falls on the upper side of the roll.
  auto across = [](double top, QColor light, QColor dark) {
    QLinearGradient g(0, -top, 0, top);
    g.setColorAt(0, light);
    g.setColorAt(0.45, Mix(light, dark, 0.25));
    g.setColorAt(1, dark);
    return g;
  };
  // A stretch of the roll from x0 (radius r0) to x1 (radius r1).
  auto stretch = [](double x0, double r0, double x1, double r1) {
    QPolygonF s;
    s << QPointF(x0, -r0) << QPointF(x1, -r1) << QPointF(x1, r1) << QPointF(x0, r0);
    return s;
  };
  const QPolygonF body = stretch(0, kMouthR, length, kTipR);
  p.setPen(QPen(QColor(90, 82, 70), 0.5));
  p.setBrush(across(kTipR, QColor(252, 250, 240), QColor(150, 140, 124)));
  p.drawPolygon(body);
  // The seam of the rolled paper winds round the roll.
  p.setPen(QPen(QColor(180, 172, 155), 0.45));
  for (double x = kCrutch + 5; x < length - kAsh - 3; x += 9) {
    p.drawLine(QPointF(x, -3.2), QPointF(x + 3.5, 3.2));
  }
  // The card crutch at the mouth end.
  const double crutch_r = kMouthR + (kTipR - kMouthR) * kCrutch / length;
  const QPolygonF crutch = stretch(0, kMouthR, kCrutch, crutch_r);
  p.setPen(QPen(QColor(110, 80, 40), 0.5));
  p.setBrush(across(crutch_r, QColor(236, 200, 140), QColor(150, 108, 56)));
  p.drawPolygon(crutch);
  p.setBrush(QColor(170, 126, 70));
  p.drawEllipse(QPointF(0, 0), 1.1, kMouthR);
  // Ash, with a charred rim where the paper burns.
  const double ash_r = kTipR - (kTipR - kMouthR) * kAsh / length;
  const QPolygonF ash = stretch(length - kAsh, ash_r, length, kTipR);
  p.setPen(Qt::NoPen);
  p.setBrush(across(kTipR, QColor(150, 146, 140), QColor(60, 56, 54)));
  p.drawPolygon(ash);
  p.setPen(QPen(QColor(70, 34, 18), 1.0));
  p.drawLine(QPointF(length - kAsh, -ash_r + 0.3), QPointF(length - kAsh, ash_r - 0.3));
  // The ember itself.
  QRadialGradient ember(QPointF(length + 0.3, -0.6), kTipR * 1.1);
  ember.setColorAt(0, Mix(QColor(255, 160, 40), QColor(255, 250, 200), glow));
  ember.setColorAt(0.5, Mix(QColor(190, 50, 10), QColor(255, 130, 20), glow));
  ember.setColorAt(1, QColor(120, 20, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(ember);
  p.drawEllipse(QPointF(length, 0), 1.9, kTipR);
  // Sparks of glow creeping into the ash.
  p.setBrush(QColor(255, 120, 30));
  for (int i = 0; i < 3; ++i) {
    const double y = -2.6 + 2.4 * i + glow * 0.8;
    p.drawEllipse(QPointF(length - 1.4 - (i % 2) * 1.6, y), 0.55 * glow + 0.3, 0.45);
  }
}

// One wisp of smoke: a wavy centre line, drifting right as it rises, widened
// into a band that grows as it rises and thins out again at its end.
QPainterPath Smoke(QPointF from, double rise, double sway, double phase, double width) {
  std::vector<QPointF> left, right;
  const int n = 40;
  auto centre = [&](double s) {
    return from + QPointF(9 * s * s + sway * s * std::sin(2 * kPi * 1.4 * s + phase), -rise * s);
  };
  for (int i = 0; i <= n; ++i) {
    const double s = double(i) / n;
    const QPointF c = centre(s);
    const QPointF d = centre(std::min(1.0, s + 0.01)) - centre(std::max(0.0, s - 0.01));
    const double len = std::hypot(d.x(), d.y());
    const QPointF normal(-d.y() / len, d.x() / len);
    const double half = 0.5 * (0.7 + width * s) * std::min(1.0, (1 - s) * 6) + 0.05;
    left.push_back(c + normal * half);
    right.push_back(c - normal * half);
  }
  QPainterPath path(left.front());
  for (const QPointF& q : left) path.lineTo(q);
  for (auto it = right.rbegin(); it != right.rend(); ++it) path.lineTo(*it);
  path.closeSubpath();
  return path;
}

}  // namespace

void PaintEmber(QPainter& p, QSize size, int k, int count) {
  const double f = std::min(size.width() / kGridW, size.height() / kGridH);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate((size.width() - kGridW * f) / 2, (size.height() - kGridH * f) / 2);
  p.scale(f, f);
  const double glow = kGlow[k % 3];
  const double phase = 2 * kPi * k / count;

  // Smoke first, so the roll's end sits in front of where it starts.
  const QPointF source = kTip + QPointF(1.5, -3.5);
  struct Wisp {
    QPointF offset;
    double rise, sway, phase, width;
    QColor low, high;
  };
  const Wisp wisps[] = {
      {{0, 0}, 22, 4.5, phase, 3.2, QColor(150, 156, 178), QColor(224, 226, 236)},
      {{0.6, 0}, 17, 3.2, phase + 2.6, 1.8, QColor(196, 200, 216), QColor(248, 248, 252)},
  };
  for (const Wisp& w : wisps) {
    const QPointF start = source + w.offset;
    QLinearGradient g(0, start.y(), 0, start.y() - w.rise);
    g.setColorAt(0, w.low);
    g.setColorAt(1, w.high);
    p.setPen(QPen(QColor(100, 104, 124), 0.4));
    p.setBrush(g);
    p.drawPath(Smoke(start, w.rise, w.sway, w.phase, w.width));
  }
  // Puffs that have come loose drift up and to the right from cel to cel.
  p.setPen(QPen(QColor(120, 124, 142), 0.4));
  p.setBrush(QColor(214, 216, 228));
  for (int i = 0; i < 2; ++i) {
    const double a = phase + i * kPi;
    const QPointF puff =
        source + QPointF(12 + 3 * std::cos(a) + 4 * i, -18 + 2.5 * std::sin(a) - 3 * i);
    p.drawEllipse(puff, 1.9 - 0.5 * i, 1.3 - 0.3 * i);
  }

  const QPointF axis = kTip - kMouth;
  const double length = std::hypot(axis.x(), axis.y());
  p.save();
  p.translate(kMouth);
  p.rotate(std::atan2(axis.y(), axis.x()) * 180 / kPi);
  PaintRoll(p, length, glow);
  p.restore();

  // A few sparks drift up from the ember.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 2; ++i) {
    const double a = phase + i * 2.6;
    const QPointF spark =
        kTip + QPointF(3.5 + 2.2 * std::cos(a) + i * 2, -6.5 - 3.5 * i + std::sin(a));
    p.setBrush(i == 0 ? QColor(255, 210, 80) : QColor(255, 140, 40));
    p.drawEllipse(spark, 0.75, 0.75);
  }
}

}  // namespace vx::art
