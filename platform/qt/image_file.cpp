// Reading BMP pictures from disk into bitmaps. Qt does the decoding; this
// file only guards the reader against hostile files and copies the result.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <climits>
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

// The picture in RGB32, or a null image for anything that is not a whole,
// readable BMP file of an acceptable size.
QImage ReadBmp(const QString& path) {
  // Directories, devices and pipes are never pictures, and opening a pipe
  // could wait for a writer forever.
  if (!QFileInfo(path).isFile()) return {};
  WatchedFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(&file, "bmp");
  reader.setAutoDetectImageFormat(false);
  if (!AcceptableSize(reader.size())) return {};
  QImage image;
  if (!reader.read(&image) || file.RanShort()) return {};
  return image.convertToFormat(QImage::Format_RGB32);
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
    const QImage image = ReadBmp(name);
    if (image.isNull()) return 0;
    const int width = image.width();
    const int height = image.height();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // RGB32 rows carry 0xFF in the top byte; the bitmap clears it.
    for (int y = 0; y < height; ++y) {
      memcpy(pixels.data() + static_cast<size_t>(y) * width, image.constScanLine(y),
             static_cast<size_t>(width) * sizeof(uint32_t));
    }
    return CreateBitmapFromPixels(width, height, std::move(pixels));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace vx::platform
