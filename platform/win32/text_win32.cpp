// The saver's message line, drawn by GDI into a picture of its own size.
#include <algorithm>
#include <cstring>

#include "platform/win32/win32_platform.h"

namespace vx::platform {

namespace {

// COLORREF keeps red in its lowest byte while the style's colours keep blue there, so the ends
// swap: 0x0000FF (blue) becomes 0xFF0000.
COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// Measures the line in a memory DC, draws it into a DIB of that size and copies the pixels out.
// Without a DC the result is an empty surface; without a DIB it is the blank one, with no text.
Surface Win32Platform::DrawText(const std::string& text, const TextStyle& style) {
  const std::wstring line = Wide(text);
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return {};
  // A negative height asks for the character height in pixels, which is
  // what the style's size means.
  HFONT font =
      ::CreateFontW(-style.pixelSize, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Wide(style.fontFamily).c_str());
  // Kept to be selected back at the end, since GDI objects must not be deleted while a DC holds
  // them.
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  // Empty text measures 0 wide; at least 1 keeps the DIB's size valid.
  const int width = std::max<int>(1, extent.cx);
  const int height = std::max<int>(1, metrics.tmHeight);
  Surface surface = Surface::Blank(width, height);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top row first, as surfaces keep them
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = surface.Empty()
                        ? nullptr
                        : ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture != nullptr) {
    HGDIOBJ oldPicture = ::SelectObject(dc, picture);
    ::SetTextColor(dc, ColourOf(style.foreground));
    ::SetBkColor(dc, ColourOf(style.background));
    ::SetBkMode(dc, OPAQUE);
    const RECT all{0, 0, width, height};
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, line.c_str(), static_cast<UINT>(line.size()),
                  nullptr);
    ::GdiFlush();
    // The bitmap owns this memory, so it is read before DeleteObject, and after GdiFlush because
    // GDI may batch its drawing.
    const auto* rows = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // 32-bit rows have no padding: at width 100, x 5 of row 2 is element 205. The mask clears
        // the unused top byte.
        surface.SetPixel(x, y, rows[static_cast<size_t>(y) * width + x] & 0x00FFFFFF);
      }
    }
    ::SelectObject(dc, oldPicture);
    ::DeleteObject(picture);
  }
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::DeleteDC(dc);
  return surface;
}

}  // namespace vx::platform
