// The native windows of forms on USER and GDI: a dialog at its monitor's
// DPI, a full-screen popup above everything, a window inside another
// program's; the keyboard hook of the message loop.
#include "platform/win32/system_headers.h"
// After the system's main header.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/window/form_core.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::platform {

namespace {

constexpr wchar_t kFormClass[] = L"VexlarForm";
// Posted to a window once it has been shown: the once-shown actions run
// when the system has placed it.
constexpr UINT kShownMessage = WM_APP + 1;
// How often an embedded window looks at its host.
constexpr int kHostWatchMilliseconds = 250;

bool IsFormWindow(HWND hwnd) {
  wchar_t name[32];
  if (GetClassNameW(hwnd, name, 32) == 0 || lstrcmpW(name, kFormClass) != 0) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  return process == GetCurrentProcessId();
}

Rect ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return {0, 0, r.right, r.bottom};
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  if (right <= left || bottom <= top) return;
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// The window that places a window: its parent, or the desktop for a
// top-level one. Geometry is given in that window's client coordinates.
HWND PlacingWindow(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : HWND_DESKTOP;
}

// The character a key types, read without disturbing a dead key that the
// translation of the message still has to see; 0 for none.
int TypedBy(UINT message, WPARAM key, LPARAM details) {
  if (message != WM_KEYDOWN) return 0;
  BYTE state[256] = {};
  GetKeyboardState(state);
  const UINT scan = (static_cast<UINT>(details) >> 16) & 0xFF;
  wchar_t typed[8] = {};
  const int count = ToUnicode(static_cast<UINT>(key), scan, state, typed, 8, 4);
  return count > 0 ? typed[0] : 0;
}

}  // namespace

// --- Making and ending ----------------------------------------------------------------

