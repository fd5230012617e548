/*
 * Projects small 3D models onto a cel and paints them back to front. A build callback sends model
 * points through a View and queues its painting in a DrawList instead of painting at once.
 * PaintFitted() runs the callback for all cels to measure their common extent, then once more for
 * the wanted cel with the origin and scale found. The callback must therefore produce the same
 * geometry each time it is given the same k, or the picture would not match the space measured for
 * it.
 */
#include "scene.h"

#include <QPainterPath>
#include <algorithm>

namespace vx::art {

Vec3 Normalized(Vec3 a) {
  const double len = std::sqrt(Dot(a, a));
  return len > 0 ? a * (1.0 / len) : a;
}

Vec3 operator*(const Mat3& r, Vec3 v) {
  return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
          r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
          r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

// The product turns a vector by b first and then by a.
Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  return c;
}

Mat3 RotX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Mat3{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 RotY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Mat3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 RotZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return Mat3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

Mat3 FromColumns(Vec3 x, Vec3 y, Vec3 z) {
  return Mat3{{{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}};
}

// Flips y, as eye space points up and the screen down: with origin (100, 50) and scale 10, eye
// point (2, 3) lands at (120, 20).
QPointF View::Screen(Vec3 eye) const {
  const QPointF p(origin.x() + scale * eye.x, origin.y() - scale * eye.y);
  // The first point gets a tiny size instead of none. A rectangle of zero width and height counts
  // as null, so the next point would replace it rather than extend it.
  if (bounds != nullptr) {
    // QRectF::united() ignores empty rectangles, so the corners are kept by hand.
    if (bounds->isNull()) {
      *bounds = QRectF(p, QSizeF(1e-9, 1e-9));
    } else {
      bounds->setCoords(std::min(bounds->left(), p.x()), std::min(bounds->top(), p.y()),
                        std::max(bounds->right(), p.x()), std::max(bounds->bottom(), p.y()));
    }
  }
  return p;
}

// Undoes the screen mapping for two opposite corners and sends them back through Screen(), which
// does the growing. The scale must not be zero.
void View::Cover(const QRectF& r) const {
  if (bounds == nullptr) return;
  Screen({(r.left() - origin.x()) / scale, (origin.y() - r.top()) / scale, 0});
  Screen({(r.right() - origin.x()) / scale, (origin.y() - r.bottom()) / scale, 0});
}

void DrawList::Add(double depth, std::function<void(QPainter&)> paint) {
  items_.emplace_back(depth, std::move(paint));
}

// A larger eye z is nearer the viewer, so ascending order paints far things first. The list is
// emptied afterwards, so a second call paints nothing until steps are added again.
void DrawList::Paint(QPainter& p) {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& item : items_) item.second(p);
  items_.clear();
}

// The normal must have unit length, or both light terms come out wrong. The factor f runs from
// 0.42 facing away from the light to 1.12 facing it: a channel of 200 becomes 84 or 224 before the
// highlight is added. The highlight peaks where the normal lies midway between the light and the
// viewer.
QColor Shade(const QColor& base, Vec3 n, double shine) {
  static const Vec3 light = Normalized({-0.5, 0.65, 0.6});
  static const Vec3 half = Normalized(light + Vec3{0, 0, 1});
  const double diffuse = std::max(0.0, Dot(n, light));
  const double spec = shine * std::pow(std::max(0.0, Dot(n, half)), 20);
  const double f = 0.42 + 0.7 * diffuse;
  auto channel = [&](int v) { return std::clamp(int(v * f + 255 * spec + 0.5), 0, 255); };
  return QColor(channel(base.red()), channel(base.green()), channel(base.blue()), base.alpha());
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  auto lerp = [t](int x, int y) { return std::clamp(int(x + (y - x) * t + 0.5), 0, 255); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                lerp(a.alpha(), b.alpha()));
}

QColor Scaled(const QColor& c, double f) {
  auto ch = [f](int v) { return std::clamp(int(v * f + 0.5), 0, 255); };
  return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

QLinearGradient Across(const QRectF& box, std::initializer_list<ShadeStop> stops, double lift) {
  QLinearGradient g(box.topLeft(), box.topRight());
  for (const ShadeStop& stop : stops) g.setColorAt(stop.at, Scaled(stop.colour, lift));
  return g;
}

Placement FitAll(const std::function<void(View&, DrawList&, int)>& build, int count,
                 const QRectF& target) {
  QRectF bounds;
  // The queued steps are dropped unpainted, so only points that went through the view count. Parts
  // drawn in 2D have to report themselves with View::Cover().
  for (int k = 0; k < count; ++k) {
    View view;
    view.bounds = &bounds;
    DrawList discard;
    build(view, discard, k);
  }
  // The tighter direction decides. An extent of 2 x 4 centred on (1, 0) in a 100 x 100 target at
  // (0, 0) gives scale 25, and origin (25, 50) puts its centre at (50, 50).
  const double scale = std::min(target.width() / bounds.width(), target.height() / bounds.height());
  const QPointF origin = target.center() - bounds.center() * scale;
  return {origin, scale};
}

void AddTube(DrawList& out, const View& view, const std::vector<Vec3>& points, double width,
             const QColor& colour, const QColor& streak, bool split) {
  if (points.size() < 2) return;
  const double px = width * view.scale;
  auto base = [px](QPainter& p, const QPainterPath& path, const QColor& c) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  };
  // The streak is left out on thin tubes, where it would only blur them.
  auto shine = [px](QPainter& p, const QPainterPath& path, const QColor& c) {
    if (px < 1.6) return;
    p.setPen(QPen(c, px * 0.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(-px * 0.18, -px * 0.12));
  };
  std::vector<QPointF> screen;
  std::vector<double> depth;
  for (const Vec3& m : points) {
    const Vec3 e = view.Eye(m);
    screen.push_back(view.Screen(e));
    depth.push_back(e.z);
  }
  auto path_of = [&screen](size_t from, size_t to) {
    QPainterPath path(screen[from]);
    for (size_t i = from + 1; i <= to; ++i) path.lineTo(screen[i]);
    return path;
  };
  // An unsplit tube is one step at its mean depth, so it lies wholly before or behind any other
  // step.
  if (!split) {
    double sum = 0;
    for (double d : depth) sum += d;
    const QPainterPath path = path_of(0, screen.size() - 1);
    out.Add(sum / depth.size(), [=](QPainter& p) {
      base(p, path, colour);
      shine(p, path, streak);
    });
    return;
  }
  // Each segment's streak reaches halfway into its neighbours, so whichever
  // of them is painted later, its round end never cuts a gap in the streak.
  const size_t last = screen.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const QPainterPath body = path_of(i, i + 1);
    QPainterPath gleam(i == 0 ? screen[0] : (screen[i - 1] + screen[i]) / 2);
    gleam.lineTo(screen[i]);
    gleam.lineTo(screen[i + 1]);
    if (i + 1 < last) gleam.lineTo((screen[i + 1] + screen[i + 2]) / 2);
    // Everything is captured by value, because the step runs in DrawList::Paint() after these
    // locals are gone.
    out.Add((depth[i] + depth[i + 1]) / 2, [=](QPainter& p) {
      base(p, body, colour);
      shine(p, gleam, streak);
    });
  }
}

QRectF CelArea(QSize size, double margin) {
  return QRectF(0, 0, size.width(), size.height()).adjusted(margin, margin, -margin, -margin);
}

void PaintFitted(QPainter& p, const QRectF& area, int k, int count,
                 const std::function<void(View&, DrawList&, int)>& build) {
  const Placement at = FitAll(build, count, area);
  View view;
  view.origin = at.origin;
  view.scale = at.scale;
  DrawList list;
  build(view, list, k);
  p.setRenderHint(QPainter::Antialiasing);
  list.Paint(p);
}

QPolygonF FrustumOutline(const View& v, double r0, double y0, double r1, double y1) {
  std::vector<QPointF> pts;
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * kPi * i / 48;
    pts.push_back(v.Project({r0 * std::sin(a), y0, r0 * std::cos(a)}));
    pts.push_back(v.Project({r1 * std::sin(a), y1, r1 * std::cos(a)}));
  }
  // Andrew's monotone chain.
  std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  auto cross = [](QPointF o, QPointF a, QPointF b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
  };
  std::vector<QPointF> hull(2 * pts.size());
  size_t n = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (n >= 2 && cross(hull[n - 2], hull[n - 1], pts[i]) <= 0) --n;
    hull[n++] = pts[i];
  }
  // The way back builds the other chain, starting from the last but one point. The limit `lower`
  // keeps it from popping points of the first chain.
  for (size_t i = pts.size() - 1, lower = n + 1; i-- > 0;) {
    while (n >= lower && cross(hull[n - 2], hull[n - 1], pts[i]) <= 0) --n;
    hull[n++] = pts[i];
  }
  // The walk ends on the point it began with, so the repeat is cut off.
  hull.resize(n - 1);
  return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

QPolygonF Ring(const View& v, double r, double y) {
  QPolygonF ring;
  // Starts at the +z side and does not repeat the first point at the end.
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * kPi * i / 48;
    ring << v.Project({r * std::sin(a), y, r * std::cos(a)});
  }
  return ring;
}

}  // namespace vx::art
