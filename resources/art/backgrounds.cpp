// The three backgrounds. They stay dark and quiet so that the moving images
// stand out against them. The two tiles are seamless: every element is also
// drawn shifted by a tile's width and height, so whatever leaves one edge
// comes back in at the opposite one.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

#include "leaf.h"
#include "pictures.h"
#include "scene.h"

namespace vx::art {
namespace {

// Runs `draw` at the nine placements that make a tile of `size` wrap.
template <typename Draw>
void Wrapped(QPainter& p, QSize size, Draw draw) {
  // The pass at (0, 0) draws the element in place and the others draw copies one tile away, so
  // `draw` has to paint the same thing on each call. Saving and restoring the painter keeps one
  // shift from adding to the next.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      p.save();
      p.translate(dx * size.width(), dy * size.height());
      draw();
      p.restore();
    }
  }
}

// A background of `size` filled with its ground colour, and what `paint`
// draws over it, antialiased.
template <typename Paint>
QImage Painted(QSize size, const QColor& ground, Paint paint) {
  QImage out(size, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so the fill has to come before any painting.
  out.fill(ground);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return out;
}

// --- Pot Leaves --------------------------------------------------------------

struct LeafSpot {
  // `x` and `y` place the point where the leaflets meet, in tile pixels; `size` is the pixel
  // length given to one unit of the outline.
  double x, y, size, angle;  // angle in degrees, 0 = pointing up
  // Index into kLeafTones, so it has to stay within 0 to 2.
  int tone;
};

// The leaf at (128, 70) points mostly right and its tip reaches about x = 148, so on the 141-pixel
// tile its copy comes back in at about x = 7.
constexpr std::array<LeafSpot, 7> kLeafSpots{{
    {30, 40, 34, -20, 0},
    {100, 22, 26, 35, 1},
    {92, 88, 38, 160, 2},
    {22, 104, 22, 110, 1},
    {58, 76, 18, -70, 2},
    {128, 70, 20, 75, 0},
    {64, 8, 16, 200, 2},
}};

constexpr std::array<QColor, 3> kLeafTones{QColor(26, 62, 32), QColor(20, 50, 27),
                                           QColor(32, 70, 36)};

void DrawTileLeaf(QPainter& p, const LeafSpot& s) {
  LeafStyle style;
  style.width = 0.16;
  style.teeth = 7;
  p.save();
  p.translate(s.x, s.y);
  p.rotate(s.angle);
  // From here one unit is a leaf length, so the pen widths below are fractions of it too: 0.09 on
  // a leaf of size 34 is about 3 pixels.
  p.scale(s.size, s.size);
  const QColor tone = kLeafTones[s.tone];
  p.setPen(QPen(Scaled(tone, 0.8), 0.09, Qt::SolidLine, Qt::RoundCap));
  // The stem runs from the joint away from the middle leaflet. It is drawn first so that the blade
  // covers its upper end.
  p.drawLine(QPointF(0, 0), QPointF(0.05, 0.45));
  QLinearGradient g(0, 0.2, 0, -1);
  g.setColorAt(0, Scaled(tone, 0.75));
  g.setColorAt(1, Scaled(tone, 1.25));
  p.setPen(QPen(Scaled(tone, 0.55), 0.035));
  p.setBrush(g);
  p.drawPath(LeafOutline(style));
  p.restore();
}

// --- Alien Head ----------------------------------------------------------------

QPainterPath HeadOutline() {
  // The curve runs clockwise from the crown and is mirrored about x = 108, the middle of the
  // 216-pixel picture: 204 and 12 both lie 96 away. Moving one point means moving its partner as
  // well.
  QPainterPath head(QPointF(108, 14));
  head.cubicTo(168, 14, 206, 62, 204, 124);
  head.cubicTo(202, 186, 150, 252, 120, 286);
  head.quadTo(108, 298, 96, 286);
  head.cubicTo(66, 252, 14, 186, 12, 124);
  head.cubicTo(10, 62, 48, 14, 108, 14);
  head.closeSubpath();
  return head;
}

// Builds the eye around the origin and lets the painter move and turn it; a positive `tilt` in
// degrees turns it clockwise. The shape is turned, not mirrored, so the main highlight sits left
// of the centre in both eyes.
void DrawEye(QPainter& p, QPointF centre, double tilt) {
  p.save();
  p.translate(centre);
  p.rotate(tilt);
  QPainterPath eye(QPointF(-36, 0));
  eye.cubicTo(-24, -26, 22, -24, 36, 0);
  eye.cubicTo(22, 18, -20, 20, -36, 0);
  QRadialGradient depth(QPointF(-6, -6), 40);
  depth.setColorAt(0, QColor(22, 26, 40));
  depth.setColorAt(1, QColor(2, 2, 6));
  p.setPen(QPen(QColor(24, 36, 28), 2));
  p.setBrush(depth);
  p.drawPath(eye);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 170, 190, 120));
  p.drawEllipse(QPointF(-12, -7), 6, 3.5);
  p.setBrush(QColor(150, 170, 190, 50));
  p.drawEllipse(QPointF(14, 6), 8, 2.5);
  p.restore();
}

