// The window toolkit on USER and GDI: forms, timers, the cursor, the screen
// and the keyboard hook of the message loop.
#include "platform/win32/forms_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vx::platform {

namespace {

constexpr wchar_t kFormClass[] = L"VexlarForm";
constexpr wchar_t kMessageClass[] = L"VexlarMessages";

// Timers tick at most this often, as the system timers the program was
// made for do.
constexpr int kShortestInterval = 10;
// How often an embedded window looks at its host.
constexpr int kHostWatchMilliseconds = 250;
// Timer ids count per window, so the timers and the host watch can share this one: each has a
// message window of its own.
constexpr UINT_PTR kTickTimer = 1;

// The process is checked along with the class name because callers go on to read a FormImpl
// pointer from the window. Another running copy of the program registers the same class name, but
// its pointer means nothing in this process.
bool IsFormWindow(HWND hwnd) {
  wchar_t name[32];
  if (GetClassNameW(hwnd, name, 32) == 0 || lstrcmpW(name, kFormClass) != 0) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  return process == GetCurrentProcessId();
}

// Ties a window to its FormImpl. The pointer handed to CreateWindowExW arrives with WM_NCCREATE
// and is kept in the window's user data, so hwnd is already set for the messages sent during the
// rest of the creation. Messages that come before that find no pointer and get the default
// treatment.
LRESULT CALLBACK FormProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* impl = static_cast<FormImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    impl->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
  }
  auto* impl = reinterpret_cast<FormImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (impl == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The last message a window gets. The FormImpl can outlive its window, as when a host takes an
  // embedded form along, so the handles are cleared here. The tooltip window is owned by this one
  // and goes with it.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    impl->hwnd = nullptr;
    impl->tooltips = nullptr;
    ControlsGone(*impl);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return impl->Procedure(message, wParam, lParam);
}

Rect ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return {0, 0, r.right, r.bottom};
}

Rect Intersection(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  if (right <= left || bottom <= top) return;
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// The window that places a window: its parent, or the desktop for a
// top-level one. Geometry is given in that window's client coordinates.
HWND PlacingWindow(HWND hwnd) {
  // For an owned top-level window GetParent would answer with the owner, which does not place it,
  // so the child style decides first.
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : HWND_DESKTOP;
}

}  // namespace

HINSTANCE ModuleOf(const Win32Platform& win32) {
  return win32.instance != nullptr ? win32.instance : GetModuleHandleW(nullptr);
}

// --- MessageWindow ---------------------------------------------------------------

MessageWindow::MessageWindow(HINSTANCE instance, Handler handler) : handler_(std::move(handler)) {
  RegisterWindowClass(instance, kMessageClass, &MessageWindow::Procedure, 0, nullptr);
  // A message-only window: it is not shown and gets no broadcasts. The pointer to this object is
  // stored after creation, so the creation messages pass by the handler. If creation fails, hwnd_
  // stays null and the other methods do nothing.
  hwnd_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                          nullptr);
  if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The link is cut first, so that nothing sent during the destruction reaches the handler.
