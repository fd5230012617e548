// A very small 3D toolkit for the picture generator: vectors, rotations, an
// orthographic camera, one fixed light and a list of paint steps that are
// painted from far to near. It is enough for turning leaves, pots and cages.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vx::art {

inline constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Returns a unit vector along a; a zero vector stays zero.
Vec3 Normalized(Vec3 a);

// A rotation; rows of the matrix.
struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

Vec3 operator*(const Mat3& r, Vec3 v);
Mat3 operator*(const Mat3& a, const Mat3& b);
Mat3 RotX(double a);  // tips +y towards +z for positive a
Mat3 RotY(double a);  // turns +z towards +x for positive a
Mat3 RotZ(double a);  // turns +x towards +y for positive a
// The rotation that maps the unit axes onto the given (orthonormal) columns.
Mat3 FromColumns(Vec3 x, Vec3 y, Vec3 z);

// Orthographic camera. Model space has y up and z towards the viewer; the
// screen has y down. When `bounds` is set every projected point is added to
// it, which is how a motif learns its extent before it is drawn for real.
struct View {
  Mat3 rot;
  QPointF origin;
  double scale = 1;
  QRectF* bounds = nullptr;

  Vec3 Eye(Vec3 model) const { return rot * model; }
  QPointF Screen(Vec3 eye) const;
  QPointF Project(Vec3 model) const { return Screen(Eye(model)); }
  // Adds a screen rectangle to `bounds`, for parts drawn in 2D.
  void Cover(const QRectF& screen) const;
};

// Paint steps with a depth (eye z); Paint() runs them far to near, keeping
// the order of equal depths so the result never depends on the sort.
class DrawList {
 public:
  void Add(double depth, std::function<void(QPainter&)> paint);
  void Paint(QPainter& p);

 private:
  std::vector<std::pair<double, std::function<void(QPainter&)>>> items_;
};

// Lights a surface colour for a unit normal in eye space. The one light sits
// above, left and in front of the viewer; `shine` scales a white highlight.
QColor Shade(const QColor& base, Vec3 eye_normal, double shine = 0.2);
// Linear mix from a (t = 0) to b (t = 1), alpha included.
QColor Mix(const QColor& a, const QColor& b, double t);
// Multiplies the colour channels by f, clamped; alpha is kept.
QColor Scaled(const QColor& c, double f);

// A colour of a shading and where it stands across the body, 0 to 1.
struct ShadeStop {
  double at;
  QColor colour;
};
// The shading of a round body lit from the left: the stops run from the
// box's left edge to its right, their colours scaled by lift.
QLinearGradient Across(const QRectF& box, std::initializer_list<ShadeStop> stops,
                       double lift = 1.0);

// Where a motif goes in its cel: origin and pixels per model unit.
struct Placement {
  QPointF origin;
  double scale = 1;
};

// Runs `build` for every cel k in [0, count) at unit scale, collects the
// projected extent and returns the placement that centres the union of all
// cels inside `target`. Using the union keeps the motif from jumping.
Placement FitAll(const std::function<void(View&, DrawList&, int)>& build, int count,
                 const QRectF& target);

// The part of a cel a motif may use: the cel less a clear margin.
QRectF CelArea(QSize size, double margin = 3.5);

// Fits a motif over all `count` cels into `area`, then paints cel k.
void PaintFitted(QPainter& p, const QRectF& area, int k, int count,
                 const std::function<void(View&, DrawList&, int)>& build);

// The outline of an upright frustum (radius r0 at height y0, r1 at y1) as
// the camera sees it: the convex hull of its two rims.
QPolygonF FrustumOutline(const View& v, double r0, double y0, double r1, double y1);

// A horizontal circle of radius r at height y, projected.
QPolygonF Ring(const View& v, double r, double y);

// Draws a 3D polyline as a round tube of `width` model units, split into
// segments that are depth-sorted one by one so it can pass behind and in
// front of other things. A lighter streak along the upper left gives the
// tube its roundness.
void AddTube(DrawList& out, const View& view, const std::vector<Vec3>& points, double width,
             const QColor& colour, const QColor& streak, bool split = true);

}  // namespace vx::art
