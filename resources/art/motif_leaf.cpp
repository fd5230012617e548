// The leaf on its own, the leaf in a cage and the globe of leaves.
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "leaf.h"
#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

// --- The leaf on its stem -------------------------------------------------

void BuildTurningLeaf(View& v, DrawList& out, double turn, double stem) {
  // The rotation has to be set before parts are added, since they are placed through v. Tilting
  // after the turn keeps the lean towards the viewer constant.
  v.rot = RotX(0.16) * RotY(turn);
  AddLeaf(out, v, LeafStyle{}, Mat3{}, {0, 0, 0}, 1.0);
  // The stem starts 0.03 above the leaf's base so that the two overlap.
  AddTube(out, v, {{0, 0.03, 0}, {0, -stem * 0.5, 0}, {0, -stem, 0}}, 0.05, QColor(58, 118, 40),
          QColor(150, 200, 100), false);
}

// --- The leaf in a cage ---------------------------------------------------

constexpr int kBars = 10;
// Model units: the bars rise straight to 1.35, then curve in over the dome to an apex at 1.85.
constexpr double kCageRadius = 1.0, kCageHeight = 1.35, kDome = 0.5;
const QColor kBrass(150, 108, 36), kBrassLight(250, 222, 140);

// Returns steps + 1 points; the last repeats the first so that a tube along them closes. Angle 0
// faces +z, the front at cel 0.
std::vector<Vec3> Circle(double radius, double y, int steps) {
  std::vector<Vec3> pts;
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * kPi * i / steps;
    pts.push_back({radius * std::sin(a), y, radius * std::cos(a)});
  }
  return pts;
}

void AddCageBase(DrawList& out, const View& v) {
  const double r = 1.14;
  const QPolygonF drum = FrustumOutline(v, r, -0.16, r, 0.0);
  const QPolygonF top = Ring(v, r, 0.0);
  const QRectF box = drum.boundingRect(), face = top.boundingRect();
  // Parts paint in order of depth, and -100 lies far behind the cage, so the base comes first. The
  // shapes are worked out beforehand and copied into the lambda, which runs later.
  out.Add(-100, [=](QPainter& p) {
    p.setPen(QPen(QColor(30, 15, 6), 0.8));
    p.setBrush(Across(
        box, {{0, QColor(60, 30, 14)}, {0.3, QColor(150, 88, 40)}, {1, QColor(40, 20, 10)}}));
    p.drawPolygon(drum);
    QRadialGradient f(face.center() - QPointF(face.width() * 0.2, face.height() * 0.3),
                      face.width() * 0.7);
    f.setColorAt(0, QColor(170, 110, 55));
    f.setColorAt(1, QColor(92, 50, 22));
    p.setBrush(f);
    p.drawPolygon(top);
  });
}

void AddPadlock(DrawList& out, const View& v) {
  // The lock hangs on the front of the cage at cel 0, on the middle ring.
  const double y = kCageHeight * 0.42, z = kCageRadius + 0.08;
  // The z part is cos(0.3) * cos(turn): about 0.96 at cel 0, negative once the lock has gone round
  // to the back.
  const Vec3 normal = Normalized(v.Eye({0, 0, 1}));
  QPolygonF body;
  for (const Vec3& c : {Vec3{-0.22, y + 0.16, z}, Vec3{0.22, y + 0.16, z}, Vec3{0.22, y - 0.2, z},
                        Vec3{-0.22, y - 0.2, z}}) {
    body << v.Project(c);
  }
  std::vector<Vec3> shackle;
  for (int i = 0; i <= 10; ++i) {
    const double a = kPi * i / 10;
    // A half circle whose ends rest on the body's top edge at y + 0.16.
    shackle.push_back({-0.14 * std::cos(a), y + 0.16 + 0.16 * std::sin(a), z});
  }
  const QPointF hole = v.Project({0, y - 0.02, z + 0.005});
  const double depth = v.Eye({0, y, z}).z;
  AddTube(out, v, shackle, 0.06, QColor(120, 120, 128), QColor(235, 235, 245), false);
  const bool front = normal.z > 0;
  // The plate is seen from both sides, so its normal is flipped at the back to face the viewer
  // before shading.
  const QColor gold = Shade(QColor(225, 170, 40), front ? normal : normal * -1, 0.5);
  const double scale = v.scale;
  // Sorting by the depth of the lock's own spot lets it pass in front of the leaf on the near side
  // and behind it on the far side.
  out.Add(depth + 0.01, [=](QPainter& p) {
    p.setPen(QPen(Scaled(gold, 0.45), 0.7));
    p.setBrush(gold);
    p.drawPolygon(body);
    // The keyhole is left out when the plate is seen too much from the side, beyond about 68
    // degrees of turn. Until then its width shrinks with normal.z to follow the foreshortening.
    if (front && normal.z > 0.35) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 24, 6));
      const double r = 0.05 * scale;
      p.drawEllipse(hole, r * normal.z, r);
      p.drawRect(QRectF(hole.x() - r * 0.4 * normal.z, hole.y(), r * 0.8 * normal.z, r * 2));
    }
  });
}

