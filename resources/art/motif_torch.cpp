// A raised torch of weathered copper whose flame is a burning leaf. The torch
// turns; the flame always faces the viewer and flickers.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "leaf.h"
#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

// Verdigris copper, lit from the left like everything else.
QLinearGradient Copper(const QRectF& box, double lift = 1.0) {
  // The gradient spans the given box, so a narrow handle and a wide bowl both run through the full
  // range from light to dark.
  return Across(box,
                {{0.0, QColor(34, 84, 72)},
                 {0.3, QColor(128, 200, 170)},
                 {0.6, QColor(70, 150, 124)},
                 {1.0, QColor(24, 60, 52)}},
                lift);
}

const QColor kCopperEdge(14, 40, 34);
const QColor kGold(214, 166, 60), kGoldLight(255, 236, 160);

// The parts of the torch, bottom to top, in model units.
constexpr double kHandleBottom = -0.9, kHandleTop = -0.1;
// The cup starts 0.04 below the handle's top, so the two overlap without a gap.
constexpr double kCupBottom = -0.14, kCupTop = 0.2, kCupRadius = 0.38;

// Widens from 0.095 at the bottom to 0.135 at the top, just under the 0.14 of the cup's foot.
double HandleRadius(double y) { return 0.095 + 0.05 * (y - kHandleBottom); }

void AddHandle(DrawList& out, const View& v) {
  const QPolygonF body = FrustumOutline(v, HandleRadius(kHandleBottom), kHandleBottom,
                                        HandleRadius(kHandleTop), kHandleTop);
  const QPointF knob = v.Project({0, kHandleBottom - 0.04, 0});
  const double knob_r = 0.13 * v.scale;
  // The knob is a plain circle on screen and only its centre goes through Project, so its extent
  // is reported here for the fit.
  v.Cover(QRectF(knob - QPointF(knob_r, knob_r), knob + QPointF(knob_r, knob_r)));
  // Depth -10 puts the handle behind the cup at 0, the flame at 1 and the rim at 2.
  out.Add(-10, [=](QPainter& p) {
    p.setPen(QPen(kCopperEdge, 0.7));
    p.setBrush(Copper(body.boundingRect()));
    p.drawPolygon(body);
    QRadialGradient g(knob - QPointF(knob_r * 0.4, knob_r * 0.4), knob_r * 1.4);
    g.setColorAt(0, QColor(150, 215, 185));
    g.setColorAt(1, QColor(26, 70, 60));
    p.setBrush(g);
    p.drawEllipse(knob, knob_r, knob_r);
  });
  // A gilded band winds up the handle; only its front half shows, and it
  // moves as the torch turns.
  std::vector<Vec3> band;
  for (int i = 0; i <= 60; ++i) {
    const double y = kHandleBottom + 0.08 + (kHandleTop - kHandleBottom - 0.16) * i / 60;
    const double a = 2.2 * 2 * kPi * i / 60;
    // The extra 0.005 lifts the band just off the handle's surface.
    const double r = HandleRadius(y) + 0.005;
    band.push_back({r * std::sin(a), y, r * std::cos(a)});
  }
  std::vector<Vec3> front;
  for (const Vec3& m : band) {
    // The far half has to be dropped here: the handle sorts at -10, so depth order alone would
    // paint that half over it. Each unbroken run of near points becomes a tube of its own.
    if (v.Eye(m).z > 0) {
      front.push_back(m);
    } else if (!front.empty()) {
      AddTube(out, v, front, 0.04, kGold, kGoldLight, false);
      front.clear();
    }
  }
  // A run that reaches the top of the band has no far point after it to end it, so it is added
  // here. A single point makes no tube.
  if (front.size() > 1) AddTube(out, v, front, 0.04, kGold, kGoldLight, false);
}