Win32Window::Win32Window(Win32WindowSystem& system, FormKind kind, WindowEvents& events)
    : system(system), kind(kind), events_(events) {
  const HINSTANCE instance = system.Instance();
  RegisterWindowClass(instance, kFormClass, &Win32Window::Procedure, CS_DBLCLKS,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_TOOLWINDOW;
  int left = 0;
  int top = 0;
  switch (kind) {
    case FormKind::kDialog:
      style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      // Above every other window from the start, as the dialogs stand from
      // their load on. Made topmost only then, a dialog that already owns
      // its tooltips (topmost windows themselves) is put in line after them
      // and stays as it was (seen under Wine).
      exStyle = WS_EX_CONTROLPARENT | WS_EX_TOPMOST;
      left = top = CW_USEDEFAULT;
      dialogOwner_ = system.platform().DialogOwner();
      break;
    case FormKind::kFullScreen:
      // Above everything, and kept off the task bar.
      exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
      break;
    case FormKind::kEmbedded:
      break;
  }
  CreateWindowExW(exStyle, kFormClass, L"", style, left, top, 320, 240, dialogOwner_, nullptr,
                  instance, this);
  if (hwnd == nullptr) return;
  if (kind == FormKind::kDialog) {
    dpi = WindowDpi(hwnd);
    SetIcons();
  }
  if (kind == FormKind::kFullScreen) PlaceOnMonitor();
}

Win32Window::~Win32Window() {
  system.StopTimer(hostWatch_);
  system.StopTimer(hostGoneLater_);
  destroying_ = true;
  if (hwnd != nullptr) DestroyWindow(hwnd);
  for (const auto& [kind, font] : fonts_) DeleteObject(font);
  // The window kept its icons until it went; they are ours to free.
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

Win32Window* Win32Window::Of(HWND hwnd) {
  const HWND desktop = GetDesktopWindow();
  for (HWND h = hwnd; h != nullptr && h != desktop; h = GetAncestor(h, GA_PARENT)) {
    if (IsFormWindow(h)) return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  }
  return nullptr;
}

// --- What the core asks ------------------------------------------------------------------

void Win32Window::Show() {
  if (hwnd == nullptr) return;
  switch (kind) {
    case FormKind::kDialog:
      if (dialogOwner_ != nullptr) {
        // Modal to the window it belongs to, as the system's own dialogs are.
        system.platform().DisableOwner();
        if (!placedOverOwner_) PlaceOverOwner();
      }
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      break;
    case FormKind::kFullScreen: {
      SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      // Black above the cover of its monitor now, which may go; then the
      // keyboard, which a window going could hand elsewhere.
      UpdateWindow(hwnd);
      RECT r{};
      GetWindowRect(hwnd, &r);
      system.Uncover({r.left, r.top, r.right - r.left, r.bottom - r.top});
      SetForegroundWindow(hwnd);
      if (GetActiveWindow() == hwnd) ::SetFocus(hwnd);
      break;
    }
    case FormKind::kEmbedded:
      ShowWindow(hwnd, SW_SHOWNA);
      break;
  }
  PostMessageW(hwnd, kShownMessage, 0, 0);
}

void Win32Window::Hide() {
  if (hwnd != nullptr) ShowWindow(hwnd, SW_HIDE);
}

bool Win32Window::Visible() const {
  return hwnd != nullptr && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Window::SetCaption(const std::string& caption) {
  if (hwnd != nullptr) SetWindowTextW(hwnd, Wide(caption).c_str());
}

void Win32Window::SetClientSize(int width, int height) {
  if (hwnd == nullptr) return;
  designWidth_ = width;
  designHeight_ = height;
  SizeToDesign();
}

void Win32Window::Move(int left, int top) {
  if (hwnd == nullptr) return;
  const Rect client = ClientGeometry();
  const Rect outer = FrameGeometry();
  SetWindowPos(hwnd, nullptr, left - (client.x - outer.x), top - (client.y - outer.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Win32Window::ClientGeometry() const {
  if (hwnd == nullptr) return {};
  POINT origin{0, 0};
  MapWindowPoints(hwnd, PlacingWindow(hwnd), &origin, 1);
  const Rect size = ClientRect(hwnd);
  return {origin.x, origin.y, size.width, size.height};
}

Rect Win32Window::FrameGeometry() const { return FrameRect(hwnd); }

void Win32Window::MoveFrame(int left, int top) {
  if (hwnd == nullptr) return;
  SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetTopmost() {
  if (hwnd == nullptr) return;
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::SetCloseBox(bool on) {
  closeBox_ = on;
  if (hwnd == nullptr || kind != FormKind::kDialog) return;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  style = on ? (style | WS_SYSMENU) : (style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::SetMonitor(int index) {
  monitor_ = index;
  if (hwnd != nullptr && kind == FormKind::kFullScreen) PlaceOnMonitor();
}

void Win32Window::Present(Surface& image) {
  const bool fresh = presented_ != &image;
  presented_ = &image;
  std::vector<Rect> damage = image.TakeDamage();
  if (hwnd == nullptr || !IsWindowVisible(hwnd)) return;  // painting shows it all
  // A new surface: all of it is news, and so is what it leaves uncovered.
  if (fresh) damage = {ClientRect(hwnd)};
  if (damage.empty()) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  Draw(dc, damage);
  ReleaseDC(hwnd, dc);
}

std::unique_ptr<ControlPeer> Win32Window::AddControl(ControlKind kind, ControlPeer* container,
                                                     const Rect& rect, const std::string& caption,
                                                     Alignment alignment, ControlEvents& events) {
  if (this->kind != FormKind::kDialog) {
    throw std::logic_error("the saver's windows hold no controls");
  }
  return std::make_unique<Win32Control>(*this, kind, static_cast<Win32Control*>(container), rect,
                                        caption, alignment, events);
}

// --- Painting -----------------------------------------------------------------------------

void Win32Window::Draw(HDC dc, const std::vector<Rect>& rects) const {
  const HBRUSH background = kind == FormKind::kDialog
                                ? GetSysColorBrush(COLOR_BTNFACE)
                                : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const Surface* shown = presented_ != nullptr && !presented_->Empty() ? presented_ : nullptr;
  const int width = shown != nullptr ? shown->Width() : 0;
  const int height = shown != nullptr ? shown->Height() : 0;
  for (const Rect& r : rects) {
    const int right = r.x + r.width;
    const int bottom = r.y + r.height;
    const Rect inside = Intersect(r, {0, 0, width, height});
    if (inside.width > 0) PutPixels(dc, inside.x, inside.y, shown->Bits(), width, inside);
    // Only what lies beyond the surface needs the window's colour.
    Fill(dc, std::max(r.x, width), r.y, right, bottom, background);
    Fill(dc, r.x, std::max(r.y, height), std::min(right, width), bottom, background);
  }
}

void Win32Window::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const RECT& r = paint.rcPaint;
  Draw(dc, {{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
             static_cast<int>(r.bottom - r.top)}});
  EndPaint(hwnd, &paint);
}

void PutPixels(HDC dc, int x, int y, const uint32_t* pixels, int width, const Rect& r) {
  // The rows of the rectangle make a top-down picture of their own, so no
  // source row has to be counted from the bottom.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -r.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(r.width), static_cast<DWORD>(r.height), r.x, 0, 0,
                    static_cast<UINT>(r.height), pixels + static_cast<size_t>(r.y) * width, &info,
                    DIB_RGB_COLORS);
}

// --- Inside another program's window ------------------------------------------------------

void Win32Window::EmbedInto(intptr_t hostWindow, int width, int height) {
  host_ = reinterpret_cast<HWND>(hostWindow);
  if (hwnd == nullptr) return;
  // A host that is gone already leaves the window unshown; the watch tells
  // the program at its first look.
  if (hostWatch_ == 0) {
    hostWatch_ = system.StartTimer(kHostWatchMilliseconds, [this] { WatchHost(); });
  }
  if (!IsWindow(host_)) return;
  RECT client{};
  GetClientRect(host_, &client);
  hostWidth_ = client.right;
  hostHeight_ = client.bottom;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  style = (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) |
          WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  SetParent(hwnd, host_);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, width, height,
               SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void Win32Window::ResizeEmbedded(int width, int height) {
  if (hwnd == nullptr) return;
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::WatchHost() {
  if (hostGone_) return;
  if (!IsWindow(host_)) {
    HostGone();
    return;
  }
  if (ClientSizeChanged(host_, hostWidth_, hostHeight_)) {
    events_.HostResized(hostWidth_, hostHeight_);
  }
}

void Win32Window::HostGone() {
  if (std::exchange(hostGone_, true)) return;
  system.StopTimer(std::exchange(hostWatch_, 0));
  system.StopTimer(std::exchange(hostGoneLater_, 0));
  // The handler may delete the window: nothing of it is touched after.
  events_.HostDestroyed();
}

// --- The window procedure -----------------------------------------------------------------

LRESULT CALLBACK Win32Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd = nullptr;
    self->tooltips_ = nullptr;
    // The controls' windows went with it.
    for (Win32Control* c : self->controls) {
      c->hwnd = nullptr;
      c->groupBox = nullptr;
    }
    self->focus = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND self = hwnd;
  // The events run last in each case: a handler may unload or even delete
  // the form, after which nothing of the window is touched.
  if (LRESULT result = 0; ForControl(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Painting fills whatever the surface leaves uncovered.
      if (kind != FormKind::kDialog || presented_ != nullptr) return 1;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      pressed_ = true;
      SetCapture(self);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      GetClientRect(self, &client);
      const bool click = pressed_ && PtInRect(&client, at);
      pressed_ = false;
      ReleaseCapture();
      if (click) events_.Clicked(at.x, at.y);
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      pressed_ = false;
      events_.DoubleClicked();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With the keys first the message loop's hook has run the handlers.
      if (!keysFirst_) {
        events_.KeyDown(static_cast<int>(wParam), TypedBy(message, wParam, lParam));
      }
      if (message == WM_SYSKEYDOWN && IsWindow(self)) {
        return DefWindowProcW(self, message, wParam, lParam);
      }
      return 0;
    case WM_CHAR:
      // The key down has told the character already.
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        if (focused != nullptr && IsChild(self, focused)) focus = focused;
        return 0;
      }
      // Activation gives the focus back to the control that had it, rather
      // than to the window itself.
      if (HIWORD(wParam) == 0) RestoreFocus();
      events_.Activated();
      return 0;
    case WM_MOUSEACTIVATE:
      if (kind == FormKind::kEmbedded) return MA_NOACTIVATE;
      break;
    case WM_CLOSE:
      // The close box asks like any other close request; a window without
      // one is left only through its own controls.
      if (closeBox_) events_.CloseRequested();
      return 0;
    case WM_SETCURSOR:
      if (system.CursorHidden()) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case kShownMessage: {
      // A dialog of another program's window is centred over that window
      // when it first shows, wherever the program placed it meanwhile.
      const bool place = dialogOwner_ != nullptr && !placedOverOwner_;
      placedOverOwner_ = true;
      events_.Shown();
      // The actions may have put the window away, the form with it.
      if (Win32Window* still = IsWindow(self) ? Of(self) : nullptr; place && still != nullptr) {
        still->PlaceOverOwner();
      }
      return 0;
    }
    case WM_DPICHANGED:
      if (kind != FormKind::kDialog) break;
      ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      // Not destroyed by us: the window it was embedded in took it along.
      // The program hears of it once the destruction is over.
      if (!destroying_ && kind == FormKind::kEmbedded && hostGoneLater_ == 0) {
        hostGoneLater_ = system.StartTimer(10, [this] { HostGone(); });
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(self, message, wParam, lParam);
}

bool Win32Window::ForControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_COMMAND && message != WM_HSCROLL && message != WM_DRAWITEM) return false;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const HWND from = message == WM_DRAWITEM ? item->hwndItem : reinterpret_cast<HWND>(lParam);
  if (from == nullptr) return false;
  for (Win32Control* c : controls) {
    if (c->hwnd != from) continue;
    *result = 0;
    // The control may be gone once it has told the core.
    if (message == WM_COMMAND) c->Notified(HIWORD(wParam));
    if (message == WM_HSCROLL) c->Scrolled(LOWORD(wParam));
    if (message == WM_DRAWITEM) {
      c->DrawPicture(*item);
      *result = TRUE;
    }
    return true;
  }
  return false;
}

bool Win32Window::KeysFirst(const MSG& message) {
  const HWND window = hwnd;
  events_.KeyDown(static_cast<int>(message.wParam),
                  TypedBy(message.message, message.wParam, message.lParam));
  // A window its key handler put away takes no more of that key.
  return !IsWindow(window) || !IsWindowVisible(window);
}

// --- Shared by the backend's windows ----------------------------------------------------

HWND DialogOwnedBy(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        wchar_t name[32];
        if (GetWindow(window, GW_OWNER) != s.owner || !IsWindowVisible(window) ||
            GetClassNameW(window, name, 32) == 0 || lstrcmpW(name, kFormClass) != 0) {
          return TRUE;
        }
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

Rect FrameRect(HWND hwnd) {
  if (hwnd == nullptr) return {};
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, PlacingWindow(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool ClientSizeChanged(HWND hwnd, int& width, int& height) {
  RECT r{};
  GetClientRect(hwnd, &r);
  if (r.right == width && r.bottom == height) return false;
  width = r.right;
  height = r.bottom;
  return true;
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT style,
                         HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

Win32Window& Win32WindowOf(const Form& form) {
  auto* window = dynamic_cast<Win32Window*>(&NativeOf(form));
  if (window == nullptr) throw std::logic_error("not a window of the Windows backend");
  return *window;
}

Win32Control& Win32ControlOf(const Control& control) {
  auto* peer = dynamic_cast<Win32Control*>(&PeerOf(control));
  if (peer == nullptr) throw std::logic_error("not a control of the Windows backend");
  return *peer;
}

}  // namespace vx::platform