void BuildPrisonedLeaf(View& v, DrawList& out, double turn) {
  v.rot = RotX(0.3) * RotY(turn);
  AddCageBase(out, v);
  for (int i = 0; i < kBars; ++i) {
    const double a = 2 * kPi * i / kBars + 0.15;
    std::vector<Vec3> bar;
    for (int j = 0; j <= 4; ++j) {
      bar.push_back({kCageRadius * std::sin(a), kCageHeight * j / 4, kCageRadius * std::cos(a)});
    }
    // Starts at 1 because j = 0 would repeat the last point of the straight part. At j = 6 the
    // radius reaches 0, so the bars meet at the apex.
    for (int j = 1; j <= 6; ++j) {
      const double u = kPi / 2 * j / 6;
      const double r = kCageRadius * std::cos(u);
      bar.push_back({r * std::sin(a), kCageHeight + kDome * std::sin(u), r * std::cos(a)});
    }
    AddTube(out, v, bar, 0.075, kBrass, kBrassLight);
  }
  // Rings at the foot, at the lock and where the dome begins. The middle height must match y in
  // AddPadlock, or the lock would hang off its ring.
  for (double y : {0.04, kCageHeight * 0.42, kCageHeight}) {
    AddTube(out, v, Circle(kCageRadius, y, 40), 0.085, kBrass, kBrassLight);
  }
  std::vector<Vec3> hook;
  for (int i = 0; i <= 16; ++i) {
    const double a = 2 * kPi * i / 16;
    // The loop's centre is at 1.99 and its lowest point at 1.86, just above the apex.
    hook.push_back({0.13 * std::sin(a), kCageHeight + kDome + 0.14 - 0.13 * std::cos(a), 0});
  }
  AddTube(out, v, hook, 0.07, kBrass, kBrassLight);
  AddPadlock(out, v);

  LeafStyle style;
  style.front_base = QColor(20, 100, 34);
  style.front_tip = QColor(90, 180, 60);
  AddLeaf(out, v, style, Mat3{}, {0, 0.36, 0}, 0.95);
  AddTube(out, v, {{0, 0.0, 0}, {0, 0.38, 0}}, 0.05, QColor(58, 118, 40), QColor(150, 200, 100),
          false);
}

// --- The globe of leaves ----------------------------------------------------

