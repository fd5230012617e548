/*
 * Builds a palmate leaf from one parametric surface and delivers it either as lit, depth-sorted
 * paint jobs in a DrawList or as a flat outline path. Both ways begin with Leaflets(), which turns
 * a style into directions, lengths and tooth counts, and then walk Surface() at the steps
 * EdgeSamples() picks. Edges use the toothed width, while normals and veins use the smooth one.
 * AddLeaf() projects the points through the view and shades them at once, leaving the painting for
 * later; LeafOutline() just drops the depth. Nothing is kept between calls.
 */
#include "leaf.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace vx::art {
namespace {

// One leaflet in the leaf's own plane: its direction, length and the
// numbers that shape it.
struct Leaflet {
  Vec3 along, across;  // unit vectors in the leaf plane
  double length;
  int teeth;
};

// Lists the leaflets from outer left to outer right. An even `fingers` loses one, so 6 gives 5,
// and values below 1 still give the middle leaflet.
std::vector<Leaflet> Leaflets(const LeafStyle& s) {
  const int m = std::max(0, (s.fingers - 1) / 2);
  std::vector<Leaflet> out;
  for (int i = 0; i < 2 * m + 1; ++i) {
    const int j = std::abs(i - m);
    const double f = m == 0 ? 0.0 : double(j) / m;
    // `f` is 0 for the middle leaflet and 1 for the outermost. With 7 fingers and a spread of 1
    // the angles are about 0, 37, 69 and 100 degrees to either side, and the lengths below 1,
    // 0.88, 0.64 and 0.32.
    double angle = (i < m ? -1 : 1) * s.spread * (100.0 * kPi / 180) * std::pow(f, 0.9);
    if (i < int(s.sway.size())) angle += s.sway[i];
    const double length = 1.0 - 0.68 * std::pow(f, 1.6);
    const Vec3 along{std::sin(angle), std::cos(angle), 0};
    const Vec3 across{std::cos(angle), -std::sin(angle), 0};
    // Short leaflets get fewer teeth, but at least 3: 7 teeth at length 0.32 would round to 2.
    out.push_back({along, across, length, std::max(3, int(std::lround(s.teeth * length)))});
  }
  return out;
}

// Half-width of a leaflet of length 1 at t along it, without serrations:
// narrow at the base, widest a third of the way, pointed at the tip.
double HalfWidth(const LeafStyle& s, double t) {
  // The clamp keeps a negative sine out of the outer pow, which would return NaN for it.
  return s.width * std::pow(std::max(0.0, std::sin(kPi * std::pow(t, 0.7))), 0.85);
}

// The same with the forward-pointing serrations cut into it.
double ToothedHalfWidth(const LeafStyle& s, const Leaflet& l, double t) {
  const double plain = HalfWidth(s, t);
  if (t < 0.1 || t > 0.93) return plain;
  // The phase climbs from 0 to 1 along each tooth, so with a `tooth` of 0.35 the width grows from
  // 65% to 100% of the plain one and then drops back, which points the teeth at the tip.
  const double phase = t * l.teeth - std::floor(t * l.teeth);
  return plain * (1.0 - s.tooth * (1.0 - phase));
}

// A point on the leaflet surface in the leaf frame; s in [-1, 1] runs from
// the left edge over the midrib to the right edge.
Vec3 Surface(const LeafStyle& s, const Leaflet& l, double t, double side, bool toothed) {
  const double half = (toothed ? ToothedHalfWidth(s, l, t) : HalfWidth(s, t)) * l.length;
  // Droop grows with the square of t and cup in proportion to it. The fold uses the smooth width
  // even on a toothed edge, so that the edge's height does not jump at each tooth.
  const double z = -s.droop * l.length * t * t - s.cup * l.length * t +
                   s.fold * std::abs(side) * HalfWidth(s, t) * l.length;
  return l.along * (0.03 + l.length * t) + l.across * (side * half) + Vec3{0, 0, z};
}

// Takes central differences on the smooth surface, as the teeth would make them jump. Keep `side`
// off 0, where the fold has its crease, and `t` off 0 and 1, where the width shrinks to nothing
// and leaves no direction across. The order of the cross product makes the normal point out of the
// upper face.
Vec3 SurfaceNormal(const LeafStyle& s, const Leaflet& l, double t, double side) {
  const double e = 1e-3;
  const Vec3 dt = Surface(s, l, t + e, side, false) - Surface(s, l, t - e, side, false);
  const Vec3 ds = Surface(s, l, t, side + e, false) - Surface(s, l, t, side - e, false);
  return Normalized(Cross(ds, dt));
}

// The t values at which a toothed edge is sampled: three per tooth so that
// each tooth's slope and its drop are both kept.
std::vector<double> EdgeSamples(const Leaflet& l) {
  std::vector<double> ts{0.0};
  for (int q = 0; q < l.teeth; ++q) {
    // The samples at 0.97 and at the next tooth's 0.03 lie on either side of the drop.
    for (double fr : {0.03, 0.5, 0.97}) ts.push_back((q + fr) / l.teeth);
  }
  ts.push_back(1.0);
  return ts;
}

// One side of a leaflet, already projected and shaded: `from` and `to` are the screen ends of the
// gradient, and `depth` is the mean eye-space z of its points.
struct HalfPaint {
  QPolygonF polygon;
  QPointF from, to;
  QColor stops[3];
  QColor outline;
  double depth;
};

}  // namespace

LeafStyle TintedLeaf(const QColor& base, const QColor& tip, const QColor& back) {
  // Only colours are replaced; the shape keeps the defaults of LeafStyle.
  LeafStyle s;
  s.front_base = base;
  s.front_tip = tip;
  s.back_base = Mix(back, base, 0.3);
  s.back_tip = back;
  s.vein = Mix(tip, Qt::white, 0.4);
  return s;
}

