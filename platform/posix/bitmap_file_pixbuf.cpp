// Reading BMP pictures: the plain forms (24 and 32 bits, uncompressed)
// directly, every other through gdk-pixbuf's BMP loader, which reads every
// form of the format (palettes of 1, 4 and 8 bits, both run-length
// encodings, 16 and 32 bits with or without bit fields, the old OS/2
// header). The headers are read and judged here first, so that a
// refused file is told apart (missing, no picture, cut short, too large) as
// on every system and no header can make the loader reserve gigabytes. The
// loader then gets the headers and the pixel data in pieces, never the whole
// file at once, and its picture is converted into the surface's pixels and
// freed as soon as it is complete. The library is loaded the first time a
// picture needs it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/bitmap_file.h"
#include "platform/formats/bmp_header.h"
#include "platform/formats/bmp_plain.h"
#include "platform/posix/pixbuf_library.h"

namespace vx::platform {
namespace {

// Pieces of pixel data the loader gets at a time: small enough to stay in
// the cache, large enough that a full-screen picture takes a few dozen
// reads.
constexpr size_t kPiece = size_t{128} << 10;

BitmapLoad Refused(BitmapError error) { return {Surface(), error}; }

// Reads until the buffer is full or the file ends; what was read.
size_t ReadAt(int fd, unsigned char* into, size_t size, uint64_t offset) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// One picture being decoded. The loader must be closed before it is let go
// (it complains otherwise), except after a failed write, which closes it.
class Decoder {
 public:
  explicit Decoder(const PixbufLibrary& pixbuf) : pixbuf_(pixbuf) {
    GError* error = nullptr;
    loader_ = pixbuf_.loader_new_with_type("bmp", &error);
    if (loader_ == nullptr) {
      Unavailable(error);
      return;
    }
    pixbuf_.signal_connect_data(loader_, "area-updated", G_CALLBACK(&Decoder::RowsDone), this,
                                nullptr, GConnectFlags{});
  }
  ~Decoder() {
    if (error_ != nullptr) pixbuf_.error_free(error_);
    if (loader_ == nullptr) return;
    if (!closed_) pixbuf_.loader_close(loader_, nullptr);
    pixbuf_.object_unref(loader_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool Ready() const { return loader_ != nullptr; }
  int RowsDecoded() const { return rows_; }

  // False when the loader refused the data; why is in error().
  bool Write(const unsigned char* bytes, size_t size) {
    if (failed_) return false;
    if (pixbuf_.loader_write(loader_, bytes, size, &error_)) return true;
    failed_ = closed_ = true;
    return false;
  }

  // Ends the data; the loader's picture, or null when it made none.
  GdkPixbuf* Finish() {
    if (failed_) return nullptr;
    closed_ = true;
    if (!pixbuf_.loader_close(loader_, &error_)) failed_ = true;
    return failed_ ? nullptr : pixbuf_.loader_get_pixbuf(loader_);
  }

  // Why the data was refused: a picture the loader could not find memory
  // for is too large; anything else in the data is no picture.
  BitmapError Refusal() const {
    if (error_ != nullptr && error_->domain == pixbuf_.error_quark() &&
        error_->code == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY) {
      return BitmapError::kTooLarge;
    }
    return BitmapError::kNotABitmap;
  }

 private:
  // The loader reports every row (or run of rows) it has finished, each
  // once; a file complete to its last row has reported them all.
  static void RowsDone(GdkPixbufLoader*, gint, gint, gint, gint height, gpointer self) {
    static_cast<Decoder*>(self)->rows_ += height;
  }

  // Without the BMP module (a broken installation) no picture can be read;
  // that is said once, and every picture is refused.
  void Unavailable(GError* error) {
    static std::once_flag said;
    std::call_once(said, [error] {
      std::fprintf(stderr, "vexlar: no BMP reader: %s\n",
                   error != nullptr ? error->message : "gdk-pixbuf has none");
    });
    if (error != nullptr) pixbuf_.error_free(error);
  }

  const PixbufLibrary& pixbuf_;
  GdkPixbufLoader* loader_ = nullptr;
  GError* error_ = nullptr;
  bool closed_ = false;
  bool failed_ = false;
  int rows_ = 0;
};

// The loader's rows (RGB, or RGBA for 32-bit and run-length files) become
// 0x00RRGGBB pixels. Alpha is no part of a surface's colour; pixels a
// run-length file skips come out black.
PixelBuffer Convert(const PixbufLibrary& pixbuf, GdkPixbuf* picture) {
  const int width = pixbuf.get_width(picture), height = pixbuf.get_height(picture);
  const int channels = pixbuf.get_n_channels(picture);
  const size_t stride = static_cast<size_t>(pixbuf.get_rowstride(picture));
  const guint8* rows = pixbuf.read_pixels(picture);
  PixelBuffer pixels(static_cast<size_t>(width) * height);
  uint32_t* out = pixels.data();
  for (int y = 0; y < height; ++y) {
    const guint8* in = rows + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x, in += channels) {
      *out++ = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
  }
  return pixels;
}

// What stands in a picture's place when it is no regular file.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a file";
}

}  // namespace

BitmapLoad ReadBitmapFile(const std::filesystem::path& file) {
  if (file.empty()) return Refused(BitmapError::kMissing);
  // Only a regular file is opened: opening a pipe could wait for a writer,
  // and opening a device can act on it (a tape rewinds).
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {Surface(), BitmapError::kNotAFile, NotAFile(info.st_mode)};
  }
  // Opened without waiting all the same: the path may have been replaced
  // in between.
  FileHandle in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // A path the system will not open (a folder without permission, a loop of
  // links) is no missing file: the refusal keeps the system's words.
  if (in.get() < 0 && errno != ENOENT && errno != ENOTDIR) {
    return {Surface(), BitmapError::kUnreadable, std::strerror(errno)};
  }
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0) return Refused(BitmapError::kMissing);
  if (!S_ISREG(info.st_mode)) return {Surface(), BitmapError::kNotAFile, NotAFile(info.st_mode)};
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  // No picture we accept comes from a file larger than the pixels allowed;
  // reading one to its end would only hold the start up.
  if (fileSize > kMaxPixelBytes + kMaxBmpPrefix) return Refused(BitmapError::kTooLarge);
  unsigned char prefix[kMaxBmpPrefix];
  const size_t got = ReadAt(in.get(), prefix, sizeof prefix, 0);
  BmpHeader header;
  if (BitmapError why = ReadBmpHeader(prefix, got, fileSize, header); why != BitmapError::kNone) {
    return Refused(why);
  }
  // Our own pictures' forms are read directly, without the loader's
  // start-up and its copies.
  if (IsPlainBmp(header, prefix, got)) {
    return ReadPlainBmp(header, [&in](uint64_t at, unsigned char* into, size_t size) {
      return ReadAt(in.get(), into, size, at);
    });
  }
  // The loader takes the pixels to follow the palette directly; they are
  // handed to it from wherever the file says they start.
  prefix[10] = static_cast<unsigned char>(header.prefix);
  prefix[11] = static_cast<unsigned char>(header.prefix >> 8);
  prefix[12] = prefix[13] = 0;

