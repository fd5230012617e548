/*
 * Loads a BMP through QImage, converts it to 32-bit RGB and copies it row by row into a packed
 * pixel buffer for the surface; a failed load gives kMissing and an empty surface.
 */
#include "platform/x11/bitmap_file.h"
#include <QImage>
#include <cstring>
namespace vx::platform {
BitmapLoad LoadBitmapFile(const std::filesystem::path& file) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()), "bmp")) return {Surface(), BitmapError::kMissing};
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  PixelBuffer pixels(static_cast<size_t>(rgb.width()) * rgb.height());
  for (int y = 0; y < rgb.height(); ++y) std::memcpy(pixels.data() + static_cast<size_t>(y) * rgb.width(), rgb.constScanLine(y), rgb.width() * 4);
  return {Surface::FromPixels(rgb.width(), rgb.height(), std::move(pixels)), BitmapError::kNone};
}
}
