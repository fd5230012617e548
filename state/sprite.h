// One moving image of an animation, and the table of the eight image types
// the set-up writes into the sprites: plain data that the saver's scenes and
// the preview share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vx {

// A plain record; the set-up, the frame step and the collision logic read and
// write its fields in place. A new sprite is all zeros (inactive).
struct sprite {
  int32_t XCoord = 0;
  int32_t YCoord = 0;
  int32_t CelHeight = 0;
  int32_t CelWidth = 0;
  int16_t CelCount = 0;
  int16_t CelNum = 0;
  int32_t CelStartX = 0;
  int32_t CelStartY = 0;
  int16_t Active = 0;  // -1 true, 0 false
  int16_t xSpeed = 0;
  int16_t yspeed = 0;
  int16_t spindirect = 0;
  int32_t pastx = 0;
  int16_t pasty = 0;  // only 16 bits, unlike pastx
};

// One row of the image type table: where a strip lies in the sheets and how
// its image moves and turns at the start.
struct ImageType {
  const char* caption;
  int16_t CelCount;
  int32_t CelStartX, CelStartY, CelWidth, CelHeight;
  int16_t xSpeed, yspeed, spindirect;
};

// Rows 1 to 8 at indices 0 to 7.
inline constexpr std::array<ImageType, 8> kImageTypes{{
    {"Rotating Leaf", 20, 1, 1, 101, 100, -5, -5, -1},
    {"Rotating Plant", 25, 1, 102, 63, 80, 5, -5, -1},
    {"Prisoned Leaf", 6, 1, 183, 101, 88, -5, -5, 1},
    {"Leaf Sphere", 12, 607, 183, 81, 80, 5, 5, 1},
    {"Vexlar Flag", 10, 1, 271, 131, 81, 5, 5, 1},
    {"Vexlar Crystal Ball", 6, 1579, 183, 49, 51, -5, -5, 1},
    {"Vexlar For Liberty", 12, 1, 354, 111, 100, -5, -5, -1},
    {"Burnin' 420", 3, 1576, 102, 86, 47, 5, 5, 1},
}};

// The large form of type 8, shown only in centred mode; it keeps 3 cels.
inline constexpr int32_t kLargeCelStartX = 1333, kLargeCelStartY = 271;
inline constexpr int32_t kLargeCelWidth = 223, kLargeCelHeight = 123;

// The rows of the sheets a run's sprites are drawn from, top to bottom (not
// included): the chosen type's strip, with type 8's large form in centred
// mode; none when the run shows every type (a choice past 8). A choice below
// 1 shows type 1.
struct SheetRows {
  int32_t top, bottom;
};
inline std::optional<SheetRows> SheetRowsShown(int16_t picchoice, int16_t centered) {
  if (picchoice > 8) return std::nullopt;
  const ImageType& type = kImageTypes[static_cast<size_t>(std::max<int16_t>(picchoice, 1) - 1)];
  SheetRows rows{type.CelStartY, type.CelStartY + type.CelHeight};
  if (centered != 0 && picchoice == 8) {
    rows.top = std::min(rows.top, kLargeCelStartY);
    rows.bottom = std::max(rows.bottom, kLargeCelStartY + kLargeCelHeight);
  }
  return rows;
}

// The preview strip: nine cels of 126 x 78 in one row from (1, 1).
inline constexpr int32_t kPreviewCelStartX = 1, kPreviewCelStartY = 1;
inline constexpr int32_t kPreviewCelWidth = 126, kPreviewCelHeight = 78;
inline constexpr int16_t kPreviewCelCount = 9;

}  // namespace vx