  const PixbufLibrary* pixbuf = Pixbuf();
  if (pixbuf == nullptr) return Refused(BitmapError::kNotABitmap);
  Decoder decoder(*pixbuf);
  if (!decoder.Ready()) return Refused(BitmapError::kNotABitmap);
  if (!decoder.Write(prefix, header.prefix)) return Refused(decoder.Refusal());
  std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
  // Stops at the last row: whatever follows it is no part of the picture.
  for (uint64_t at = header.pixelsAt; at < fileSize && decoder.RowsDecoded() < header.rows;) {
    const size_t n = ReadAt(in.get(), piece.get(), kPiece, at);
    if (n == 0) break;
    if (!decoder.Write(piece.get(), n)) return Refused(decoder.Refusal());
    at += n;
  }
  GdkPixbuf* picture = decoder.Finish();
  if (picture == nullptr) return Refused(decoder.Refusal());
  if (decoder.RowsDecoded() < header.rows) return Refused(BitmapError::kTruncated);
  if (pixbuf->get_width(picture) != header.width || pixbuf->get_height(picture) != header.rows ||
      pixbuf->get_bits_per_sample(picture) != 8 || pixbuf->get_n_channels(picture) < 3) {
    return Refused(BitmapError::kNotABitmap);
  }
  return {Surface::FromPixels(header.width, header.rows, Convert(*pixbuf, picture)),
          BitmapError::kNone};
}

Surface LoadPictureFile(const std::filesystem::path& file) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) return {};
  const PixbufLibrary* pixbuf = Pixbuf();
  if (pixbuf == nullptr) return {};
  // The size is known before anything is decoded: a damaged header cannot
  // make the reader reserve gigabytes.
  int width = 0, height = 0;
  if (pixbuf->get_file_info(file.c_str(), &width, &height) == nullptr) return {};
  if (width <= 0 || height <= 0 || width > Surface::kMaxSide || height > Surface::kMaxSide ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPicturePixels) {
    return {};
  }
  GError* error = nullptr;
  GdkPixbuf* picture = pixbuf->new_from_file(file.c_str(), &error);
  if (error != nullptr) pixbuf->error_free(error);
  if (picture == nullptr) return {};
  Surface surface;
  if (pixbuf->get_bits_per_sample(picture) == 8 && pixbuf->get_n_channels(picture) >= 3) {
    surface = Surface::FromPixels(pixbuf->get_width(picture), pixbuf->get_height(picture),
                                  Convert(*pixbuf, picture));
  }
  pixbuf->object_unref(picture);
  return surface;
}

}  // namespace vx::platform
