/*
 * Converts design units to device pixels and asks the system for the DPI, frame, font and icon
 * sizes that go with them. The newer user32 calls are looked up by name at run time, and where one
 * is missing or refuses, an older call answers in its place. Fonts and metrics from the older
 * calls are then rescaled from the system's DPI to the one asked for. No result is cached, so
 * callers pass in the DPI they show at and keep what they get.
 */
#include "platform/win32/dpi_win32.h"

namespace vx::platform {

namespace {

// A call of user32 that older systems lack; null where it is missing.
template <typename Function>
Function FromUser32(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // Through a plain function pointer: the compiler takes that cast as meant.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Other functions here divide by this value, so it has to stay above zero.
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

void UseDevicePixels() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (auto set = FromUser32<SetContext>("SetProcessDpiAwarenessContext");
      set != nullptr && set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    return;
  }
  // Older systems, or the manifest has asked already (then this is refused
  // as well, and changes nothing).
  SetProcessDPIAware();
}

int WindowDpi(HWND hwnd) {
  using ForWindow = UINT(WINAPI*)(HWND);
  if (auto forWindow = FromUser32<ForWindow>("GetDpiForWindow");
      forWindow != nullptr && hwnd != nullptr) {
    if (const UINT dpi = forWindow(hwnd); dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int Scaled(int design, int dpi) { return MulDiv(design, dpi, kDesignDpi); }

// At 144 DPI, x = 1 and width = 3 give the edges 2 and 6, so a width of 4. A neighbour starting at
// x = 4 begins at 6 as well; scaling the width alone would give 5 and overlap it.
Rect Scaled(const Rect& design, int dpi) {
  const int left = Scaled(design.x, dpi);
  const int top = Scaled(design.y, dpi);
  return {left, top, Scaled(design.x + design.width, dpi) - left,
          Scaled(design.y + design.height, dpi) - top};
}

RECT FrameAround(const RECT& client, DWORD style, DWORD exStyle, int dpi) {
  using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  RECT outer = client;
  if (auto adjust = FromUser32<Adjust>("AdjustWindowRectExForDpi");
      adjust != nullptr && adjust(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    return outer;
  }
  // A refused call may have altered the rectangle, so the older one starts from the client area
  // again.
  outer = client;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  return outer;
}

LOGFONTW DialogFont(int dpi) {
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (auto forDpi = FromUser32<ForDpi>("SystemParametersInfoForDpi");
      forDpi != nullptr &&
      forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    return metrics.lfMessageFont;
  }
  LOGFONTW face{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    face = metrics.lfMessageFont;
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  }
  // What the system answers is for its own DPI.
  face.lfHeight = MulDiv(face.lfHeight, dpi, SystemDpi());
  return face;
}

int SystemSizeAt(int index, int dpi) {
  using ForDpi = int(WINAPI*)(int, UINT);
  if (auto forDpi = FromUser32<ForDpi>("GetSystemMetricsForDpi"); forDpi != nullptr) {
    return forDpi(index, static_cast<UINT>(dpi));
  }
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

}  // namespace vx::platform
