// The dialogs' own part of a window: the system's dialog font, the
// program's icons and the design's sizes at the window's DPI, and the
// place over the window the system named as the dialog's owner.
#include "platform/win32/system_headers.h"
// After the system's main header.
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::platform {

HFONT Win32Window::Font(bool bold, int widthPercent) {
  HFONT& made = fonts_[{bold, widthPercent}];
  if (made != nullptr) return made;
  LOGFONTW face = DialogFont(dpi);
  if (bold) face.lfWeight = FW_BOLD;
  if (widthPercent != 100) {
    // A narrower cut of the same face: its characters' average width, less.
    HDC dc = GetDC(nullptr);
    const HGDIOBJ before = SelectObject(dc, Font(bold));
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    face.lfWidth = std::max(1L, text.tmAveCharWidth * widthPercent / 100);
  }
  made = CreateFontIndirectW(&face);
  return made;
}

void Win32Window::SetIcons() {
  const HINSTANCE instance = system.Instance();
  auto load = [&](int sizeIndex) {
    const int side = SystemSizeAt(sizeIndex, dpi);
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, side, side, 0));
  };
  const HICON big = load(SM_CXICON);
  const HICON small = load(SM_CXSMICON);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The window no longer shows the ones it had.
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

void Win32Window::ChangeDpi(int newDpi, const RECT& suggested) {
  if (newDpi != dpi && newDpi > 0) {
    dpi = newDpi;
    // The controls take the new fonts before the old ones go.
    const auto oldFonts = std::exchange(fonts_, {});
    for (Win32Control* c : controls) c->Rescale();
    for (const auto& [kind, font] : oldFonts) DeleteObject(font);
    SetIcons();
  }
  // Where the system suggests; the size is the design's, which the
  // suggestion only comes near.
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (designWidth_ >= 0) SizeToDesign();
}

void Win32Window::SizeToDesign() {
  const int width = Scaled(designWidth_, dpi);
  const int height = Scaled(designHeight_, dpi);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  // The frame is the system's, drawn at the window's DPI whatever the
  // client area is scaled by.
  const RECT outer = FrameAround({0, 0, width, height}, style, exStyle, WindowDpi(hwnd));
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, flags);
  // A caption that wraps, or a frame the system draws its own way, leaves
  // the client area off by what it took: that is added once more.
  RECT client{};
  GetClientRect(hwnd, &client);
  if (client.right != width || client.bottom != height) {
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, flags);
  }
}

void Win32Window::PlaceOverOwner() {
  RECT over{};
  RECT self{};
  if (dialogOwner_ == nullptr || hwnd == nullptr || !GetWindowRect(dialogOwner_, &over) ||
      !GetWindowRect(hwnd, &self)) {
    return;
  }
  const int width = self.right - self.left;
  const int height = self.bottom - self.top;
  int left = over.left + (over.right - over.left - width) / 2;
  int top = over.top + (over.bottom - over.top - height) / 2;
  // Wholly on the owner's monitor where it fits, its title bar always.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dialogOwner_, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    left = std::max<int>(work.left, std::min<int>(left, work.right - width));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
  }
  SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::PlaceOnMonitor() {
  const std::vector<Rect> monitors = system.platform().Monitors();
  if (monitor_ < 0 || monitor_ >= static_cast<int>(monitors.size())) return;
  const Rect& m = monitors[static_cast<size_t>(monitor_)];
  SetWindowPos(hwnd, HWND_TOPMOST, m.x, m.y, m.width, m.height, SWP_NOACTIVATE);
}

HWND Win32Window::Tooltips() {
  if (tooltips_ == nullptr && hwnd != nullptr) {
    // Plain text: no "&" taken for a mnemonic, no tab expanded.
    tooltips_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, system.Instance(), nullptr);
  }
  return tooltips_;
}

void Win32Window::RestoreFocus() {
  HWND target = focus;
  if (target != nullptr && (!IsWindow(target) || !IsChild(hwnd, target) ||
                            !IsWindowVisible(target) || !IsWindowEnabled(target))) {
    target = nullptr;
  }
  if (target == nullptr && kind == FormKind::kDialog)
    target = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  ::SetFocus(target != nullptr ? target : hwnd);
}

}  // namespace vx::platform