// --- Skulls --------------------------------------------------------------------

QPainterPath SkullOutline() {
  QPainterPath cranium;
  cranium.addEllipse(QPointF(0, -5), 18, 16.5);
  QPainterPath jaw;
  jaw.addRoundedRect(QRectF(-11, 2, 22, 17), 5, 5);
  // Uniting the two shapes leaves one contour, so the pen draws no line where the jaw overlaps the
  // cranium.
  return cranium.united(jaw);
}

// `tone` changes the bone colours alone; the outline and the hollows look the same on every skull.
void DrawSkull(QPainter& p, QPointF at, double angle, double tone) {
  p.save();
  p.translate(at);
  p.rotate(angle);
  QRadialGradient bone(QPointF(-6, -10), 30);
  bone.setColorAt(0, Scaled(QColor(104, 96, 86), tone));
  bone.setColorAt(1, Scaled(QColor(50, 44, 46), tone));
  p.setPen(QPen(QColor(30, 24, 32), 1.2));
  p.setBrush(bone);
  p.drawPath(SkullOutline());
  const QColor hollow(18, 12, 22);
  p.setPen(Qt::NoPen);
  p.setBrush(hollow);
  p.drawEllipse(QPointF(-7, -1), 5.5, 5);
  p.drawEllipse(QPointF(7, -1), 5.5, 5);
  QPainterPath nose(QPointF(0, 4));
  nose.lineTo(2.2, 9);
  nose.lineTo(-2.2, 9);
  nose.closeSubpath();
  p.drawPath(nose);
  p.setPen(QPen(hollow, 1.0));
  p.drawLine(QPointF(-8, 14), QPointF(8, 14));
  for (int i = -3; i <= 3; ++i) p.drawLine(QPointF(i * 2.4, 11.5), QPointF(i * 2.4, 17.5));
  p.restore();
}

}  // namespace

QImage MakeLeafTile() {
  const QSize size(141, 124);
  return Painted(size, QColor(10, 24, 14), [&](QPainter& p) {
    // Each leaf is drawn at all its placements before the next leaf starts, so overlapping leaves
    // stack in the same order on both sides of a seam.
    for (const LeafSpot& s : kLeafSpots) Wrapped(p, size, [&] { DrawTileLeaf(p, s); });
  });
}

QImage MakeAlienHead() {
  return Painted(QSize(216, 319), Qt::black, [&](QPainter& p) {
    QLinearGradient neck(88, 0, 128, 0);
    neck.setColorAt(0, QColor(14, 22, 16));
    neck.setColorAt(0.4, QColor(34, 50, 38));
    neck.setColorAt(1, QColor(10, 16, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(neck);
    // The neck starts at y = 262 and the chin ends at 292, so the head painted afterwards hides
    // its upper edge.
    p.drawRect(QRectF(90, 262, 36, 57));
    const QPainterPath head = HeadOutline();
    QRadialGradient skin(QPointF(86, 96), 190);
    skin.setColorAt(0, QColor(96, 124, 100));
    skin.setColorAt(0.45, QColor(58, 82, 62));
    skin.setColorAt(1, QColor(16, 26, 20));
    p.setPen(QPen(QColor(110, 140, 115, 160), 1.5));
    p.setBrush(skin);
    p.drawPath(head);
    p.setPen(Qt::NoPen);
    QRadialGradient brow(QPointF(108, 70), 70);
    brow.setColorAt(0, QColor(160, 190, 160, 50));
    brow.setColorAt(1, QColor(160, 190, 160, 0));
    p.setBrush(brow);
    p.drawPath(head);
    DrawEye(p, QPointF(66, 168), 28);
    DrawEye(p, QPointF(150, 168), -28);
    p.setBrush(QColor(20, 30, 22));
    p.drawEllipse(QPointF(101, 226), 2.2, 1.4);
    p.drawEllipse(QPointF(115, 226), 2.2, 1.4);
    p.setPen(QPen(QColor(24, 36, 28), 2, Qt::SolidLine, Qt::RoundCap));
    // Without this the open mouth curve would be filled with the nostrils' brush.
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth(QPointF(94, 252));
    mouth.quadTo(108, 256, 122, 252);
    p.drawPath(mouth);
  });
}

QImage MakeSkullTile() {
  const QSize size(225, 225);
  return Painted(size, QColor(16, 12, 20), [&](QPainter& p) {
    // A lattice of three rows, each shifted by a third of a column, so that
    // the rows stagger and the pattern still repeats after 225 pixels.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        // The last skull of the last row has its centre at x = 37.5 + 150 + 50 = 237.5, past the
        // edge; its wrapped copy fills the place at 12.5.
        const QPointF at(37.5 + 75 * col + 25 * row, 37.5 + 75 * row);
        // Gives -9, 0 and 9 degrees for columns 0, 1 and 2.
        const double angle = ((row * 3 + col) % 3 - 1) * 9.0;
        const double tone = 0.85 + 0.1 * ((row + 2 * col) % 3);
        Wrapped(p, size, [&] { DrawSkull(p, at, angle, tone); });
      }
    }
  });
}

}  // namespace vx::art
