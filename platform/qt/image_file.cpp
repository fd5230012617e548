// Reading BMP pictures from disk into bitmaps. Qt does the decoding; this
// file only guards the reader against hostile files and copies the result.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/surface.h"

namespace vx::platform {
namespace {

// Large enough for a sprite sheet many screens wide, small enough that a
// damaged header cannot make the reader reserve gigabytes.
constexpr int kAllocationLimitMb = 256;
constexpr int kMaxSide = 16384;

// Qt's BMP reader stops quietly when the file ends early and hands back the
// picture with the missing rows left black. Watching for a read that comes
// back short tells a truncated file from a whole one; the file is opened
// unbuffered so that every read the decoder asks for arrives here as it is.
class WatchedFile : public QFile {
 public:
  using QFile::QFile;
  bool RanShort() const { return ran_short_; }

 protected:
  qint64 readData(char* data, qint64 max_size) override {
    qint64 got = QFile::readData(data, max_size);
    if (got < max_size) ran_short_ = true;
    return got;
  }

 private:
  bool ran_short_ = false;
};

// Qt reports the height of a file stored top-down as negative, although it
// reads such files the right way up.
bool AcceptableSize(const QSize& size) {
  const int height = size.height() < 0 && size.height() != INT_MIN ? -size.height() : size.height();
  return size.width() > 0 && height > 0 && size.width() <= kMaxSide && height <= kMaxSide;
}

// Reads the picture into pixels, or returns false for anything that is not
// a whole, readable BMP file of an acceptable size. Qt decodes straight into
// our buffer when the file's pixel format is plain RGB32 (as 24-bit files
// are), which saves a full-screen copy and its page faults at start-up.
bool ReadBmp(const QString& path, int* width, int* height, PixelBuffer* pixels) {
  // Directories, devices and pipes are never pictures, and opening a pipe
  // could wait for a writer forever.
  if (!QFileInfo(path).isFile()) return false;
  WatchedFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(&file, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!AcceptableSize(size)) return false;
  const int w = size.width(), h = std::abs(size.height());
  // The same limit the reader keeps, before our own buffer is reserved.
  if (static_cast<uint64_t>(w) * h * 4 > uint64_t{kAllocationLimitMb} << 20) return false;
  pixels->assign(static_cast<size_t>(w) * h, 0);
  QImage image(reinterpret_cast<uchar*>(pixels->data()), w, h, w * 4, QImage::Format_RGB32);
  if (!reader.read(&image) || file.RanShort()) return false;
  *width = image.width();
  *height = image.height();
  if (image.constBits() == reinterpret_cast<const uchar*>(pixels->data())) return true;
  // Another pixel format: Qt made its own picture; convert and copy it.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  pixels->assign(static_cast<size_t>(rgb.width()) * rgb.height(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    std::memcpy(pixels->data() + static_cast<size_t>(y) * rgb.width(), rgb.constScanLine(y),
                static_cast<size_t>(rgb.width()) * sizeof(uint32_t));
  }
  *width = rgb.width();
  *height = rgb.height();
  return true;
}

}  // namespace

// Only files are read; the size arguments are ignored because pictures are
// always used at the size they were drawn.
HBITMAP LoadImageA(int32_t /*module*/, const std::string& path, uint32_t type, int /*width*/,
                   int /*height*/, uint32_t flags) {
  if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0) return 0;
  QString name = QString::fromStdString(path);
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  try {
    int width = 0, height = 0;
    PixelBuffer pixels;
    if (!ReadBmp(name, &width, &height, &pixels)) return 0;
    return CreateBitmapFromPixels(width, height, std::move(pixels));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace vx::platform
