// The pictures besides the sprite sheets: the preview strip, the three
// backgrounds, the image-choice thumbnails and the program's icon.
#pragma once

#include <QImage>

#include "sheet.h"

namespace vx::art {

// Nine cels of 126 x 78 in one row from (1, 1): the leaf turning over black.
QImage MakePreviewStrip();

// A seamless 141 x 124 tile of leaves ("Pot Leaves").
QImage MakeLeafTile();
// A 216 x 319 alien head on black, shown once in the middle of the screen.
QImage MakeAlienHead();
// A seamless 225 x 225 tile of skulls ("Skulls").
QImage MakeSkullTile();

// A 150 x 95 thumbnail of image type 1 to 8, made from the finished sheets.
QImage MakeThumbnail(const Sheets& sheets, int type);
// The 150 x 95 "Select All" thumbnail: all eight images together.
QImage MakeSelectAllThumbnail(const Sheets& sheets);
// The square window and desktop icon, `size` pixels wide, on a transparent
// background.
QImage MakeIcon(int size);

// The sizes of the desktop icon that the desktop's icon theme gets, each
// drawn for its size.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace vx::art