// DestroyWindow also ends the window's timers and drops its queued messages, so no call comes in
// later.
MessageWindow::~MessageWindow() {
  if (hwnd_ == nullptr) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

// Starting an id that is already running replaces that timer, and its wait begins again from zero.
void MessageWindow::StartTimer(UINT_PTR id, int milliseconds) {
  if (hwnd_ != nullptr) SetTimer(hwnd_, id, static_cast<UINT>(milliseconds), nullptr);
}

void MessageWindow::StopTimer(UINT_PTR id) {
  if (hwnd_ != nullptr) KillTimer(hwnd_, id);
}

// Procedure passes on WM_TIMER and messages from WM_APP up; a lower number posted here would not
// reach the handler.
void MessageWindow::Post(UINT message, WPARAM wParam) {
  if (hwnd_ != nullptr) PostMessageW(hwnd_, message, wParam, 0);
}

LRESULT CALLBACK MessageWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && (message == WM_TIMER || message >= WM_APP)) {
    // The handler may destroy this window's owner: it runs from a copy, and
    // nothing of the owner is touched afterwards.
    Handler handler = self->handler_;
    if (handler) handler(message, wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// --- FormImpl ----------------------------------------------------------------------

FormImpl::FormImpl(Form* owner, Win32Platform& win32, FormKind kind)
    : owner(owner), win32(win32), kind(kind) {
  const HINSTANCE instance = ModuleOf(win32);
  RegisterWindowClass(instance, kFormClass, FormProcedure, CS_DBLCLKS,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_TOOLWINDOW;
  int left = 0;
  int top = 0;
  switch (kind) {
    case FormKind::kDialog:
      style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      exStyle = WS_EX_CONTROLPARENT;
      left = top = CW_USEDEFAULT;
      // Has to be known before the window is made: CreateWindowExW takes the owner, and the system
      // then keeps the dialog above it.
      dialogOwner = win32.DialogOwner();
      break;
    case FormKind::kFullScreen:
      // Above everything, and kept off the task bar.
      exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
      break;
    case FormKind::kEmbedded:
      break;
  }
  // The returned handle is not needed, since FormProcedure stores it in hwnd while the call runs.
  // After a failed creation hwnd is null, which is why the methods test it before use.
  CreateWindowExW(exStyle, kFormClass, L"", style, left, top, 320, 240, dialogOwner, nullptr,
                  instance, this);
  win32.forms.push_back(this);
  if (kind == FormKind::kDialog && hwnd != nullptr) {
    // The DPI depends on the monitor the window landed on, so it is read once the window exists,
    // and before SetIcons, which sizes the icons by it.
    dpi = WindowDpi(hwnd);
    SetIcons();
  }
}

// The order matters. Timers can outlive the form, so each is stopped and loses its pointer to it
// first. The destroying flag is set before DestroyWindow, so that WM_DESTROY does not report a
// lost host. Fonts and icons go last, when no window uses them any more.
FormImpl::~FormImpl() {
  std::erase(win32.forms, this);
  for (TimerImpl* timer : timers) {
    KillTimerOf(timer);
  }
  destroying = true;
  if (hwnd != nullptr) DestroyWindow(hwnd);
  helper.reset();
  for (const auto& [kind, font] : fonts) DeleteObject(font);
  // The window kept its icons until it went; they are ours to free.
  if (bigIcon != nullptr) DestroyIcon(bigIcon);
  if (smallIcon != nullptr) DestroyIcon(smallIcon);
}

// Makes each font on first request and keeps it by weight and width. The form owns the handles:
// ChangeDpi and the destructor delete them, so a caller must ask again after a change of DPI. The
// reference to the slot is held across the inner call of Font, which may add an entry, so the
// container must not move its elements when it grows.
HFONT FormImpl::Font(bool bold, int widthPercent) {
  HFONT& made = fonts[{bold, widthPercent}];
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
    // An average width of 7 at 80 percent gives 560 / 100 = 5. The lower bound is 1 because a
    // width of 0 tells GDI to choose the normal width itself.
    face.lfWidth = std::max(1L, text.tmAveCharWidth * widthPercent / 100);
  }
  made = CreateFontIndirectW(&face);
  return made;
}

void FormImpl::SetIcons() {
  const HINSTANCE instance = ModuleOf(win32);
  // Loaded without LR_SHARED, so every handle is the form's own and has to be destroyed by it.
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
  if (bigIcon != nullptr) DestroyIcon(bigIcon);
  if (smallIcon != nullptr) DestroyIcon(smallIcon);
  bigIcon = big;
  smallIcon = small;
}

void FormImpl::ChangeDpi(int newDpi, const RECT& suggested) {
  if (newDpi != dpi && newDpi > 0) {
    // Set before anything else, since Font and SetIcons read it. Emptying the font cache next
    // makes Font build new handles instead of returning those for the old DPI.
    dpi = newDpi;
    // The controls take the new fonts before the old ones go.
    const auto oldFonts = std::exchange(fonts, {});
    RescaleControls(*this);
    for (const auto& [kind, font] : oldFonts) DeleteObject(font);
    SetIcons();
  }
  // Where the system suggests; the size is the design's, which the
  // suggestion only comes near.
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // A window that was given no design size keeps the suggested one.
  if (designWidth >= 0) SizeToDesign();
}

// Works out the outer size from the wanted client size, applies it, then measures what came of it.
// A design of 400 by 300 at 144 DPI asks for a client area of 600 by 450. The window's place is
// left alone.
void FormImpl::SizeToDesign() {
  const int width = Scaled(designWidth, dpi);
  const int height = Scaled(designHeight, dpi);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  // The frame is the system's, drawn at the window's DPI whatever the
  // client area is scaled by.
  const RECT outer = FrameAround({0, 0, width, height}, style, exStyle, WindowDpi(hwnd));
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, flags);
  // A caption that wraps, or a frame the system draws its own way, leaves
  // the client area off by what it took: that is added once more.
  const Rect client = ClientRect(hwnd);
  // If 450 was wanted and the client area came out 430 high, the outer height grows by the missing
  // 20.
  if (client.width != width || client.height != height) {
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.width,
                 outer.bottom - outer.top + height - client.height, flags);
  }
}

