// The dialog controls on USER's own window classes and the common controls'
// tool tips. The core holds their values and rules; these show them and
// tell the core what the user does.
#include "platform/win32/system_headers.h"
// After the system's main header.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::platform {

namespace {

constexpr wchar_t kFrameClass[] = L"VexlarFrame";
// Entries a drop-down list shows at once before it scrolls.
constexpr int kListRows = 8;
// The box of a check box or the circle of an option button, and the gap
// between it and the caption, in design units.
constexpr int kMarkWidth = 13;
constexpr int kMarkGap = 4;

std::wstring WindowText(HWND hwnd) {
  if (hwnd == nullptr) return {};
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return hwnd != nullptr ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

LRESULT CALLBACK FrameProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  Win32Window* window = Win32Window::Of(hwnd);
  if (window != nullptr && window->ForControl(message, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Design {
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
};

// The window each kind of control is. The keyboard reaches every control
// that takes input with Tab; option buttons share one stop per group.
Design DesignOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      return {kFrameClass, 0, WS_EX_CONTROLPARENT};
    case ControlKind::kOption:
      return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case ControlKind::kCheck:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kCombo:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kScroll:
      return {L"SCROLLBAR", SBS_HORZ | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kLabel:
      // SS_NOTIFY: a label takes the mouse, so its tool tip can show.
      return {L"STATIC", SS_NOPREFIX | SS_NOTIFY | WS_GROUP, 0};
    case ControlKind::kPicture:
      return {L"STATIC", SS_OWNERDRAW | SS_NOTIFY | WS_GROUP, WS_EX_CLIENTEDGE};
    case ControlKind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kText:
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

DWORD AlignmentStyle(Alignment alignment) {
  switch (alignment) {
    case Alignment::kCenter:
      return SS_CENTER;
    case Alignment::kRight:
      return SS_RIGHT;
    case Alignment::kLeft:
      break;
  }
  return SS_LEFTNOWORDWRAP;
}

// A picture at a DPI above or below the design's: its pixels spread over
// the box as a scaled drawing would, smoothed rather than blocky.
void DrawScaled(HDC dc, const RECT& box, const Surface& picture, int dpi) {
  const int width = std::min(Scaled(picture.Width(), dpi), static_cast<int>(box.right - box.left));
  const int height =
      std::min(Scaled(picture.Height(), dpi), static_cast<int>(box.bottom - box.top));
  if (width <= 0 || height <= 0) return;
  // The part of the picture that fits the box.
  const int sourceWidth = std::min(picture.Width(), MulDiv(width, kDesignDpi, dpi));
  const int sourceHeight = std::min(picture.Height(), MulDiv(height, kDesignDpi, dpi));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.Width();
  info.bmiHeader.biHeight = -picture.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int mode = SetStretchBltMode(dc, HALFTONE);
  POINT origin{};
  SetBrushOrgEx(dc, 0, 0, &origin);
  // The rows are top-down, so the picture's top-left corner is its origin.
  StretchDIBits(dc, box.left, box.top, width, height, 0, 0, sourceWidth, sourceHeight,
                picture.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  SetStretchBltMode(dc, mode);
}

}  // namespace

// --- Making and ending ----------------------------------------------------------------

Win32Control::Win32Control(Win32Window& window, ControlKind kind, Win32Control* container,
                           const Rect& rect, const std::string& caption, Alignment alignment,
                           ControlEvents& events)
    : window(window), kind(kind), container(container), events_(events), design_(rect) {
  const HWND parent = container != nullptr ? container->hwnd : window.hwnd;
  if (parent == nullptr) return;
  const HINSTANCE instance = window.system.Instance();
  if (kind == ControlKind::kFrame) {
    RegisterWindowClass(instance, kFrameClass, FrameProcedure, 0,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  }
  Design design = DesignOf(kind);
  if (kind == ControlKind::kOption) {
    // A run of option buttons in one container is one stop for the Tab
    // key, and the arrow keys move within it.
    const Win32Control* before = nullptr;
    for (const Win32Control* other : window.controls) {
      if (other->container == container) before = other;
    }
    if (before == nullptr || before->kind != ControlKind::kOption) {
      design.style |= WS_GROUP | WS_TABSTOP;
    }
  }
  if (kind == ControlKind::kLabel) design.style |= AlignmentStyle(alignment);
  const bool titled = kind == ControlKind::kOption || kind == ControlKind::kCheck ||
                      kind == ControlKind::kLabel || kind == ControlKind::kButton;
  const Rect shown = Shown();
  const int id = window.nextControlId++;
  hwnd = CreateWindowExW(design.exStyle, design.windowClass, titled ? Wide(caption).c_str() : L"",
                         design.style | WS_CHILD | WS_VISIBLE, shown.x, shown.y, shown.width,
                         shown.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
  if (hwnd == nullptr) return;
  window.controls.push_back(this);
  Send(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font(false)), FALSE);
  switch (kind) {
    case ControlKind::kFrame:
      groupBox = CreateWindowExW(0, L"BUTTON", Wide(caption).c_str(),
                                 BS_GROUPBOX | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                 shown.width, shown.height, hwnd, nullptr, instance, nullptr);
      Send(groupBox, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font(true)), FALSE);
      break;
    case ControlKind::kOption:
    case ControlKind::kCheck:
      FitCaption();
      break;
    case ControlKind::kCombo:
      CloseAt(Scaled(design_, window.dpi).height);
      break;
    case ControlKind::kText:
      Send(hwnd, EM_SETLIMITTEXT, 0);
      break;
    default:
      break;
  }
  if (container != nullptr && container->groupBox != nullptr) {
    // The frame's box stays beneath what it holds, so it never paints or
    // takes clicks over them.
    SetWindowPos(container->groupBox, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ApplyEnabled();
}

Win32Control::~Win32Control() {
  std::erase(window.controls, this);
  if (window.defaultButton == this) window.defaultButton = nullptr;
  if (window.focus == hwnd) window.focus = nullptr;
  if (tipShown_ && window.Tooltips() != nullptr && hwnd != nullptr) {
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = GetParent(hwnd);
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
    SendMessageW(window.Tooltips(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // A frame's window takes the windows of what it holds along.
  for (Win32Control* inside : window.controls) {
    if (inside->container != this) continue;
    inside->hwnd = nullptr;
    inside->container = nullptr;
  }
  if (hwnd != nullptr) DestroyWindow(hwnd);
}

// --- Shared by every kind ----------------------------------------------------------------

Rect Win32Control::Shown() const {
  Rect shown = Scaled(design_, window.dpi);
  // A drop-down list is as tall as it is with its list down; it shows
  // closed at the height of its selection field.
  if (kind == ControlKind::kCombo) shown.height *= kListRows + 1;
  return shown;
}

void Win32Control::ApplyEnabled() {
  bool effective = true;
  for (const Win32Control* c = this; c != nullptr; c = c->container) effective &= c->enabled_;
  if (hwnd != nullptr) EnableWindow(hwnd, effective);
  if (groupBox != nullptr) EnableWindow(groupBox, effective);
  if (kind != ControlKind::kFrame) return;
  for (Win32Control* inside : window.controls) {
    if (inside->container == this) inside->ApplyEnabled();
  }
}

void Win32Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  ApplyEnabled();
}

void Win32Control::SetVisible(bool visible) {
  if (hwnd != nullptr) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Control::SetTooltip(const std::string& text) {
  HWND tips = hwnd != nullptr ? window.Tooltips() : nullptr;
  if (tips == nullptr) return;
  std::wstring wide = Wide(text);
  TOOLINFOW tool{};
  // The size the oldest common controls know, which every version takes.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(hwnd);
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
  tool.lpszText = wide.data();
  if (text.empty()) {
    if (tipShown_) SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tipShown_ = false;
  } else if (tipShown_) {
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    tipShown_ = SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
  }
}

void Win32Control::SetFocus() {
  if (hwnd == nullptr) return;
  if (window.Active()) {
    ::SetFocus(hwnd);
  } else {
    window.focus = hwnd;
  }
}

bool Win32Control::HasFocus() const {
  if (hwnd == nullptr) return false;
  if (window.Active()) return GetFocus() == hwnd;
  return window.focus == hwnd;
}

Rect Win32Control::Geometry() const { return FrameRect(hwnd); }

void Win32Control::SetCaption(const std::string& caption) {
  SetWindowTextW(groupBox != nullptr ? groupBox : hwnd, Wide(caption).c_str());
  if (kind == ControlKind::kOption || kind == ControlKind::kCheck) FitCaption();
}

void Win32Control::Rescale() {
  if (hwnd == nullptr) return;
  const Rect shown = Shown();
  SetWindowPos(hwnd, nullptr, shown.x, shown.y, shown.width, shown.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Send(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font(false)), TRUE);
  if (groupBox != nullptr) {
    SetWindowPos(groupBox, nullptr, 0, 0, shown.width, shown.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Send(groupBox, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font(true)), TRUE);
  }
  if (kind == ControlKind::kOption || kind == ControlKind::kCheck) FitCaption();
  if (kind == ControlKind::kCombo) CloseAt(Scaled(design_, window.dpi).height);
  FitPicture();
}

// The dialogs were laid out in a narrower font than most systems' dialog
// font. A caption that would be cut off is set a little narrower instead,
// down to four fifths of the font's width.
void Win32Control::FitCaption() {
  if (hwnd == nullptr) return;
  const std::wstring text = WindowText(hwnd);
  // What shows: "&" marks the next letter, and "&&" is one "&".
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  HDC dc = GetDC(hwnd);
  // The box or circle before the caption (13 pixels at 96 dots an inch),
  // and the gap after it, at the window's DPI.
  const int room = client.right - Scaled(kMarkWidth + kMarkGap, window.dpi);
  for (int percent = 100; percent >= 80; percent -= 2) {
    const HFONT font = window.Font(false, percent);
    const HGDIOBJ before = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, before);
    if (size.cx <= room || percent == 80) {
      SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      break;
    }
  }
  ReleaseDC(hwnd, dc);
}

// --- Option buttons, check boxes, command buttons ----------------------------------------

void Win32Control::SetChecked(bool checked) {
  Send(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

std::vector<Win32Control*> Win32Control::OptionsBeside() const {
  std::vector<Win32Control*> options;
  for (Win32Control* other : window.controls) {
    if (other->kind == ControlKind::kOption && other->container == container) {
      options.push_back(other);
    }
  }
  return options;
}

void Win32Control::SetDefault(bool on) {
  if (on && window.defaultButton != nullptr && window.defaultButton != this) {
    // One default button a window, as the system shows it.
    Send(window.defaultButton->hwnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  Send(hwnd, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  if (on) {
    window.defaultButton = this;
  } else if (window.defaultButton == this) {
    window.defaultButton = nullptr;
  }
}

void Win32Control::Notified(int code) {
  switch (kind) {
    case ControlKind::kOption:
      if (code == BN_CLICKED) events_.UserChanged(1);
      break;
    case ControlKind::kCheck:
      if (code == BN_CLICKED) events_.UserChanged(Send(hwnd, BM_GETCHECK) == BST_CHECKED ? 1 : 0);
      break;
    case ControlKind::kButton:
      if (code == BN_CLICKED) events_.UserChanged(0);
      break;
    case ControlKind::kCombo: {
      // While the list is down, moving through it is no choice yet.
      if (code != CBN_SELCHANGE && code != CBN_CLOSEUP) break;
      if (code == CBN_SELCHANGE && Send(hwnd, CB_GETDROPPEDSTATE)) break;
      const auto index = static_cast<int>(Send(hwnd, CB_GETCURSEL));
      if (index == chosen_) break;
      chosen_ = index;
      events_.UserChanged(index);
      break;
    }
    default:
      break;
  }
}

// --- Drop-down lists -------------------------------------------------------------------

void Win32Control::AddItem(const std::string& text) {
  Send(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void Win32Control::SetListIndex(int index) {
  Send(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index));
  chosen_ = index;
}

// A drop-down list shows closed at the height given: its selection field
// grows or shrinks by the difference, though never below what the list's
// font needs (at larger scales a pixel or two more than the design's).
void Win32Control::CloseAt(int height) {
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const int closed = outer.bottom - outer.top;
  const auto field = static_cast<int>(Send(hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  if (closed != height && field > 0) {
    Send(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field + height - closed));
  }
}

// --- Scroll bars -------------------------------------------------------------------------

void Win32Control::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  if (hwnd == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = min;
  info.nMax = max;
  SetScrollInfo(hwnd, SB_CTL, &info, TRUE);
}

void Win32Control::SetPosition(int value) {
  if (hwnd != nullptr) SetScrollPos(hwnd, SB_CTL, value, TRUE);
}

void Win32Control::SetSteps(int small, int large) {
  small_ = small;
  large_ = large;
}

void Win32Control::Scrolled(int request) {
  if (kind != ControlKind::kScroll) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(hwnd, SB_CTL, &info);
  int64_t position = info.nPos;
  switch (request) {
    case SB_LINELEFT:
      position -= small_;
      break;
    case SB_LINERIGHT:
      position += small_;
      break;
    case SB_PAGELEFT:
      position -= large_;
      break;
    case SB_PAGERIGHT:
      position += large_;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_LEFT:
      position = min_;
      break;
    case SB_RIGHT:
      position = max_;
      break;
    default:
      return;
  }
  const int value = static_cast<int>(std::clamp<int64_t>(position, min_, max_));
  if (value == info.nPos) return;
  SetScrollPos(hwnd, SB_CTL, value, TRUE);
  events_.UserChanged(value);
}

// --- Picture boxes -----------------------------------------------------------------------

void Win32Control::SetPicture(const Picture& picture, bool autoSize) {
  picture_ = picture;
  autoSize_ = autoSize;
  if (hwnd == nullptr) return;
  // An empty picture leaves the box at its size, all black.
  FitPicture();
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A picture box that takes its picture's size: the picture at the window's
// DPI, and the border.
void Win32Control::FitPicture() {
  if (!autoSize_ || picture_.Empty() || hwnd == nullptr) return;
  RECT outer{0, 0, Scaled(picture_.Width(), window.dpi), Scaled(picture_.Height(), window.dpi)};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Control::DrawPicture(const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const Surface* picture = picture_.Pixels();
  if (picture == nullptr) return;
  if (window.dpi != kDesignDpi) {
    DrawScaled(item.hDC, item.rcItem, *picture, window.dpi);
    return;
  }
  const int width =
      std::min(picture->Width(), static_cast<int>(item.rcItem.right - item.rcItem.left));
  const int height =
      std::min(picture->Height(), static_cast<int>(item.rcItem.bottom - item.rcItem.top));
  if (width <= 0 || height <= 0) return;
  PutPixels(item.hDC, item.rcItem.left, item.rcItem.top, picture->Bits(), picture->Width(),
            {0, 0, width, height});
}

// --- Text boxes ----------------------------------------------------------------------------

void Win32Control::SetText(const std::string& text) {
  if (hwnd != nullptr) SetWindowTextW(hwnd, Wide(text).c_str());
}

std::string Win32Control::Text() const { return Utf8(WindowText(hwnd)); }

}  // namespace vx::platform
