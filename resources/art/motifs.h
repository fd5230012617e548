// The turning pictures of the sprite sheets: one painter per motif and the
// table that says where each strip of cels goes.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <vector>

namespace vx::art {

// Paints cel k of `count` of a motif onto a transparent cel of `size`. Cel 0
// follows cel count - 1 seamlessly.
using CelPainter = void (*)(QPainter& p, QSize size, int k, int count);

struct Strip {
  const char* name;
  QPoint start;  // top left of cel 0 in the sheets
  QSize cel;
  int count;
  CelPainter paint;
};

// Size of the sprite and mask sheets.
inline constexpr QSize kSheetSize{2021, 454};

// Every strip of the sheets: the eight image types in the program's order,
// then the large ember used in centred mode.
std::vector<Strip> SheetStrips();

void PaintRotatingLeaf(QPainter& p, QSize size, int k, int count);
void PaintRotatingPlant(QPainter& p, QSize size, int k, int count);
void PaintPrisonedLeaf(QPainter& p, QSize size, int k, int count);
void PaintLeafSphere(QPainter& p, QSize size, int k, int count);
void PaintFlag(QPainter& p, QSize size, int k, int count);
void PaintCrystalBall(QPainter& p, QSize size, int k, int count);
void PaintTorch(QPainter& p, QSize size, int k, int count);
void PaintEmber(QPainter& p, QSize size, int k, int count);

// The turning leaf drawn into `area` without a mask, for the preview strip;
// `turn` is the angle about the stem in radians.
void PaintLeafOnBlack(QPainter& p, const QRectF& area, double turn);

}  // namespace vx::art