uint32_t Hash(uint32_t x) {
  // The shifts fold high bits into the low ones, which is what Unit reads. Unsigned overflow
  // wraps, so a seed gives the same value in each cel and a leaf keeps its twist and colour while
  // the globe turns.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

double Unit(uint32_t seed) { return (Hash(seed) & 0xFFFF) / 65535.0; }

void BuildLeafSphere(View& v, DrawList& out, double turn) {
  v.rot = RotZ(-0.3) * RotX(0.35) * RotY(turn);
  constexpr int kLeaves = 16;
  const double golden = kPi * (3 - std::sqrt(5.0));
  for (int i = 0; i < kLeaves; ++i) {
    // Heights are evenly spaced from 0.96875 down to -0.96875, so no leaf lands exactly on a pole,
    // while the golden angle spreads the leaves around the axis.
    const double y = 1 - 2 * (i + 0.5) / kLeaves;
    const double r = std::sqrt(1 - y * y);
    const Vec3 n{r * std::cos(golden * i), y, r * std::sin(golden * i)};
    // Away from the poles, up is the y axis with its part along n removed. That remainder shrinks
    // near the poles, so the x axis stands in there, which with 16 leaves means i = 0 and i = 15.
    Vec3 up = std::abs(y) > 0.95 ? Vec3{1, 0, 0} : Normalized(Vec3{0, 1, 0} - n * y);
    const Vec3 side = Cross(up, n);
    // Up to 0.35 radians, about 20 degrees, either way, so the leaves don't line up.
    const double twist = (Unit(i * 7 + 1) - 0.5) * 0.7;
    up = up * std::cos(twist) + side * std::sin(twist);
    // Taken again after the twist, because side belongs to the old up.
    const Vec3 across = Cross(up, n);
    LeafStyle s;
    s.droop = 0.5;
    s.cup = 0.15;
    s.teeth = 6;
    s.width = 0.17;
    // Even leaves get 0 to 0.4 and odd ones 0.6 to 1, which keeps the two groups apart and the mix
    // within range.
    const double hue = (i % 2) * 0.6 + Unit(i * 13 + 5) * 0.4;
    s.front_base = Mix(QColor(18, 84, 26), QColor(56, 104, 18), hue);
    s.front_tip = Mix(QColor(70, 170, 50), QColor(150, 190, 50), hue);
    s.vein = Mix(s.front_tip, QColor(200, 230, 140), 0.4);
    s.outline = 0.35;
    // Leaves towards the rim of the globe are darker, which rounds it.
    const double rim = 0.6 + 0.5 * std::max(0.0, v.Eye(n).z);
    // The factor is 1.1 for a leaf facing the viewer and 0.6 at the rim and on the far half.
    s.front_base = Scaled(s.front_base, rim);
    s.front_tip = Scaled(s.front_tip, rim);
    s.back_base = Scaled(s.back_base, rim * 0.8);
    s.back_tip = Scaled(s.back_tip, rim * 0.8);
    // The leaflets meet below the leaf's middle; shifting the base down the
    // sphere centres each leaf on its own spot.
    const double size = 0.7;
    AddLeaf(out, v, s, FromColumns(across, up, n), n * 0.66 - up * (0.3 * size), size);
  }
  const QPointF centre = v.Project({0, 0, 0});
  const double radius = 0.7 * v.scale;
  // At depth 0 the dark ball fills the gaps between the near leaves and covers those behind it.
  out.Add(0, [=](QPainter& p) {
    QRadialGradient g(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.3);
    g.setColorAt(0, QColor(44, 96, 30));
    g.setColorAt(1, QColor(8, 30, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
  });
}

double Turn(int k, int count) { return 2 * kPi * k / count; }

}  // namespace

void PaintRotatingLeaf(QPainter& p, QSize size, int k, int count) {
  // The angle comes from i, not k, because the fitting also builds the other cels to find one size
  // for the whole loop.
  PaintFitted(p, CelArea(size), k, count, [count](View& v, DrawList& out, int i) {
    BuildTurningLeaf(v, out, Turn(i, count), 0.4);
  });
}

void PaintPrisonedLeaf(QPainter& p, QSize size, int k, int count) {
  PaintFitted(p, CelArea(size), k, count, [count](View& v, DrawList& out, int i) {
    BuildPrisonedLeaf(v, out, Turn(i, count));
  });
}

void PaintLeafSphere(QPainter& p, QSize size, int k, int count) {
  PaintFitted(p, CelArea(size), k, count,
              [count](View& v, DrawList& out, int i) { BuildLeafSphere(v, out, Turn(i, count)); });
}

void PaintLeafOnBlack(QPainter& p, const QRectF& area, double turn) {
  // Fitting over a whole turn as well as the wanted angle keeps the leaf the
  // same size in every preview cel.
  constexpr int kSteps = 36;
  // Steps 0 to 35 are 10 degrees apart and serve the fit; step 36, the one painted, uses the
  // wanted angle.
  PaintFitted(p, area, kSteps, kSteps + 1, [turn](View& v, DrawList& out, int i) {
    BuildTurningLeaf(v, out, i < kSteps ? Turn(i, kSteps) : turn, 0.45);
  });
}

}  // namespace vx::art