void AddCup(DrawList& out, const View& v) {
  const QPolygonF bowl = FrustumOutline(v, 0.14, kCupBottom, kCupRadius, kCupTop);
  const QPolygonF rim =
      FrustumOutline(v, kCupRadius + 0.03, kCupTop, kCupRadius + 0.03, kCupTop + 0.07);
  const QPolygonF mouth = Ring(v, kCupRadius - 0.01, kCupTop + 0.07);
  // Flutes on the bowl, seven of them so that no two cels look alike.
  std::vector<std::pair<QLineF, QColor>> flutes;
  for (int i = 0; i < 7; ++i) {
    const double a = 2 * kPi * i / 7 + 0.2;
    // The normal leans downwards because the bowl widens towards the top.
    const Vec3 n = Normalized(v.Eye({std::sin(a), -0.4, std::cos(a)}));
    // Drops flutes on the far side and those seen almost edge on.
    if (n.z < 0.1) continue;
    const Vec3 lo{0.15 * std::sin(a), kCupBottom + 0.03, 0.15 * std::cos(a)};
    const Vec3 hi{kCupRadius * std::sin(a), kCupTop - 0.01, kCupRadius * std::cos(a)};
    flutes.emplace_back(QLineF(v.Project(lo), v.Project(hi)), Shade(kGold, n, 0.5));
  }
  // Worked out now, in pixels, since the lambda paints later from copied values.
  const double flute_w = 0.035 * v.scale;
  out.Add(0, [=](QPainter& p) {
    p.setPen(QPen(kCopperEdge, 0.7));
    p.setBrush(Copper(bowl.boundingRect()));
    p.drawPolygon(bowl);
    for (const auto& [line, colour] : flutes) {
      p.setPen(QPen(colour, flute_w, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(line);
    }
    p.setPen(QPen(kCopperEdge, 0.7));
    p.setBrush(QColor(10, 30, 26));
    p.drawPolygon(mouth);
  });
  // The front of the rim covers the foot of the flame.
  out.Add(2, [=](QPainter& p) {
    QPainterPath ring;
    ring.addPolygon(rim);
    ring.closeSubpath();
    QPainterPath hole;
    hole.addPolygon(mouth);
    hole.closeSubpath();
    p.setPen(QPen(kCopperEdge, 0.7));
    QLinearGradient g = Copper(rim.boundingRect(), 1.1);
    p.setBrush(g);
    // Cutting the mouth out leaves the opening clear, so the flame painted before the rim still
    // shows through it.
    p.drawPath(ring.subtracted(hole));
  });
}

void AddFlame(DrawList& out, const View& v, int k, int count) {
  // Each leaflet sways on its own beat; over the loop every beat comes round.
  const double t = 2 * kPi * k / count;
  auto layer = [t](double amount, double shift) {
    LeafStyle s;
    s.width = 0.2;
    s.teeth = 4;
    s.tooth = 0.5;
    // Neighbouring leaflets are 1.9 radians apart. A quarter of the way round, t is 1.57, and the
    // outer layer's first two values are 0.12 and about -0.04. As t covers one full circle, the
    // last cel runs on into the first.
    for (int i = 0; i < 7; ++i) s.sway.push_back(amount * std::sin(t + i * 1.9 + shift));
    return LeafOutline(s);
  };
  // Only the foot of the flame is projected. The outlines are laid flat on the screen from there,
  // so they follow the torch's position but not its turn or lean.
  const QPointF base = v.Project({0, kCupTop + 0.12, 0});
  const double size = 1.25 * v.scale;
  QTransform place;
  place.translate(base.x(), base.y());
  place.scale(size, size);
  const QPainterPath outer = place.map(layer(0.12, 0));
  QTransform inner_place = place;
  // Scaling a copy of place shrinks the layer towards the same foot, so the three layers stay
  // nested. The middle one ends up 0.85 wide and 0.9 high in model units of scale, against 1.25
  // for the outer one.
  inner_place.scale(0.68, 0.72);
  const QPainterPath middle = inner_place.map(layer(0.16, 1.3));
  QTransform core_place = place;
  core_place.scale(0.3, 0.34);
  const QPainterPath core = core_place.map(layer(0.2, 2.1));
  // The outline never passes through Project, so its bounds are reported here. The outer layer
  // stands for the smaller ones inside it.
  v.Cover(outer.boundingRect());
  // Painted from the outside in, each layer paler than the last, so the flame looks hottest at its
  // heart.
  out.Add(1, [=](QPainter& p) {
    QRadialGradient g(base, size * 1.1);
    g.setColorAt(0, QColor(255, 170, 40));
    g.setColorAt(1, QColor(200, 40, 10));
    p.setPen(QPen(QColor(120, 20, 6), std::max(0.7, size * 0.025)));
    p.setBrush(g);
    p.drawPath(outer);
    p.setPen(Qt::NoPen);
    QRadialGradient m(base, size * 0.8);
    m.setColorAt(0, QColor(255, 240, 150));
    m.setColorAt(1, QColor(255, 150, 30));
    p.setBrush(m);
    p.drawPath(middle);
    p.setBrush(QColor(255, 252, 225));
    p.drawPath(core);
  });
}

void BuildTorch(View& v, DrawList& out, int k, int count) {
  // The lean and tilt are applied after the turn, so the torch spins about its own axis while that
  // axis stays still. This must come before the parts are added, as they read the rotation from v.
  v.rot = RotZ(-0.12) * RotX(0.28) * RotY(2 * kPi * k / count);
  AddHandle(out, v);
  AddCup(out, v);
  AddFlame(out, v, k, count);
}

}  // namespace

// The callback passes on i rather than k, so that handle, cup and flame are built for the same cel
// whichever one the fitting asks for.
void PaintTorch(QPainter& p, QSize size, int k, int count) {
  PaintFitted(p, CelArea(size), k, count,
              [count](View& v, DrawList& out, int i) { BuildTorch(v, out, i, count); });
}

}  // namespace vx::art