void FormImpl::PlaceOverOwner() {
  RECT over{};
  RECT self{};
  if (dialogOwner == nullptr || hwnd == nullptr || !GetWindowRect(dialogOwner, &over) ||
      !GetWindowRect(hwnd, &self)) {
    return;
  }
  const int width = self.right - self.left;
  const int height = self.bottom - self.top;
  // An owner from 100 to 500 and a dialog 300 wide give 100 + (400 - 300) / 2 = 150. A dialog
  // wider than its owner sticks out equally on both sides.
  int left = over.left + (over.right - over.left - width) / 2;
  int top = over.top + (over.bottom - over.top - height) / 2;
  // Wholly on the owner's monitor where it fits, its title bar always.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dialogOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    // The outer max lets the left and top edges win when the dialog does not fit. With a work area
    // from 0 to 1000 and a width of 1200, the min gives at most -200 and the max brings that back
    // to 0.
    left = std::max<int>(work.left, std::min<int>(left, work.right - width));
    top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
  }
  SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Made on first use and owned by the form's window, so the system destroys it along with the form.
// Once the form's window is gone the answer is null.
HWND FormImpl::Tooltips() {
  if (tooltips == nullptr && hwnd != nullptr) {
    // Plain text: no "&" taken for a mnemonic, no tab expanded.
    tooltips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, ModuleOf(win32), nullptr);
  }
  return tooltips;
}

// GetActiveWindow knows the windows of the calling thread and answers with a top-level one, so
// this is false while another program is in front, and for a form embedded as a child.
bool FormImpl::Active() const { return hwnd != nullptr && GetActiveWindow() == hwnd; }

void FormImpl::RunOnceShown() {
  // The list is taken out before it runs. An action that calls OnceShown adds to the new list, not
  // to the one being walked, and a second message in the queue does not run the same actions
  // again.
  auto actions = std::exchange(onceShown, {});
  for (const auto& action : actions) win32.RunHandler(action);
}

// The remembered handle may be out of date: the control can have been destroyed, hidden or
// disabled since, or the handle given to some other window, which the child test catches. A dialog
// then falls back to its first tab stop, other kinds to the window itself.
void FormImpl::RestoreFocus() {
  HWND target = focus;
  if (target != nullptr && (!IsWindow(target) || !IsChild(hwnd, target) ||
                            !IsWindowVisible(target) || !IsWindowEnabled(target))) {
    target = nullptr;
  }
  if (target == nullptr && kind == FormKind::kDialog)
    target = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  ::SetFocus(target != nullptr ? target : hwnd);
}

// Splits each rectangle into up to three parts that do not overlap, so no pixel is drawn twice and
// nothing flickers. With a surface of 640 by 480 and a rectangle of 800 by 600, the picture comes
// first, then the strip from 640 to 800 at full height, then the strip below the picture up to
// 640. Without a surface, width and height are 0 and the first strip covers everything.
void FormImpl::Draw(HDC dc, const std::vector<Rect>& rects) const {
  const HBRUSH background = kind == FormKind::kDialog
                                ? GetSysColorBrush(COLOR_BTNFACE)
                                : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const Surface* shown = presented != nullptr && !presented->Empty() ? presented : nullptr;
  const int width = shown != nullptr ? shown->Width() : 0;
  const int height = shown != nullptr ? shown->Height() : 0;
  for (const Rect& r : rects) {
    const int right = r.x + r.width;
    const int bottom = r.y + r.height;
    const Rect inside = Intersection(r, {0, 0, width, height});
    if (inside.width > 0) PutPixels(dc, inside.x, inside.y, shown->Bits(), width, inside);
    // Only what lies beyond the surface needs the window's colour.
    Fill(dc, std::max(r.x, width), r.y, right, bottom, background);
    Fill(dc, r.x, std::max(r.y, height), std::min(right, width), bottom, background);
  }
}

void FormImpl::Paint() {
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as painted; without it the system would keep sending WM_PAINT.
  HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const RECT& r = paint.rcPaint;
  Draw(dc, {{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
             static_cast<int>(r.bottom - r.top)}});
  EndPaint(hwnd, &paint);
}