void AddLeaf(DrawList& out, const View& view, const LeafStyle& style, const Mat3& place, Vec3 at,
             double size) {
  // Turns normals, which need neither the size nor the position that `eye` applies to points.
  const Mat3 to_eye = view.rot * place;
  auto eye = [&](Vec3 local) { return view.Eye(at + place * (local * size)); };
  const double px = size * view.scale;
  // Line widths follow the leaf's size on screen but stop at a minimum, so small leaves keep
  // visible lines: 100 pixels gives 2, and 20 pixels gives 0.5 instead of 0.4.
  const double outline_width = std::max(0.5, 0.02 * px);
  const double vein_width = std::max(0.45, 0.014 * px);

  for (const Leaflet& l : Leaflets(style)) {
    std::vector<HalfPaint> halves;
    // The fold tilts the two sides differently, so each is shaded by itself and may show a
    // different face.
    for (double side : {-1.0, 1.0}) {
      HalfPaint h;
      double depth_sum = 0;
      int n = 0;
      for (int i = 0; i <= 8; ++i) {
        const Vec3 e = eye(Surface(style, l, i / 8.0, 0, true));
        h.polygon << view.Screen(e);
        depth_sum += e.z;
        ++n;
      }
      const std::vector<double> ts = EdgeSamples(l);
      // Having gone up the midrib, the polygon returns along the edge from tip to base; walking it
      // forwards would make the shape cross itself.
      for (auto it = ts.rbegin(); it != ts.rend(); ++it) {
        const Vec3 e = eye(Surface(style, l, *it, side, true));
        h.polygon << view.Screen(e);
        depth_sum += e.z;
        ++n;
      }
      h.depth = depth_sum / n;
      Vec3 mid = Normalized(to_eye * SurfaceNormal(style, l, 0.5, side * 0.5));
      const bool front = mid.z >= 0;
      // Turns the normal towards the viewer when the back shows, so that the visible face is the
      // one lit.
      const double flip = front ? 1 : -1;
      const QColor base = front ? style.front_base : style.back_base;
      const QColor tip = front ? style.front_tip : style.back_tip;
      const double at_t[3] = {0.08, 0.5, 0.92};
      for (int i = 0; i < 3; ++i) {
        const Vec3 n = to_eye * SurfaceNormal(style, l, at_t[i], side * 0.5);
        h.stops[i] = Shade(Mix(base, tip, i / 2.0), Normalized(n) * flip, style.shine);
      }
      h.outline = Scaled(h.stops[1], style.outline);
      h.from = view.Screen(eye(Surface(style, l, 0, 0, false)));
      h.to = view.Screen(eye(Surface(style, l, 1, 0, false)));
      halves.push_back(h);
    }
    // A smaller z is farther from the viewer, so the farther half is painted first.
    std::sort(halves.begin(), halves.end(),
              [](const HalfPaint& a, const HalfPaint& b) { return a.depth < b.depth; });

    QPolygonF midrib;
    for (int i = 0; i <= 8; ++i) midrib << view.Screen(eye(Surface(style, l, i * 0.11, 0, false)));
    const bool front = (to_eye * SurfaceNormal(style, l, 0.5, 0.5)).z >= 0;
    const QColor vein = front ? style.vein : Mix(style.vein, Qt::white, 0.35);
    const double depth = (halves[0].depth + halves[1].depth) / 2;

    // Side veins only show once the leaf is big enough to carry them.
    std::vector<QLineF> side_veins;
    if (px > 60) {
      for (double t = 0.14; t < 0.8; t += 0.11) {
        for (double side : {-1.0, 1.0}) {
          side_veins.emplace_back(view.Screen(eye(Surface(style, l, t, 0, false))),
                                  view.Screen(eye(Surface(style, l, t + 0.07, side * 0.8, false))));
        }
      }
    }
    // Captures copies, because the painting runs after these locals are gone. Each leaflet is an
    // entry with its own depth, so other objects can be sorted between the leaflets of one leaf.
    out.Add(depth, [=](QPainter& p) {
      for (const HalfPaint& h : halves) {
        QLinearGradient g(h.from, h.to);
        g.setColorAt(0.0, h.stops[0]);
        g.setColorAt(0.5, h.stops[1]);
        g.setColorAt(1.0, h.stops[2]);
        p.setBrush(g);
        p.setPen(QPen(h.outline, outline_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(h.polygon);
      }
      QColor faint = vein;
      faint.setAlpha(110);
      p.setPen(QPen(faint, vein_width * 0.7, Qt::SolidLine, Qt::RoundCap));
      for (const QLineF& line : side_veins) p.drawLine(line);
      p.setPen(QPen(vein, vein_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(midrib);
    });
  }
}

QPainterPath LeafOutline(const LeafStyle& style) {
  QPainterPath path;
  // Leaflets may overlap near the joint, where the default odd-even rule would leave holes. All
  // are traced in the same direction, so their windings add up.
  path.setFillRule(Qt::WindingFill);
  for (const Leaflet& l : Leaflets(style)) {
    QPolygonF poly;
    const std::vector<double> ts = EdgeSamples(l);
    for (double t : ts) {
      const Vec3 p = Surface(style, l, t, 1, true);
      // The leaf's y points up and the screen's down, hence the sign. Droop, fold and cup change z
      // alone and so do not affect this outline.
      poly << QPointF(p.x, -p.y);
    }
    for (auto it = ts.rbegin(); it != ts.rend(); ++it) {
      const Vec3 p = Surface(style, l, *it, -1, true);
      poly << QPointF(p.x, -p.y);
    }
    path.addPolygon(poly);
    path.closeSubpath();
  }
  return path;
}

}  // namespace vx::art
