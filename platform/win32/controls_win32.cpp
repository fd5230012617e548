// The dialog controls on USER's own window classes and the common controls'
// tool tips; pictures read through GDI+.
#include "platform/win32/controls_win32.h"

#include <commctrl.h>
#include <objidl.h>
// GDI+ needs the min and max its headers were written with.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace vx::platform {

namespace {

using Kind = ControlImpl::Kind;

constexpr wchar_t kFrameClass[] = L"VexlarFrame";
// Entries a drop-down list shows at once before it scrolls.
constexpr int kListRows = 8;
// The box of a check box or the circle of an option button, and the gap
// between it and the caption, in design units.
constexpr int kMarkWidth = 13;
constexpr int kMarkGap = 4;

// --- Helpers -------------------------------------------------------------------------

std::wstring WindowText(HWND hwnd) {
  if (hwnd == nullptr) return {};
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT Send(const ControlImpl& c, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return c.hwnd != nullptr ? SendMessageW(c.hwnd, message, wParam, lParam) : 0;
}

// Runs the control's reaction to the user's input, from inside the window
// procedure. The control may be gone when it returns.
void UserReaction(const ControlImpl& c) {
  if (!c.react || c.form == nullptr) return;
  auto run = c.react;
  c.form->win32.RunHandler(run);
}

ControlImpl* ControlOfWindow(const FormImpl& form, HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (ControlImpl* c : form.controls) {
    if (c->hwnd == hwnd) return c;
  }
  return nullptr;
}

// The option buttons sharing the control's container, in the order they
// were made, the control among them.
std::vector<ControlImpl*> OptionsBeside(const ControlImpl& c) {
  std::vector<ControlImpl*> options;
  if (c.form == nullptr) return options;
  for (ControlImpl* other : c.form->controls) {
    if (other->kind == Kind::kOption && other->frame == c.frame) options.push_back(other);
  }
  return options;
}

// Selects the option button and clears the others of its container.
void Select(ControlImpl& c) {
  for (ControlImpl* other : OptionsBeside(c)) {
    if (other == &c || !other->selected) continue;
    other->selected = false;
    Send(*other, BM_SETCHECK, BST_UNCHECKED);
  }
  c.selected = true;
  Send(c, BM_SETCHECK, BST_CHECKED);
}

void UserSelects(ControlImpl& c) {
  const bool was = c.selected;
  Select(c);
  if (!was) UserReaction(c);
}

bool EffectivelyEnabled(const ControlImpl& c) {
  return c.enabled && (c.frame == nullptr || EffectivelyEnabled(*c.frame));
}

void ApplyEnabled(ControlImpl& c) {
  if (c.hwnd != nullptr) EnableWindow(c.hwnd, EffectivelyEnabled(c));
  if (c.groupBox != nullptr) EnableWindow(c.groupBox, EffectivelyEnabled(c));
  if (c.kind != Kind::kFrame || c.form == nullptr) return;
  for (ControlImpl* inside : c.form->controls) {
    if (inside->frame == &c) ApplyEnabled(*inside);
  }
}

void Scroll(ControlImpl& c, int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(c.hwnd, SB_CTL, &info);
  int64_t position = info.nPos;
  switch (request) {
    case SB_LINELEFT:
      position -= c.smallChange;
      break;
    case SB_LINERIGHT:
      position += c.smallChange;
      break;
    case SB_PAGELEFT:
      position -= c.largeChange;
      break;
    case SB_PAGERIGHT:
      position += c.largeChange;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_LEFT:
      position = c.min;
      break;
    case SB_RIGHT:
      position = c.max;
      break;
    default:
      return;
  }
  const int value = static_cast<int>(std::clamp<int64_t>(position, c.min, c.max));
  if (value == info.nPos) return;
  SetScrollPos(c.hwnd, SB_CTL, value, TRUE);
  UserReaction(c);
}

void Notified(ControlImpl& c, int code) {
  switch (c.kind) {
    case Kind::kOption:
      if (code == BN_CLICKED) UserSelects(c);
      break;
    case Kind::kCheck:
    case Kind::kButton:
      if (code == BN_CLICKED) UserReaction(c);
      break;
    case Kind::kCombo: {
      // While the list is down, moving through it is no choice yet.
      if (code != CBN_SELCHANGE && code != CBN_CLOSEUP) break;
      if (code == CBN_SELCHANGE && Send(c, CB_GETDROPPEDSTATE)) break;
      const int index = static_cast<int>(Send(c, CB_GETCURSEL));
      if (index == c.chosen) break;
      c.chosen = index;
      UserReaction(c);
      break;
    }
    default:
      break;
  }
}

// A picture at a DPI above or below the design's: its pixels spread over
// the box as a scaled drawing would, smoothed rather than blocky.
void DrawScaledPicture(HDC dc, const RECT& box, const PictureImpl& picture, int dpi) {
  const int width = std::min(Scaled(picture.width, dpi), static_cast<int>(box.right - box.left));
  const int height = std::min(Scaled(picture.height, dpi), static_cast<int>(box.bottom - box.top));
  if (width <= 0 || height <= 0) return;
  // The part of the picture that fits the box.
  const int sourceWidth = std::min(picture.width, MulDiv(width, kDesignDpi, dpi));
  const int sourceHeight = std::min(picture.height, MulDiv(height, kDesignDpi, dpi));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int mode = SetStretchBltMode(dc, HALFTONE);
  POINT origin{};
  SetBrushOrgEx(dc, 0, 0, &origin);
  // The rows are top-down, so the picture's top-left corner is its origin.
  StretchDIBits(dc, box.left, box.top, width, height, 0, 0, sourceWidth, sourceHeight,
                picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  SetStretchBltMode(dc, mode);
}

void DrawPicture(const ControlImpl& c, const DRAWITEMSTRUCT& item) {
  FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const PictureImpl* picture = c.pixels.get();
  if (picture == nullptr) return;
  if (c.form != nullptr && c.form->dpi != kDesignDpi) {
    DrawScaledPicture(item.hDC, item.rcItem, *picture, c.form->dpi);
    return;
  }
  const int width =
      std::min(picture->width, static_cast<int>(item.rcItem.right - item.rcItem.left));
  const int height =
      std::min(picture->height, static_cast<int>(item.rcItem.bottom - item.rcItem.top));
  if (width <= 0 || height <= 0) return;
  PutPixels(item.hDC, item.rcItem.left, item.rcItem.top, picture->pixels.data(), picture->width,
            {0, 0, width, height});
}

// The dialogs were laid out in a narrower font than most systems' dialog
// font. A caption that would be cut off is set a little narrower instead,
// down to four fifths of the font's width.
void FitCaption(ControlImpl& c) {
  if (c.hwnd == nullptr || c.form == nullptr) return;
  std::wstring text = WindowText(c.hwnd);
  // What shows: "&" marks the next letter, and "&&" is one "&".
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  RECT client{};
  GetClientRect(c.hwnd, &client);
  HDC dc = GetDC(c.hwnd);
  // The box or circle before the caption (13 pixels at 96 dots an inch),
  // and the gap after it, at the window's DPI.
  const int room = client.right - Scaled(kMarkWidth + kMarkGap, c.form->dpi);
  for (int percent = 100; percent >= 80; percent -= 2) {
    const HFONT font = c.form->Font(false, percent);
    const HGDIOBJ before = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, before);
    if (size.cx <= room || percent == 80) {
      if (percent != 100) SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      break;
    }
  }
  ReleaseDC(c.hwnd, dc);
}

// The control's window rectangle at its form's DPI. A drop-down list is as
// tall as it is with its list down; it shows closed at the height of its
// selection field.
Rect ShownRect(const ControlImpl& c) {
  Rect shown = Scaled(c.design, c.form->dpi);
  if (c.kind == Kind::kCombo) shown.height *= kListRows + 1;
  return shown;
}

// A drop-down list shows closed at the height given: its selection field
// grows or shrinks by the difference, though never below what the list's
// font needs (at larger scales a pixel or two more than the design's).
void CloseComboAt(const ControlImpl& c, int height) {
  RECT window{};
  GetWindowRect(c.hwnd, &window);
  const int closed = window.bottom - window.top;
  const auto field = static_cast<int>(Send(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  if (closed != height && field > 0) {
    Send(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field + height - closed));
  }
}

// A picture box that takes its picture's size: the picture at the form's
// DPI, and the border.
void FitPictureBox(const ControlImpl& c) {
  if (!c.autoSize || c.picture.Empty() || c.hwnd == nullptr || c.form == nullptr) return;
  RECT outer{0, 0, Scaled(c.picture.Width(), c.form->dpi), Scaled(c.picture.Height(), c.form->dpi)};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(c.hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(c.hwnd, GWL_EXSTYLE)));
  SetWindowPos(c.hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK FrameProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  FormImpl* form = FormOfWindow(hwnd);
  if (form != nullptr && ControlMessage(*form, message, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Design {
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
};

// The window each kind of control is. The keyboard reaches every control
// that takes input with Tab; option buttons share one stop per group.
Design DesignOf(Kind kind) {
  switch (kind) {
    case Kind::kFrame:
      return {kFrameClass, 0, WS_EX_CONTROLPARENT};
    case Kind::kOption:
      return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case Kind::kCheck:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0};
    case Kind::kCombo:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0};
    case Kind::kScroll:
      return {L"SCROLLBAR", SBS_HORZ | WS_TABSTOP | WS_GROUP, 0};
    case Kind::kLabel:
      // SS_NOTIFY: a label takes the mouse, so its tool tip can show.
      return {L"STATIC", SS_NOPREFIX | SS_NOTIFY | WS_GROUP, 0};
    case Kind::kPicture:
      return {L"STATIC", SS_OWNERDRAW | SS_NOTIFY | WS_GROUP, WS_EX_CLIENTEDGE};
    case Kind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0};
    case Kind::kText:
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

}  // namespace

// --- What the forms hand over ----------------------------------------------------------

bool ControlMessage(FormImpl& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND: {
      ControlImpl* c = ControlOfWindow(form, reinterpret_cast<HWND>(lParam));
      if (c == nullptr) return false;
      Notified(*c, HIWORD(wParam));
      *result = 0;
      return true;
    }
    case WM_HSCROLL: {
      ControlImpl* c = ControlOfWindow(form, reinterpret_cast<HWND>(lParam));
      if (c == nullptr || c->kind != Kind::kScroll) return false;
      Scroll(*c, LOWORD(wParam));
      *result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      ControlImpl* c = ControlOfWindow(form, item->hwndItem);
      if (c == nullptr || c->kind != Kind::kPicture) return false;
      DrawPicture(*c, *item);
      *result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

bool ControlKey(FormImpl& form, const MSG& message) {
  const auto key = message.wParam;
  ControlImpl* focused = ControlOfWindow(form, GetFocus());
  if (key == VK_RETURN) {
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0) {
      return false;
    }
    // Enter clicks the focused command button, else the default one.
    ControlImpl* button =
        focused != nullptr && focused->kind == Kind::kButton ? focused : form.defaultButton;
    if (button == nullptr || button->hwnd == nullptr || !IsWindowEnabled(button->hwnd) ||
        !IsWindowVisible(button->hwnd)) {
      return false;
    }
    UserReaction(*button);
    return true;
  }
  const bool back = key == VK_LEFT || key == VK_UP;
  const bool ahead = key == VK_RIGHT || key == VK_DOWN;
  if ((!back && !ahead) || focused == nullptr || focused->kind != Kind::kOption) return false;
  // The arrow keys choose among the option buttons of one container, round
  // and round, passing over those that cannot be chosen.
  std::vector<ControlImpl*> options = OptionsBeside(*focused);
  const auto count = static_cast<ptrdiff_t>(options.size());
  const ptrdiff_t at = std::find(options.begin(), options.end(), focused) - options.begin();
  for (ptrdiff_t step = 1; step < count; ++step) {
    ControlImpl* next = options[static_cast<size_t>((at + (ahead ? step : count - step)) % count)];
    if (next->hwnd == nullptr || !IsWindowEnabled(next->hwnd) || !IsWindowVisible(next->hwnd)) {
      continue;
    }
    ::SetFocus(next->hwnd);
    UserSelects(*next);
    break;
  }
  return true;
}

void RescaleControls(FormImpl& form) {
  for (ControlImpl* c : form.controls) {
    if (c->hwnd == nullptr) continue;
    const Rect shown = ShownRect(*c);
    SetWindowPos(c->hwnd, nullptr, shown.x, shown.y, shown.width, shown.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Send(*c, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font(false)), TRUE);
    if (c->groupBox != nullptr) {
      SetWindowPos(c->groupBox, nullptr, 0, 0, shown.width, shown.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(c->groupBox, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font(true)), TRUE);
    }
    if (c->kind == Kind::kOption || c->kind == Kind::kCheck) FitCaption(*c);
    if (c->kind == Kind::kCombo) CloseComboAt(*c, Scaled(c->design, form.dpi).height);
    FitPictureBox(*c);
  }
}

void ControlsGone(FormImpl& form) {
  for (ControlImpl* c : form.controls) {
    c->hwnd = nullptr;
    c->groupBox = nullptr;
  }
  form.focus = nullptr;
}

// --- Picture -------------------------------------------------------------------------

Picture::Picture() = default;

Picture Picture::Load(const std::string& path) {
  Picture picture;
  const std::wstring name = Wide(path);
  // Only plain files: a pipe or a device could keep the reader waiting.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return picture;
  }
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return picture;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromFile(name.c_str(), &bitmap) == Gdiplus::Ok) {
    UINT width = 0;
    UINT height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
    Gdiplus::BitmapData data{};
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (width > 0 && height > 0 && width <= Surface::kMaxSide && height <= Surface::kMaxSide &&
        Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppRGB, &data) == Gdiplus::Ok) {
      auto impl = std::make_shared<PictureImpl>();
      impl->width = static_cast<int>(width);
      impl->height = static_cast<int>(height);
      impl->pixels.resize(static_cast<size_t>(width) * height);
      for (UINT y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
        uint32_t* out = impl->pixels.data() + static_cast<size_t>(y) * width;
        for (UINT x = 0; x < width; ++x) out[x] = row[x] & 0x00FFFFFF;
      }
      Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
      picture.impl_ = std::move(impl);
    }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  Gdiplus::GdiplusShutdown(token);
  return picture;
}

bool Picture::Empty() const { return impl_ == nullptr; }
int Picture::Width() const { return impl_ ? impl_->width : 0; }
int Picture::Height() const { return impl_ ? impl_->height : 0; }

uint32_t Picture::Pixel(int x, int y) const {
  if (!impl_ || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return 0xFFFFFFFF;
  return impl_->pixels[static_cast<size_t>(y) * impl_->width + x];
}

// --- Container and Control -----------------------------------------------------------

Container::Container(Form& form) : form_(&form) {}
Container::Container(Frame& frame) : frame_(&frame) {}

Control::Control(Container container, Rect rect, Kind kind)
    : impl_(std::make_unique<ControlImpl>()) {
  ControlImpl& c = *impl_;
  c.kind = kind;
  if (container.frame_ != nullptr) {
    c.frame = container.frame_->impl_.get();
    c.form = c.frame->form;
  } else {
    c.form = FormImpl::Of(*container.form_);
  }
  if (c.form == nullptr) return;
  FormImpl& form = *c.form;
  const HWND parent = c.frame != nullptr ? c.frame->hwnd : form.hwnd;
  if (parent == nullptr) return;
  const HINSTANCE instance = ModuleOf(form.win32);
  if (kind == Kind::kFrame) {
    RegisterWindowClass(instance, kFrameClass, FrameProcedure, 0,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  }
  Design design = DesignOf(kind);
  if (kind == Kind::kOption) {
    // A run of option buttons in one container is one stop for the Tab
    // key, and the arrow keys move within it.
    const ControlImpl* before = nullptr;
    for (const ControlImpl* other : form.controls) {
      if (other->frame == c.frame) before = other;
    }
    if (before == nullptr || before->kind != Kind::kOption) design.style |= WS_GROUP | WS_TABSTOP;
  }
  c.design = rect;
  const Rect shown = ShownRect(c);
  c.id = form.nextControlId++;
  c.hwnd =
      CreateWindowExW(design.exStyle, design.windowClass, L"", design.style | WS_CHILD | WS_VISIBLE,
                      shown.x, shown.y, shown.width, shown.height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
  if (c.hwnd == nullptr) return;
  form.controls.push_back(&c);
  Send(c, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font(false)), FALSE);
  if (kind == Kind::kCombo) CloseComboAt(c, Scaled(rect, form.dpi).height);
  if (kind == Kind::kScroll) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = c.min;
    info.nMax = c.max;
    SetScrollInfo(c.hwnd, SB_CTL, &info, TRUE);
  }
  if (kind == Kind::kText) Send(c, EM_SETLIMITTEXT, 0);
  if (c.frame != nullptr && c.frame->groupBox != nullptr) {
    // The frame's box stays beneath what it holds, so it never paints or
    // takes clicks over them.
    SetWindowPos(c.frame->groupBox, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ApplyEnabled(c);
}

Control::~Control() {
  ControlImpl& c = *impl_;
  if (c.form != nullptr) {
    FormImpl& form = *c.form;
    std::erase(form.controls, &c);
    if (form.defaultButton == &c) form.defaultButton = nullptr;
    if (form.focus == c.hwnd) form.focus = nullptr;
    if (c.tipShown && form.tooltips != nullptr) {
      TOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      tool.hwnd = GetParent(c.hwnd);
      tool.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
      SendMessageW(form.tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // A frame's window takes the windows of what it holds along.
    for (ControlImpl* inside : form.controls) {
      if (inside->frame == &c) {
        inside->hwnd = nullptr;
        inside->frame = nullptr;
      }
    }
  }
  if (c.hwnd != nullptr) DestroyWindow(c.hwnd);
}

void Control::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  ApplyEnabled(*impl_);
}

bool Control::Enabled() const { return impl_->enabled; }

void Control::SetVisible(bool visible) {
  impl_->visible = visible;
  if (impl_->hwnd != nullptr) ShowWindow(impl_->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Visible() const { return impl_->visible; }

void Control::SetTooltip(const std::string& text) {
  ControlImpl& c = *impl_;
  c.tooltip = text;
  HWND tips = c.form != nullptr && c.hwnd != nullptr ? c.form->Tooltips() : nullptr;
  if (tips == nullptr) return;
  std::wstring wide = Wide(text);
  TOOLINFOW tool{};
  // The size the oldest common controls know, which every version takes.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(c.hwnd);
  tool.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
  tool.lpszText = wide.data();
  if (text.empty()) {
    if (c.tipShown) SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    c.tipShown = false;
  } else if (c.tipShown) {
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    c.tipShown = SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
  }
}

std::string Control::Tooltip() const { return impl_->tooltip; }

void Control::SetFocus() {
  ControlImpl& c = *impl_;
  if (c.hwnd == nullptr || c.form == nullptr) return;
  if (c.form->Active()) {
    ::SetFocus(c.hwnd);
  } else {
    c.form->focus = c.hwnd;
  }
}

bool Control::HasFocus() const {
  const ControlImpl& c = *impl_;
  if (c.hwnd == nullptr || c.form == nullptr) return false;
  if (c.form->Active()) return GetFocus() == c.hwnd;
  return c.form->focus == c.hwnd;
}

Rect Control::Geometry() const {
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr) return {};
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// --- Frame -----------------------------------------------------------------------------

Frame::Frame(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kFrame) {
  ControlImpl& c = *impl_;
  if (c.hwnd == nullptr) return;
  const Rect shown = ShownRect(c);
  c.groupBox = CreateWindowExW(
      0, L"BUTTON", Wide(caption).c_str(), BS_GROUPBOX | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
      0, shown.width, shown.height, c.hwnd, nullptr, ModuleOf(c.form->win32), nullptr);
  SendMessageW(c.groupBox, WM_SETFONT, reinterpret_cast<WPARAM>(c.form->Font(true)), FALSE);
}

std::string Frame::Caption() const { return Utf8(WindowText(impl_->groupBox)); }

// --- OptionButton --------------------------------------------------------------------------

OptionButton::OptionButton(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kOption) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(caption).c_str());
  FitCaption(*impl_);
  impl_->react = [this] {
    auto run = click_;
    if (run) run();
  };
}

void OptionButton::SetValue(bool selected) {
  ControlImpl& c = *impl_;
  if (c.selected == selected) return;
  if (selected) {
    Select(c);
    if (click_) click_();
  } else {
    c.selected = false;
    Send(c, BM_SETCHECK, BST_UNCHECKED);
  }
}

bool OptionButton::Value() const { return Send(*impl_, BM_GETCHECK) == BST_CHECKED; }
std::string OptionButton::Caption() const { return Utf8(WindowText(impl_->hwnd)); }
void OptionButton::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- CheckBox ----------------------------------------------------------------------------

CheckBox::CheckBox(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kCheck) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(caption).c_str());
  FitCaption(*impl_);
  impl_->react = [this] {
    auto run = click_;
    if (run) run();
  };
}

void CheckBox::SetValue(bool ticked) {
  if (Value() == ticked) return;
  Send(*impl_, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED);
  if (click_) click_();
}

bool CheckBox::Value() const { return Send(*impl_, BM_GETCHECK) == BST_CHECKED; }
std::string CheckBox::Caption() const { return Utf8(WindowText(impl_->hwnd)); }
void CheckBox::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- ComboBox ----------------------------------------------------------------------------

ComboBox::ComboBox(Container container, Rect rect) : Control(container, rect, Kind::kCombo) {
  impl_->react = [this] {
    auto run = click_;
    if (run) run();
  };
}

void ComboBox::AddItem(const std::string& text) {
  Send(*impl_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

int ComboBox::ListCount() const { return std::max(0, static_cast<int>(Send(*impl_, CB_GETCOUNT))); }

std::string ComboBox::List(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  const auto length = Send(*impl_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const auto copied =
      Send(*impl_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
  return Utf8(text);
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) {
    throw std::out_of_range("no list entry " + std::to_string(index));
  }
  if (ListIndex() == index) return;
  Send(*impl_, CB_SETCURSEL, static_cast<WPARAM>(index));
  impl_->chosen = index;
  if (click_) click_();
}

int ComboBox::ListIndex() const {
  if (impl_->hwnd == nullptr) return -1;
  const auto index = Send(*impl_, CB_GETCURSEL);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

std::string ComboBox::Text() const { return List(ListIndex()); }
void ComboBox::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- HScrollBar ---------------------------------------------------------------------------

HScrollBar::HScrollBar(Container container, Rect rect) : Control(container, rect, Kind::kScroll) {
  impl_->react = [this] {
    auto run = change_;
    if (run) run();
  };
}

void HScrollBar::SetRange(int min, int max) {
  ControlImpl& c = *impl_;
  // A maximum below the minimum leaves the minimum the only value.
  c.min = min;
  c.max = std::max(min, max);
  if (c.hwnd == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS;
  info.nMin = c.min;
  info.nMax = c.max;
  info.nPos = std::clamp(GetScrollPos(c.hwnd, SB_CTL), c.min, c.max);
  SetScrollInfo(c.hwnd, SB_CTL, &info, TRUE);
}

int HScrollBar::Min() const { return impl_->min; }
int HScrollBar::Max() const { return impl_->max; }

void HScrollBar::SetValue(int value) {
  if (value < impl_->min || value > impl_->max) {
    throw std::out_of_range("scroll bar value " + std::to_string(value));
  }
  if (Value() == value) return;
  if (impl_->hwnd != nullptr) SetScrollPos(impl_->hwnd, SB_CTL, value, TRUE);
  if (change_) change_();
}

int HScrollBar::Value() const {
  return impl_->hwnd != nullptr ? GetScrollPos(impl_->hwnd, SB_CTL) : impl_->min;
}

void HScrollBar::SetSmallChange(int step) { impl_->smallChange = step; }
void HScrollBar::SetLargeChange(int step) { impl_->largeChange = step; }
void HScrollBar::OnChange(std::function<void()> reaction) { change_ = std::move(reaction); }

// --- TextLabel ------------------------------------------------------------------------------

TextLabel::TextLabel(Container container, const std::string& caption, Rect rect,
                     Alignment alignment)
    : Control(container, rect, Kind::kLabel) {
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr) return;
  const LONG_PTR align = alignment == Alignment::kCenter  ? SS_CENTER
                         : alignment == Alignment::kRight ? SS_RIGHT
                                                          : SS_LEFTNOWORDWRAP;
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | align);
  SetWindowTextW(hwnd, Wide(caption).c_str());
}

void TextLabel::SetCaption(const std::string& caption) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(caption).c_str());
}

std::string TextLabel::Caption() const { return Utf8(WindowText(impl_->hwnd)); }

// --- PictureBox -----------------------------------------------------------------------------

PictureBox::PictureBox(Container container, Rect rect) : Control(container, rect, Kind::kPicture) {}

void PictureBox::SetAutoSize(bool on) {
  impl_->autoSize = on;
  SetPicture(impl_->picture);
}

void PictureBox::SetPicture(const Picture& picture) {
  ControlImpl& c = *impl_;
  c.picture = picture;
  c.pixels = picture.impl_;
  if (c.hwnd == nullptr) return;
  // An empty picture leaves the box at its size, all black.
  FitPictureBox(c);
  InvalidateRect(c.hwnd, nullptr, FALSE);
}

Picture PictureBox::CurrentPicture() const { return impl_->picture; }

// --- CommandButton ---------------------------------------------------------------------------

CommandButton::CommandButton(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kButton) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(caption).c_str());
  impl_->react = [this] {
    auto run = click_;
    if (run) run();
  };
}

void CommandButton::SetDefault(bool on) {
  ControlImpl& c = *impl_;
  if (c.isDefault == on || c.form == nullptr) return;
  FormImpl& form = *c.form;
  if (on && form.defaultButton != nullptr && form.defaultButton != &c) {
    // One default button a window.
    ControlImpl& before = *form.defaultButton;
    before.isDefault = false;
    Send(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  c.isDefault = on;
  Send(c, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  if (on) {
    form.defaultButton = &c;
  } else if (form.defaultButton == &c) {
    form.defaultButton = nullptr;
  }
}

bool CommandButton::Default() const { return impl_->isDefault; }
std::string CommandButton::Caption() const { return Utf8(WindowText(impl_->hwnd)); }
void CommandButton::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- TextBox ---------------------------------------------------------------------------------

TextBox::TextBox(Container container, Rect rect) : Control(container, rect, Kind::kText) {}

void TextBox::SetText(const std::string& text) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(text).c_str());
}

std::string TextBox::Text() const { return Utf8(WindowText(impl_->hwnd)); }

}  // namespace vx::platform
