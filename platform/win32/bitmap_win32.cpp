// Reading BMP pictures through the system's own loader. The file's header
// is checked here first, so that a refused file is told apart (missing, no
// picture, cut short, too large) as on every system, and so that no header
// can make the loader reserve gigabytes. Pictures of other formats (the
// options dialog's PNG thumbnails) are read through GDI+.
#include "platform/win32/system_headers.h"
// After the system's main header.
#include <objidl.h>
// GDI+ needs the min and max its headers were written with.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <system_error>

#include "platform/bitmap_file.h"
#include "platform/formats/bmp_header.h"

namespace vx::platform {
namespace {

BitmapLoad Refused(BitmapError error) { return {Surface(), error}; }

// The file's headers, judged as every system's reader judges them.
BitmapError Check(const std::filesystem::path& file, uint64_t fileSize, BmpHeader& header) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return BitmapError::kMissing;
  unsigned char head[kMaxBmpPrefix] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return ReadBmpHeader(head, static_cast<size_t>(in.gcount()), fileSize, header);
}

BITMAPINFO Rows32(int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

// The system's loader: it converts whatever the file holds to 32-bit rows,
// top row first, 0x00RRGGBB in memory as our surfaces keep pixels.
bool LoadThroughSystem(const std::filesystem::path& file, int width, int height,
                       PixelBuffer& pixels) {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return false;
  BITMAP shape{};
  bool ok = ::GetObjectW(bitmap, sizeof shape, &shape) != 0 && shape.bmWidth == width &&
            shape.bmHeight == height;
  if (ok) {
    BITMAPINFO format = Rows32(width, height);
    HDC screen = ::GetDC(nullptr);
    ok = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format,
                     DIB_RGB_COLORS) == height;
    ::ReleaseDC(nullptr, screen);
  }
  ::DeleteObject(bitmap);
  return ok;
}

// Files stored top row first: the loader leaves their pixels black on some
// systems, so the file's own rows are handed to GDI, which draws them into
// our rows in the same conversion.
bool DrawFileRows(const std::filesystem::path& file, uint64_t fileSize, int width, int height,
                  PixelBuffer& pixels) {
  std::string bytes(static_cast<size_t>(fileSize), '\0');
  std::ifstream in(file, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
  const uint32_t pixelsAt =
      LittleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + 10, 4);
  if (pixelsAt >= bytes.size()) return false;
  BITMAPINFO format = Rows32(width, height);
  void* rows = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP target = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &rows, nullptr, 0);
  bool ok = target != nullptr;
  if (ok) {
    HGDIOBJ old = ::SelectObject(dc, target);
    ok = ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                             0, static_cast<UINT>(height), bytes.data() + pixelsAt, info,
                             DIB_RGB_COLORS) == height;
    ::GdiFlush();
    if (ok) std::memcpy(pixels.data(), rows, pixels.size() * sizeof(uint32_t));
    ::SelectObject(dc, old);
    ::DeleteObject(target);
  }
  ::DeleteDC(dc);
  return ok;
}

}  // namespace

BitmapLoad ReadBitmapFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!file.empty() && std::filesystem::is_directory(file, error)) {
    return {Surface(), BitmapError::kNotAFile, "a folder, not a file"};
  }
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
    return Refused(BitmapError::kMissing);
  }
  const uint64_t fileSize = std::filesystem::file_size(file, error);
  if (error) return Refused(BitmapError::kMissing);
  BmpHeader header;
  if (BitmapError why = Check(file, fileSize, header); why != BitmapError::kNone) {
    return Refused(why);
  }
  const int width = header.width;
  const int height = header.rows;
  PixelBuffer pixels(static_cast<size_t>(width) * height);
  const bool read = header.topDown ? DrawFileRows(file, fileSize, width, height, pixels)
                                   : LoadThroughSystem(file, width, height, pixels);
  if (!read) return Refused(BitmapError::kNotABitmap);
  return {Surface::FromPixels(width, height, std::move(pixels)), BitmapError::kNone};
}

Surface LoadPictureFile(const std::filesystem::path& file) {
  // Only plain files: a pipe or a device could keep the reader waiting.
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return {};
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return {};
  Surface picture;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromFile(file.c_str(), &bitmap) == Gdiplus::Ok) {
    UINT width = 0;
    UINT height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
    Gdiplus::BitmapData data{};
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (width > 0 && height > 0 && width <= Surface::kMaxSide && height <= Surface::kMaxSide &&
        Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppRGB, &data) == Gdiplus::Ok) {
      // A picture too large for the memory there is reads as none.
      try {
        PixelBuffer pixels(static_cast<size_t>(width) * height);
        for (UINT y = 0; y < height; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(
              static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
          std::memcpy(pixels.data() + static_cast<size_t>(y) * width, row,
                      width * sizeof(uint32_t));
        }
        // FromPixels clears the top byte GDI+ leaves in every pixel.
        picture = Surface::FromPixels(static_cast<int>(width), static_cast<int>(height),
                                      std::move(pixels));
      } catch (const std::bad_alloc&) {
      }
      Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
    }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  Gdiplus::GdiplusShutdown(token);
  return picture;
}

}  // namespace vx::platform
