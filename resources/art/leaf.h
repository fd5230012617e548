// The palmate leaf that most of the pictures are built from: as a lit 3D
// object for turning motifs, and as a flat outline for emblems and tiles.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <vector>

#include "scene.h"

namespace vx::art {

struct LeafStyle {
  int fingers = 7;           // odd: one middle leaflet and pairs either side
  double width = 0.15;       // half-width of a leaflet relative to its length
  int teeth = 9;             // serrations per side on the middle leaflet
  double tooth = 0.35;       // depth of a serration relative to the local width
  double droop = 0.18;       // how far the leaflet tips bend back
  double fold = 0.45;        // how far leaflet edges rise above the midrib
  double cup = 0.08;         // how far the leaflets lean back as a whole
  double spread = 1.0;       // multiplies the angles between the leaflets
  std::vector<double> sway;  // extra angle per leaflet (radians), outer left first
  QColor front_base{24, 92, 30}, front_tip{70, 160, 52};
  QColor back_base{96, 140, 70}, back_tip{150, 196, 110};
  QColor vein{150, 205, 110};
  double outline = 0.45;  // outline colour as a fraction of the fill
  double shine = 0.25;
};

// Returns a leaf style with every colour taken from `base` (front face tip
// colour); used for the flame and glass-tinted leaves.
LeafStyle TintedLeaf(const QColor& base, const QColor& tip, const QColor& back);

// Adds a leaf to `out`. Its own frame has x across, y along the middle
// leaflet and z out of the upper face; `place` turns that frame into the
// model, `at` is where the leaflets meet and `size` the middle leaflet's
// length, all in model units.
void AddLeaf(DrawList& out, const View& view, const LeafStyle& style, const Mat3& place, Vec3 at,
             double size);

// The flat outline of a leaf with its leaflets meeting at (0, 0), the middle
// one pointing up the screen (negative y) with length 1.
QPainterPath LeafOutline(const LeafStyle& style);

}  // namespace vx::art
