// A young plant in a clay pot, turning on the spot.
#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>

#include "leaf.h"
#include "motifs.h"
#include "scene.h"

namespace vx::art {
namespace {

// The pot: a frustum standing on y = 0 with a thicker lip at the top.
constexpr double kPotBottom = 0.3, kPotTop = 0.4, kPotHeight = 0.48;
constexpr double kLipRadius = 0.44, kLipBottom = 0.41, kLipTop = 0.53, kSoilRadius = 0.37;
constexpr int kDecorations = 7;

double PotRadius(double y) { return kPotBottom + (kPotTop - kPotBottom) * y / kPotHeight; }

// Clay shading across a round body: lit on the left, dark on the right.
QLinearGradient Clay(const QRectF& box, double lift) {
  return Across(box,
                {{0.0, QColor(112, 46, 24)},
                 {0.3, QColor(222, 124, 70)},
                 {0.55, QColor(186, 88, 46)},
                 {1.0, QColor(80, 30, 14)}},
                lift);
}

void AddPot(DrawList& out, const View& v) {
  const QPolygonF body = FrustumOutline(v, kPotBottom, 0, kPotTop, kPotHeight);
  const QPolygonF lip = FrustumOutline(v, kLipRadius, kLipBottom, kLipRadius, kLipTop);
  const QPolygonF rim = Ring(v, kLipRadius, kLipTop);
  const QPolygonF soil = Ring(v, kSoilRadius, kLipTop - 0.02);
  // Painted diamonds around the belly show the pot turning.
  std::vector<std::pair<QPolygonF, QColor>> marks;
  for (int i = 0; i < kDecorations; ++i) {
    const double a = 2 * kPi * i / kDecorations;
    const double y = 0.21;
    const Vec3 n = Normalized(v.Eye({std::sin(a), 0.2, std::cos(a)}));
    if (n.z < 0.15) continue;
    QPolygonF d;
    for (auto [da, dy] : {std::pair{0.0, 0.09}, {0.2, 0.0}, {0.0, -0.09}, {-0.2, 0.0}}) {
      const double r = PotRadius(y + dy) + 0.004;
      d << v.Project({r * std::sin(a + da), y + dy, r * std::cos(a + da)});
    }
    marks.emplace_back(d, Shade(QColor(240, 212, 130), n, 0.3));
  }
  out.Add(-100, [=](QPainter& p) {
    p.setPen(QPen(QColor(60, 22, 10), 0.8));
    p.setBrush(Clay(body.boundingRect(), 1.0));
    p.drawPolygon(body);
    for (const auto& [poly, colour] : marks) {
      p.setPen(QPen(Scaled(colour, 0.6), 0.5));
      p.setBrush(colour);
      p.drawPolygon(poly);
    }
    p.setPen(QPen(QColor(60, 22, 10), 0.8));
    p.setBrush(Clay(lip.boundingRect(), 1.12));
    p.drawPolygon(lip);
    p.setBrush(QColor(206, 118, 70));
    p.drawPolygon(rim);
    const QRectF s = soil.boundingRect();
    QRadialGradient earth(s.center() + QPointF(0, s.height() * 0.2), s.width() * 0.6);
    earth.setColorAt(0, QColor(86, 56, 34));
    earth.setColorAt(1, QColor(40, 24, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(earth);
    p.drawPolygon(soil);
  });
}

// One leaf on a short stalk leaving the stem at `node`, pointing outwards
// at azimuth `a` and rising by `lift`.
void AddBranchLeaf(DrawList& out, const View& v, Vec3 node, double a, double lift, double size,
                   int fingers) {
  const Vec3 radial{std::sin(a), 0, std::cos(a)};
  const Vec3 tip = node + radial * (size * 0.28) + Vec3{0, size * 0.12, 0};
  AddTube(out, v, {node, node + radial * (size * 0.16) + Vec3{0, size * 0.09, 0}, tip}, 0.035,
          QColor(70, 130, 44), QColor(160, 210, 110), false);
  const Vec3 up = Normalized(radial * std::cos(lift) + Vec3{0, std::sin(lift), 0});
  const Vec3 across{-std::cos(a), 0, std::sin(a)};
  LeafStyle s;
  s.fingers = fingers;
  s.width = 0.19;
  s.teeth = 6;
  s.droop = 0.3;
  AddLeaf(out, v, s, FromColumns(across, up, Cross(across, up)), tip, size);
}

void BuildPlant(View& v, DrawList& out, double turn) {
  v.rot = RotX(0.7) * RotY(turn);
  AddPot(out, v);
  const double soil = kLipTop - 0.02;
  std::vector<Vec3> stem;
  for (int i = 0; i <= 8; ++i) {
    const double y = soil + 0.95 * i / 8;
    stem.push_back({0.03 * std::sin(y * 5), y, 0.02 * std::cos(y * 4)});
  }
  AddTube(out, v, stem, 0.06, QColor(78, 136, 46), QColor(170, 215, 115));
  // Pairs of leaves, each pair a quarter turn from the one below, getting
  // smaller towards the top, the way young plants grow.
  struct Pair {
    double y, size, lift;
    int fingers;
  };
  static constexpr Pair kPairs[] = {
      {0.74, 0.6, 0.1, 7}, {1.06, 0.5, 0.35, 7}, {1.32, 0.36, 0.65, 5}};
  for (size_t i = 0; i < std::size(kPairs); ++i) {
    const Pair& pr = kPairs[i];
    const Vec3 node{0.03 * std::sin(pr.y * 5), pr.y, 0.02 * std::cos(pr.y * 4)};
    for (double side : {0.0, kPi}) {
      AddBranchLeaf(out, v, node, 0.4 + i * kPi / 2 + side, pr.lift, pr.size, pr.fingers);
    }
  }
  LeafStyle top;
  top.fingers = 5;
  top.droop = 0.2;
  AddLeaf(out, v, top, RotX(-0.25), stem.back(), 0.3);
}

}  // namespace

void PaintRotatingPlant(QPainter& p, QSize size, int k, int count) {
  PaintFitted(p, CelArea(size), k, count,
              [count](View& v, DrawList& out, int i) { BuildPlant(v, out, 2 * kPi * i / count); });
}

}  // namespace vx::art
