/*
 * Builds the strip table by matching each image type with the painter at the same index, then adds
 * the large ember.
 */
#include "motifs.h"

#include "state/sprite.h"

namespace vx::art {

std::vector<Strip> SheetStrips() {
  // The order must follow kImageTypes, with a painter for each entry, since index i picks from
  // both.
  static constexpr CelPainter kPainters[] = {
      PaintRotatingLeaf, PaintRotatingPlant, PaintPrisonedLeaf, PaintLeafSphere,
      PaintFlag,         PaintCrystalBall,   PaintTorch,        PaintEmber,
  };
  std::vector<Strip> strips;
  for (size_t i = 0; i < kImageTypes.size(); ++i) {
    const ImageType& t = kImageTypes[i];
    strips.push_back({t.caption, QPoint(t.CelStartX, t.CelStartY), QSize(t.CelWidth, t.CelHeight),
                      t.CelCount, kPainters[i]});
  }
  strips.push_back({"Burnin' 420 (large)", QPoint(kLargeCelStartX, kLargeCelStartY),
                    QSize(kLargeCelWidth, kLargeCelHeight), kImageTypes[7].CelCount, PaintEmber});
  return strips;
}

}  // namespace vx::art
