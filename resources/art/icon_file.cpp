#include "icon_file.h"

#include <QBuffer>
#include <cstdint>

namespace vx::art {
namespace {

void Put16(QByteArray& out, uint32_t value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

QByteArray Png(const QImage& icon) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  return png;
}

// A bitmap entry: the header of a device-independent bitmap whose height
// counts both the colour rows and the mask rows, the colour rows bottom-up
// as BGRA, then the 1-bit AND mask bottom-up with rows padded to four bytes
// (1 where the picture is fully transparent, for systems that ignore alpha).
QByteArray Dib(const QImage& icon) {
  const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
  const int size = argb.width();
  const int maskStride = ((size + 31) / 32) * 4;
  QByteArray out;
  Put32(out, 40);
  Put32(out, uint32_t(size));
  Put32(out, uint32_t(2 * size));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // uncompressed
  Put32(out, uint32_t(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: unused
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < size; ++x) Put32(out, row[x]);  // 0xAARRGGBB is B, G, R, A in memory
  }
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    QByteArray mask(maskStride, '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(row[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(mask);
  }
  return out;
}

}  // namespace

QByteArray MakeIconFile(const std::vector<QImage>& icons) {
  std::vector<QByteArray> entries;
  for (const QImage& icon : icons) {
    if (icon.width() != icon.height() || icon.width() < 1 || icon.width() > 256) return {};
    entries.push_back(icon.width() == 256 ? Png(icon) : Dib(icon));
    if (entries.back().isEmpty()) return {};
  }
  // The directory: a six-byte header, then sixteen bytes per picture naming
  // its size (0 stands for 256), its format and where its data lies.
  QByteArray out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, uint32_t(icons.size()));
  uint32_t offset = uint32_t(6 + 16 * icons.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    const int size = icons[i].width();
    out.append(char(size & 0xFF));
    out.append(char(size & 0xFF));
    out.append(char(0));  // no palette
    out.append(char(0));
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, uint32_t(entries[i].size()));
    Put32(out, offset);
    offset += uint32_t(entries[i].size());
  }
  for (const QByteArray& entry : entries) out.append(entry);
  return out;
}

}  // namespace vx::art
