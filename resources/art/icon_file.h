// The Windows icon file: several square pictures of one icon in one ICO
// container, from which the system picks the size it shows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace vx::art {

// The sizes the Windows icon holds: the small and large icons of lists and
// title bars, and the large tiles of Explorer.
inline constexpr int kWindowsIconSizes[] = {16, 32, 48, 256};

// Returns the ICO file holding `icons` (square, 1 to 256 pixels each) in the
// given order: pictures below 256 pixels as 32-bit uncompressed bitmaps with
// their AND mask, which every version of the system reads, and the 256-pixel
// one as PNG, as the system stores its own large icons. Returns an empty
// array when a picture is not square or is outside that range.
QByteArray MakeIconFile(const std::vector<QImage>& icons);

}  // namespace vx::art