// Runs on the helper's timer. The new size is stored before the handler is called, so a look taken
// while the handler runs does not report it again. The action is copied because the handler may
// replace it.
void FormImpl::WatchHost() {
  if (hostGone) return;
  if (!IsWindow(host)) {
    HostGone();
    return;
  }
  RECT r{};
  GetClientRect(host, &r);
  if (r.right == hostWidth && r.bottom == hostHeight) return;
  hostWidth = r.right;
  hostHeight = r.bottom;
  if (!hostResized) return;
  auto action = hostResized;
  win32.RunHandler([&action, width = hostWidth, height = hostHeight] { action(width, height); });
}

// Reached from the watch's timer and from the message WM_DESTROY posts. Whichever comes first sets
// hostGone, so the program is told once.
void FormImpl::HostGone() {
  if (hostGone) return;
  hostGone = true;
  if (helper) helper->StopTimer(kTickTimer);
  if (!hostDestroyed) return;
  auto action = hostDestroyed;
  win32.RunHandler(action);
}

LRESULT FormImpl::Procedure(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept in a local because a handler may delete the form, and the calls after it still need the
  // handle.
  const HWND self = hwnd;
  LRESULT result = 0;
  if (ControlMessage(*this, message, wParam, lParam, &result)) return result;
  // Handlers run last in each case: one may unload or even delete the form,
  // after which nothing of it is touched.
  Form* form = owner;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Painting fills whatever the surface leaves uncovered.
      if (kind != FormKind::kDialog || presented != nullptr) return 1;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // With the capture, the release arrives here even when the mouse has left the window, so
      // every press gets its end.
      pressed = true;
      SetCapture(self);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      // The coordinates are signed: a release five pixels left of the window arrives as 0xFFFB,
      // which the cast turns into -5. Without it the value would be 65531.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      GetClientRect(self, &client);
      // Judged before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so clears pressed.
      const bool click = pressed && PtInRect(&client, at);
      pressed = false;
      ReleaseCapture();
      if (click && loaded) win32.RunHandler([form] { form->OnClick(); });
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed = false;
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // The second press of a double click arrives as this message instead of a button-down. With
      // pressed false, the release that follows is not taken for another click.
      pressed = false;
      if (loaded) win32.RunHandler([form] { form->OnDoubleClick(); });
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With the keys first the message loop's hook has run the handlers.
      if (loaded && !keysFirst) {
        const int key = static_cast<int>(wParam);
        win32.RunHandler([form, key] { form->OnKeyDown(key); });
      }
      // The default handling still sees keys pressed with Alt, since it turns them into system
      // commands such as Alt+F4.
      if (message == WM_SYSKEYDOWN) return DefWindowProcW(self, message, wParam, lParam);
      return 0;
    case WM_CHAR:
      if (loaded && !keysFirst) {
        const int code = static_cast<int>(wParam);
        win32.RunHandler([form, code] { form->OnKeyPress(code); });
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        // Kept for RestoreFocus. When the form itself has the focus, the control remembered
        // earlier stays.
        if (focused != nullptr && IsChild(self, focused)) focus = focused;
        return 0;
      }
      // Activation gives the focus back to the control that had it, rather
      // than to the window itself.
      if (HIWORD(wParam) == 0) RestoreFocus();
      if (loaded) win32.RunHandler([form] { form->OnActivate(); });
      return 0;
    case WM_MOUSEACTIVATE:
      // A click in the embedded window still arrives but does not take the activation from the
      // host.
      if (kind == FormKind::kEmbedded) return MA_NOACTIVATE;
      break;
    case WM_CLOSE:
      // The close box asks like any other close request; a window without
      // one is left only through its own controls.
      if (closeBox) win32.RunHandler([form] { form->Unload(); });
      // Not passed on, because the default handling would destroy the window, while Unload merely
      // hides it and leaves the form ready to load again.
      return 0;
    case WM_SETCURSOR:
      // The system asks again with each mouse move; the default answer would bring back the
      // class's arrow. TRUE ends the matter here.
      if (win32.cursorCount < 0) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case kOnceShownMessage: {
      // A dialog of another program's window is centred over that window
      // when it first shows, wherever the program placed it meanwhile.
      const bool place = dialogOwner != nullptr && !placedOverOwner;
      // Settled before the actions run, since one of them may delete the form. Later messages find
      // the flag set and leave the dialog where the user has moved it.
      placedOverOwner = true;
      RunOnceShown();
      // The actions may have put the window away, the form with it.
      if (FormImpl* still = IsWindow(self) ? FormOfWindow(self) : nullptr; place && still) {
        still->PlaceOverOwner();
      }
      return 0;
    }
    case WM_DPICHANGED:
      if (kind != FormKind::kDialog) break;
      ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    // A message posted to the dying window would be lost with it, so the news goes to the helper,
    // which is a window of its own. The destructor's own DestroyWindow is told apart by the
    // destroying flag.
    case WM_DESTROY:
      // Not destroyed by us: the window it was embedded in took it along.
      // What that runs waits until the destruction is over.
      if (!destroying && helper) helper->Post(kHostGoneMessage);
      break;
    default:
      break;
  }
  return DefWindowProcW(self, message, wParam, lParam);
}

