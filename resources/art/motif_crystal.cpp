// A glass ball on a gilded stand with a leaf tumbling in a swirl of mist.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "leaf.h"
#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

// Painted before the ball and outside its clip. The cup's flat top lies 0.1 h above ball_bottom,
// so the glass painted later hides its middle and the ball seems to sit in the cup.
void PaintStand(QPainter& p, double w, double h, double cx, double ball_bottom) {
  QLinearGradient gold(cx - w * 0.35, 0, cx + w * 0.35, 0);
  gold.setColorAt(0, QColor(110, 66, 14));
  gold.setColorAt(0.3, QColor(250, 214, 110));
  gold.setColorAt(0.6, QColor(200, 140, 40));
  gold.setColorAt(1, QColor(90, 50, 10));
  const QColor edge(70, 40, 8);
  // Foot, then the waist that rises into a cup holding the ball.
  const double foot_top = h - 3 - h * 0.12;
  p.setPen(QPen(edge, 0.7));
  p.setBrush(gold);
  p.drawRoundedRect(QRectF(cx - w * 0.34, foot_top, w * 0.68, h * 0.12), 2.5, 2.5);
  QPainterPath waist;
  // Starting half a pixel inside the foot keeps a gap from opening between the two shapes.
  waist.moveTo(cx - w * 0.2, foot_top + 0.5);
  waist.cubicTo(cx - w * 0.1, foot_top - h * 0.04, cx - w * 0.12, ball_bottom - h * 0.04,
                cx - w * 0.27, ball_bottom - h * 0.1);
  waist.lineTo(cx + w * 0.27, ball_bottom - h * 0.1);
  waist.cubicTo(cx + w * 0.12, ball_bottom - h * 0.04, cx + w * 0.1, foot_top - h * 0.04,
                cx + w * 0.2, foot_top + 0.5);
  waist.closeSubpath();
  p.drawPath(waist);
}

void PaintGlass(QPainter& p, QPointF c, double r, double turn) {
  QRadialGradient glass(c + QPointF(-r * 0.25, -r * 0.3), r * 1.25);
  glass.setColorAt(0, QColor(96, 70, 190));
  glass.setColorAt(0.55, QColor(52, 28, 130));
  glass.setColorAt(1, QColor(16, 6, 50));
  p.setPen(Qt::NoPen);
  p.setBrush(glass);
  p.drawEllipse(c, r, r);

  // Two arms of mist spiral out from the middle and turn with the leaf.
  for (int arm = 0; arm < 2; ++arm) {
    QPainterPath mist;
    for (int i = 0; i <= 24; ++i) {
      const double s = i / 24.0;
      // The arms start half a turn apart and wind through 4.2 radians, about 240 degrees, while
      // the radius grows from 0.15 r to 0.85 r. Adding turn, which covers a full circle over the
      // loop, joins the last cel to the first.
      const double a = turn + arm * kPi + 4.2 * s;
      const QPointF q = c + QPointF(std::cos(a), std::sin(a) * 0.55) * (r * (0.15 + 0.7 * s));
      i == 0 ? mist.moveTo(q) : mist.lineTo(q);
    }
    // Without this the open spiral would be filled with the glass gradient, which is still set as
    // the brush.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 150, 255, 90), r * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mist);
    p.setPen(QPen(QColor(210, 200, 255, 120), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mist);
  }
}

void PaintLeafInside(QPainter& p, QPointF c, double r, double turn) {
  View v;
  v.rot = RotX(0.35) * RotY(turn);
  // With the origin at c and the scale at r, one model unit equals the ball's radius.
  v.origin = c;
  v.scale = r;
  DrawList list;
  LeafStyle s = TintedLeaf(QColor(40, 150, 60), QColor(150, 255, 120), QColor(190, 240, 160));
  s.teeth = 5;
  s.width = 0.17;
  s.outline = 0.4;
  // The leaf circles the middle while it spins about its own stem.
  const Mat3 spin = RotY(-2 * turn) * RotZ(0.25 * std::sin(turn));
  AddLeaf(list, v, s, spin, {0.18, -0.4, 0}, 0.72);
  list.Paint(p);
}

void PaintHighlights(QPainter& p, QPointF c, double r, int k) {
  QRadialGradient sheen(c + QPointF(-r * 0.35, -r * 0.45), r * 0.55);
  sheen.setColorAt(0, QColor(255, 255, 255, 170));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawEllipse(c, r, r);
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawEllipse(c + QPointF(-r * 0.42, -r * 0.48), r * 0.12, r * 0.09);
  // A twinkle that hops around the ball from cel to cel.
  const double a = 1.1 + k * 2.4;
  // The angle moves on by 2.4 radians per cel whatever the loop's length: cel 0 sits at 1.1
  // radians, below and right of the middle, and cel 1 at 3.5, on the left.
  const QPointF star = c + QPointF(std::cos(a), std::sin(a)) * (r * 0.55);
  p.setPen(QPen(QColor(255, 250, 210, 230), std::max(0.6, r * 0.05)));
  p.drawLine(star - QPointF(r * 0.14, 0), star + QPointF(r * 0.14, 0));
  p.drawLine(star - QPointF(0, r * 0.14), star + QPointF(0, r * 0.14));
  // The rim catches a thin line of light.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(170, 150, 255), std::max(0.7, r * 0.05)));
  // Pulling the radius in keeps the stroke within the clip. With r = 20 the pen is 1 wide and the
  // radius 19.4, so the line's outer edge is at 19.9.
  p.drawEllipse(c, r - r * 0.03, r - r * 0.03);
}

}  // namespace

void PaintCrystalBall(QPainter& p, QSize size, int k, int count) {
  const double w = size.width(), h = size.height();
  // The smaller limit wins, leaving at least 4 pixels at either side. A 60 x 80 cel gives min(26,
  // 29.6) = 26.
  const double r = std::min(w * 0.5 - 4, h * 0.37);
  const QPointF c(w / 2, 3.5 + r);
  const double turn = 2 * kPi * k / count;
  p.setRenderHint(QPainter::Antialiasing);
  PaintStand(p, w, h, c.x(), c.y() + r);
  // The clip set below must not outlast the ball, and the stand has to be painted before it
  // applies.
  p.save();
  QPainterPath inside;
  inside.addEllipse(c, r, r);
  p.setClipPath(inside);
  PaintGlass(p, c, r, turn);
  PaintLeafInside(p, c, r, turn);
  PaintHighlights(p, c, r, k);
  p.restore();
}

}  // namespace vx::art
