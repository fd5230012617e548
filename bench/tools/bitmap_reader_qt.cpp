// The reference of bench/bitmap_load.sh: the BMP reader the Linux backend
// had before gdk-pixbuf, on Qt's image reader, kept as it was so that both
// can be measured side by side. The program never links it.
#include "bitmap_reader_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace vx::bench {
namespace {

using namespace vx::platform;

// Large enough for a sprite sheet many screens wide, small enough that a
// damaged header cannot make the reader reserve gigabytes.
constexpr int kAllocationLimitMb = 256;

// Qt's BMP reader stops quietly when the file ends early and hands back the
// picture with the missing rows left black. Watching for a read that comes
// back short tells a truncated file from a whole one. The file is read in
// one go and decoded from memory: every read the decoder asks for arrives
// here as it is, without a system call for each.
class WatchedFile : public QBuffer {
 public:
  bool RanShort() const { return ran_short_; }

 protected:
  qint64 readData(char* data, qint64 max_size) override {
    const qint64 got = QBuffer::readData(data, max_size);
    if (got < max_size) ran_short_ = true;
    return got;
  }

 private:
  bool ran_short_ = false;
};

BitmapLoad Refused(BitmapError error) { return {Surface(), error}; }

// Directories, devices and pipes are never pictures, and opening a pipe
// could wait for a writer forever. A path the system will not look at (a
// folder without permission, a loop of links) is no missing file: the
// refusal keeps the system's words. Nothing when the file is a regular one.
std::optional<BitmapLoad> NotARegularFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::is_regular_file(status)) return std::nullopt;
  if (error && error != std::errc::no_such_file_or_directory &&
      error != std::errc::not_a_directory) {
    return BitmapLoad{Surface(), BitmapError::kUnreadable, error.message()};
  }
  return Refused(BitmapError::kMissing);
}

// Qt reports the height of a file stored top-down as negative, although it
// reads such files the right way up. INT_MIN has no positive twin; it stays
// negative, and the file is refused.
QSize Upright(const QSize& size) {
  if (size.height() < 0 && size.height() != INT_MIN) return {size.width(), -size.height()};
  return size;
}

// The reader's own allocation limit only guards the pictures it allocates;
// ours is checked here, before the surface's buffer is reserved.
bool TooLarge(const QSize& size) {
  return size.width() > Surface::kMaxSide || size.height() > Surface::kMaxSide ||
         uint64_t{static_cast<uint32_t>(size.width())} * static_cast<uint32_t>(size.height()) * 4 >
             uint64_t{kAllocationLimitMb} << 20;
}

uint32_t LittleEndian(const char* bytes, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

// Whether the start of a BMP file declares a side over our limit: 16-bit
// sides in the old OS/2 header, 32-bit ones (the height signed) in every
// later header.
bool DeclaresTooLargeSide(const char (&head)[26]) {
  int64_t width = 0, height = 0;
  if (LittleEndian(head + 14, 4) == 12) {
    width = LittleEndian(head + 18, 2);
    height = LittleEndian(head + 20, 2);
  } else {
    width = static_cast<int32_t>(LittleEndian(head + 18, 4));
    height = static_cast<int32_t>(LittleEndian(head + 22, 4));
  }
  return width > Surface::kMaxSide || height > Surface::kMaxSide || -height > Surface::kMaxSide;
}

// Why the reader gave up. It refuses some headers outright without saying
// why, for instance one whose sides multiply past a limit of its own; such a
// file is still a BMP, and a side over our limit is the reason to give. A
// file that ran out of bytes is truncated only if it began as a BMP does; a
// file too short to say even that is no picture.
BitmapError WhyRefused(WatchedFile& file) {
  const bool ran_short = file.RanShort();
  char head[26] = {};
  const qint64 got = file.seek(0) ? file.read(head, sizeof head) : 0;
  if (got < 2 || head[0] != 'B' || head[1] != 'M') return BitmapError::kNotABitmap;
  if (got == sizeof head && DeclaresTooLargeSide(head)) return BitmapError::kTooLarge;
  return ran_short ? BitmapError::kTruncated : BitmapError::kNotABitmap;
}

// A picture Qt decoded into an image of its own (palette files, 16-bit
// files, bit fields): converted and copied into a buffer of ours.
PixelBuffer CopyOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  PixelBuffer pixels(static_cast<size_t>(rgb.width()) * rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * rgb.width(), rgb.constScanLine(y),
                static_cast<size_t>(rgb.width()) * sizeof(uint32_t));
  }
  return pixels;
}

// Qt decodes straight into the surface's buffer when the file's pixel
// format is plain RGB32 (as 24-bit files are), which saves a full-screen
// copy and its page faults at start-up.
BitmapLoad Read(const std::filesystem::path& file) {
  if (std::optional<BitmapLoad> refused = NotARegularFile(file)) return std::move(*refused);
  QFile source(QFile::decodeName(QByteArray(file.c_str())));
  if (!source.open(QIODevice::ReadOnly)) {
    return {Surface(), BitmapError::kUnreadable, source.errorString().toStdString()};
  }
  // No picture we accept comes from a file larger than the pixels allowed.
  if (source.size() > (qint64{kAllocationLimitMb} << 20) + 4096) {
    return Refused(BitmapError::kTooLarge);
  }
  QByteArray bytes = source.readAll();
  source.close();
  WatchedFile in;
  in.setData(bytes);
  if (!in.open(QIODevice::ReadOnly)) return Refused(BitmapError::kMissing);
  // Set once: pictures may be read on two threads at a time.
  static std::once_flag limitSet;
  std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kAllocationLimitMb); });
  QImageReader reader(&in, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QSize size = Upright(reader.size());
  if (size.width() <= 0 || size.height() <= 0) return Refused(WhyRefused(in));
  if (TooLarge(size)) return Refused(BitmapError::kTooLarge);
  PixelBuffer pixels(static_cast<size_t>(size.width()) * size.height());
  QImage image(reinterpret_cast<uchar*>(pixels.data()), size.width(), size.height(),
               size.width() * 4, QImage::Format_RGB32);
  if (!reader.read(&image) || in.RanShort()) return Refused(WhyRefused(in));
  if (image.constBits() != reinterpret_cast<const uchar*>(pixels.data())) pixels = CopyOf(image);
  return {Surface::FromPixels(image.width(), image.height(), std::move(pixels)),
          BitmapError::kNone};
}

}  // namespace

BitmapLoad LoadBitmapFileQt(const std::filesystem::path& file) {
  try {
    return Read(file);
  } catch (const std::bad_alloc&) {
    return Refused(BitmapError::kTooLarge);
  }
}

}  // namespace vx::bench