// Runs the key handlers ahead of the controls and answers true when the message is used up.
// Procedure leaves out its own handler calls while keysFirst is set, so a key is not reported
// twice. Keys with Alt, which come as WM_SYSKEYDOWN, give OnKeyDown but no characters.
bool FormImpl::KeysFirst(const MSG& message) {
  const HWND window = hwnd;
  const int key = static_cast<int>(message.wParam);
  // The characters the key types, read without disturbing a dead key the
  // translation of the message still has to see.
  wchar_t typed[8] = {};
  int count = 0;
  if (message.message == WM_KEYDOWN) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    const UINT scan = (static_cast<UINT>(message.lParam) >> 16) & 0xFF;
    // A dead key gives a negative count, which is taken as no characters.
    count = std::max(0, ToUnicode(static_cast<UINT>(key), scan, state, typed, 8, 4));
  }
  Form* form = owner;
  // Starts from the window handle and looks the form up afresh, as a handler may have deleted it.
  // It is asked before each character, so the form pointer is not used once the form is gone or
  // unloaded.
  auto still = [window] {
    FormImpl* impl = IsWindow(window) ? FormOfWindow(window) : nullptr;
    return impl != nullptr && impl->hwnd == window && impl->loaded;
  };
  win32.RunHandler([&] {
    form->OnKeyDown(key);
    for (int i = 0; i < count && still(); ++i) form->OnKeyPress(typed[i]);
  });
  // A window its key handler put away takes no more of that key.
  return !still() || !IsWindowVisible(window);
}

// Climbs from a control to the form that holds it, or gives null. GA_PARENT follows parents and
// not owners, so a separate window the form owns is not taken for part of it.
FormImpl* FormOfWindow(HWND hwnd) {
  const HWND desktop = GetDesktopWindow();
  for (HWND h = hwnd; h != nullptr && h != desktop; h = GetAncestor(h, GA_PARENT)) {
    if (IsFormWindow(h)) return reinterpret_cast<FormImpl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  }
  return nullptr;
}

// The rectangle must lie within the surface; nothing is clipped here, so callers cut it first.
// With a width of 640 and a rectangle at 10, 20 of 100 by 50, reading starts 20 * 640 = 12800
// pixels in, takes 50 rows and skips 10 pixels in each.
void PutPixels(HDC dc, int x, int y, const uint32_t* pixels, int width, const Rect& r) {
  // The rows of the rectangle make a top-down picture of their own, so no
  // source row has to be counted from the bottom.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height tells GDI that the top row comes first.
  info.bmiHeader.biHeight = -r.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(r.width), static_cast<DWORD>(r.height), r.x, 0, 0,
                    static_cast<UINT>(r.height), pixels + static_cast<size_t>(r.y) * width, &info,
                    DIB_RGB_COLORS);
}

// --- Form --------------------------------------------------------------------------

Form::Form(Platform& platform, FormKind kind)
    : platform_(platform), impl_(std::make_unique<FormImpl>(this, Win32(platform), kind)) {}

// A form deleted while loaded gives its place in the count back here; Unload has done so already
// for the others.
Form::~Form() {
  if (impl_->loaded) --impl_->win32.loadedForms;
}

void Form::Load() {
  if (impl_->loaded) return;
  // Set before OnLoad, so a nested Load or Show from there does not load twice, and the timers
  // below, which need a loaded form, can start.
  impl_->loaded = true;
  ++impl_->win32.loadedForms;
  if (impl_->kind == FormKind::kFullScreen && impl_->hwnd != nullptr) {
    const std::vector<Rect> monitors = impl_->win32.Monitors();
    // An index without a monitor leaves the window where it is.
    if (impl_->monitor >= 0 && impl_->monitor < static_cast<int>(monitors.size())) {
      const Rect& m = monitors[static_cast<size_t>(impl_->monitor)];
      SetWindowPos(impl_->hwnd, HWND_TOPMOST, m.x, m.y, m.width, m.height, SWP_NOACTIVATE);
    }
  }
  for (TimerImpl* timer : impl_->timers) ApplyTimer(timer);
  OnLoad();
}

bool Form::Loaded() const { return impl_->loaded; }

void Form::Show() {
  Load();
  const HWND hwnd = impl_->hwnd;
  // OnLoad may have unloaded the form again; then there is nothing to show.
  if (!impl_->loaded || hwnd == nullptr) return;
  bool placeOverOwner = false;
  switch (impl_->kind) {
    case FormKind::kDialog:
      if (impl_->dialogOwner != nullptr) {
        // Modal to the window it belongs to, as the system's own dialogs are.
        impl_->win32.DisableOwner();
        // Placed before it appears, so that it does not jump into view, and once more by the
        // posted message, when the first actions may have changed its size.
        placeOverOwner = !impl_->placedOverOwner;
        if (placeOverOwner) impl_->PlaceOverOwner();
      }
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      break;
    case FormKind::kFullScreen:
      SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      SetForegroundWindow(hwnd);
      // The system may refuse to bring the window to the front; the focus is set just when it did
      // become active.
      if (GetActiveWindow() == hwnd) ::SetFocus(hwnd);
      break;
    case FormKind::kEmbedded:
      ShowWindow(hwnd, SW_SHOWNA);
      break;
  }
  // Posted rather than called, so the actions run from the message loop after Show has returned.
  if (!impl_->onceShown.empty() || placeOverOwner) PostMessageW(hwnd, kOnceShownMessage, 0, 0);
}

void Form::Hide() {
  if (impl_->hwnd != nullptr) ShowWindow(impl_->hwnd, SW_HIDE);
}

// Reads the form's own style bit, so an embedded form counts as visible even while its host is
// hidden. IsWindowVisible, used in Present, would say no.
bool Form::Visible() const {
  return impl_->hwnd != nullptr && (GetWindowLongPtrW(impl_->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// OnQueryUnload can refuse. The window is hidden, not destroyed, so the form can be loaded again.
// WindowGone comes last, when the form is no longer counted as loaded.
void Form::Unload() {
  if (!impl_->loaded) return;
  if (!OnQueryUnload()) return;
  OnUnload();
  // OnUnload may have called Unload itself; going on would lower the count twice.
  if (!impl_->loaded) return;
  impl_->loaded = false;
  for (TimerImpl* timer : impl_->timers) ApplyTimer(timer);
  Hide();
  Win32Platform& win32 = impl_->win32;
  --win32.loadedForms;
  win32.WindowGone();
}

void Form::SetCaption(const std::string& caption) {
  if (impl_->hwnd != nullptr) SetWindowTextW(impl_->hwnd, Wide(caption).c_str());
}

std::string Form::Caption() const {
  if (impl_->hwnd == nullptr) return {};
  // One place more than the length, for the closing zero that GetWindowTextW writes; the resize
  // then cuts to what was copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(impl_->hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(impl_->hwnd, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

void Form::SetClientSize(int width, int height) {
  if (impl_->hwnd == nullptr) return;
  // Kept in design units, so that ChangeDpi can work the size out afresh without rounding errors
  // adding up.
  impl_->designWidth = width;
  impl_->designHeight = height;
  impl_->SizeToDesign();
}

// Takes the place of the client area, not of the frame. If the client area is at 108, 131 and the
// frame at 100, 100, a move to 50, 60 puts the frame at 42, 29.
void Form::Move(int left, int top) {
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr) return;
  const Rect client = ClientGeometry();
  const Rect outer = FrameGeometry();
  SetWindowPos(hwnd, nullptr, left - (client.x - outer.x), top - (client.y - outer.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Form::ClientGeometry() const {
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr) return {};
  POINT origin{0, 0};
  MapWindowPoints(hwnd, PlacingWindow(hwnd), &origin, 1);
  const Rect size = ClientRect(hwnd);
  return {origin.x, origin.y, size.width, size.height};
}

Rect Form::FrameGeometry() const {
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr) return {};
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The rectangle is passed as two points, its top left and bottom right corners.
  MapWindowPoints(HWND_DESKTOP, PlacingWindow(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Form::MoveFrame(int left, int top) {
  if (impl_->hwnd == nullptr) return;
  SetWindowPos(impl_->hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetTopmost() {
  if (impl_->hwnd == nullptr) return;
  SetWindowPos(impl_->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::SetCloseBox(bool on) {
  // Remembered as well as shown, because WM_CLOSE can arrive by other ways than the box and is
  // checked against this.
  impl_->closeBox = on;
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr || impl_->kind != FormKind::kDialog) return;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  style = on ? (style | WS_SYSMENU) : (style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  // The system keeps frame data cached; SWP_FRAMECHANGED makes it apply the new style.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetKeysFirst(bool on) { impl_->keysFirst = on; }

void Form::OnceShown(std::function<void()> action) {
  impl_->onceShown.push_back(std::move(action));
  // A form not yet visible gets this message from Show.
  if (Visible()) PostMessageW(impl_->hwnd, kOnceShownMessage, 0, 0);
}

intptr_t Form::NativeId() const { return reinterpret_cast<intptr_t>(impl_->hwnd); }

void Form::SetMonitor(int index) { impl_->monitor = index; }

void Form::Present(Surface& image) {
  const bool fresh = impl_->presented != &image;
  // The surface is not copied: Paint reads it again later, so it must live as long as the form may
  // show it.
  impl_->presented = &image;
  // Taken even when the window is hidden, so that old damage does not pile up.
  std::vector<Rect> damage = image.TakeDamage();
  const HWND hwnd = impl_->hwnd;
  if (hwnd == nullptr || !IsWindowVisible(hwnd)) return;  // painting shows it all
  // A new surface: all of it is news, and so is what it leaves uncovered.
  if (fresh) damage = {ClientRect(hwnd)};
  if (damage.empty()) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  impl_->Draw(dc, damage);
  ReleaseDC(hwnd, dc);
}

void Form::EmbedInto(intptr_t hostWindow, int width, int height) {
  const HWND hwnd = impl_->hwnd;
  const auto host = reinterpret_cast<HWND>(hostWindow);
  impl_->host = host;
  if (hwnd == nullptr) return;
  if (!impl_->helper) {
    FormImpl* impl = impl_.get();
    impl_->helper =
        std::make_unique<MessageWindow>(ModuleOf(impl_->win32), [impl](UINT message, WPARAM) {
          if (message == kHostGoneMessage) impl->HostGone();
          if (message == WM_TIMER) impl->WatchHost();
        });
  }
  // A host that is gone already leaves the window unshown; the watch tells
  // the program at its first look.
  impl_->helper->StartTimer(kTickTimer, kHostWatchMilliseconds);
  if (!IsWindow(host)) return;
  RECT client{};
  GetClientRect(host, &client);
  // Recorded now, so the watch's first look does not report the starting size as a change.
  impl_->hostWidth = client.right;
  impl_->hostHeight = client.bottom;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // The system wants the child style in place of the popup one before SetParent is called.
  style = (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) |
          WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  SetParent(hwnd, host);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, width, height,
               SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void Form::ResizeEmbedded(int width, int height) {
  if (impl_->hwnd == nullptr) return;
  SetWindowPos(impl_->hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::OnHostDestroyed(std::function<void()> action) {
  impl_->hostDestroyed = std::move(action);
}

void Form::OnHostResized(std::function<void(int, int)> action) {
  impl_->hostResized = std::move(action);
}

// --- Timer -------------------------------------------------------------------------

struct TimerImpl {
  TimerImpl(Win32Platform& win32, std::function<void()> onTick)
      : tick(std::move(onTick)), window(ModuleOf(win32), [this, &win32](UINT message, WPARAM) {
          if (message != WM_TIMER) return;
          // The tick may delete its own timer: it runs from a copy.
          auto run = tick;
          win32.RunHandler(run);
        }) {}

  std::function<void()> tick;
  // Declared after tick and so destroyed before it: the timer has ended by the time its action
  // goes.
  MessageWindow window;
  FormImpl* form = nullptr;
  bool ownWindow = true;  // false: the timer belongs to no window
  int interval = 0;
  bool enabled = false;
};

// The one place that decides whether a timer runs, called after each change of what it depends on.
// An interval of 5 ticks every 10 milliseconds, an interval of 0 not at all. Each call for a
// running timer starts its wait anew.
void ApplyTimer(TimerImpl* timer) {
  const bool ticking = timer->enabled && timer->interval > 0 &&
                       (!timer->ownWindow || (timer->form != nullptr && timer->form->loaded));
  if (ticking) {
    timer->window.StartTimer(kTickTimer, std::max(timer->interval, kShortestInterval));
  } else {
    timer->window.StopTimer(kTickTimer);
  }
}

// Leaves the form's list alone, since the form's destructor is walking it at that moment.
void KillTimerOf(TimerImpl* timer) {
  timer->form = nullptr;
  ApplyTimer(timer);
}

Timer::Timer(Form& owner, std::function<void()> onTick)
    : impl_(std::make_unique<TimerImpl>(owner.impl_->win32, std::move(onTick))) {
  impl_->form = owner.impl_.get();
  impl_->form->timers.push_back(impl_.get());
}

Timer::Timer(Platform& platform, std::function<void()> onTick)
    : impl_(std::make_unique<TimerImpl>(Win32(platform), std::move(onTick))) {
  impl_->ownWindow = false;
}

Timer::~Timer() {
  // Null when the form went first or the timer had none; otherwise the form must not keep a
  // pointer to it.
  if (impl_->form != nullptr) std::erase(impl_->form->timers, impl_.get());
}

void Timer::SetInterval(int milliseconds) {
  impl_->interval = std::max(0, milliseconds);
  ApplyTimer(impl_.get());
}

int Timer::Interval() const { return impl_->interval; }

void Timer::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  ApplyTimer(impl_.get());
}

bool Timer::Enabled() const { return impl_->enabled; }

// --- The screen, the cursor, the message loop -------------------------------------

intptr_t RootWindowId(Platform&) { return reinterpret_cast<intptr_t>(GetDesktopWindow()); }

Rect PrimaryScreenGeometry(Platform&) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return {};
  const RECT& r = info.rcMonitor;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// From 0, hiding twice gives -1 and -2, and the system is told at the first step alone. Showing
// twice gives -1 and 0, and the system is told at the second.
int ShowCursor(Platform& platform, bool show) {
  Win32Platform& win32 = Win32(platform);
  const int before = win32.cursorCount;
  const int after = before + (show ? 1 : -1);
  win32.cursorCount = after;
  // The system keeps a count of its own; it moves only when ours crosses
  // zero, so the two agree on whether the cursor shows.
  if (before >= 0 && after < 0) {
    ::ShowCursor(FALSE);
    SetCursor(nullptr);
  }
  if (before < 0 && after >= 0) {
    ::ShowCursor(TRUE);
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  }
  return after;
}

std::optional<Rect> ForeignWindowSize(Platform&, intptr_t window) {
  const auto hwnd = reinterpret_cast<HWND>(window);
  if (hwnd == nullptr || !IsWindow(hwnd) || hwnd == GetDesktopWindow()) return std::nullopt;
  RECT r{};
  if (!GetClientRect(hwnd, &r)) return std::nullopt;
  return Rect{0, 0, r.right, r.bottom};
}

// True means the message is used up and must not be dispatched. Key messages go first to a form
// that wants them, then, for dialogs, to the control's own handling and at last to the system's
// dialog keys.
bool TranslateFormMessage(MSG& message) {
  if (message.hwnd == nullptr || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) {
    return false;
  }
  FormImpl* form = FormOfWindow(message.hwnd);
  if (form == nullptr || !form->loaded) return false;
  const HWND window = form->hwnd;
  if (form->keysFirst && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)) {
    if (form->KeysFirst(message)) return true;
    // Looked up again by handle, as the handlers may have deleted the form.
    form = FormOfWindow(window);
    if (form == nullptr) return true;
  }
  if (form->kind != FormKind::kDialog) return false;
  // Asked before IsDialogMessageW, which would otherwise take keys such as Enter and Escape for
  // itself.
  if (message.message == WM_KEYDOWN && ControlKey(*form, message)) return true;
  // Tab, the arrow keys within a group and Alt with a caption's letter.
  return IsDialogMessageW(window, &message) != FALSE;
}

// Finds the first visible form window with this owner, or null. Unlike IsFormWindow it does not
// ask for the process, so a dialog shown by another running copy of the program is found too.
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

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT style,
                         HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Each form and message window comes through here, and registering a name twice fails, so a
  // class that exists is left as it is.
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

}  // namespace vx::platform
