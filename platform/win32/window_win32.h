// The Windows backend's driver of the window core: the native windows of
// forms (dialogs scaled by their monitor's DPI, full-screen popups above
// everything, windows inside another program's), their controls on USER's
// own window classes, other programs' windows drawn in, timers, the cursor
// and the black cover of the monitors. The core keeps every state the
// systems share; these only show it and report what the user does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/forms.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/system_headers.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class Win32Platform;
class Win32Control;

// The program's icon, as the resource script numbers it.
inline constexpr int kProgramIconId = 1;

class Win32WindowSystem : public WindowSystem {
 public:
  explicit Win32WindowSystem(Win32Platform& platform);
  ~Win32WindowSystem() override;
  Win32WindowSystem(const Win32WindowSystem&) = delete;
  Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

  std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) override;
  std::unique_ptr<NativeView> CreateView(intptr_t window, ViewEvents& events) override;
  TimerId StartTimer(int milliseconds, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  Rect PrimaryScreen() override;
  void SetCursorVisible(bool visible) override;
  std::optional<Rect> ForeignWindowSize(intptr_t window) override;
  intptr_t RootWindow() override;

  // Covers every monitor with a black topmost window at once
  // (Platform::CoverMonitors).
  void Cover();
  // A full-screen window now shows over the area, above the cover there,
  // which then goes.
  void Uncover(const Rect& area);
  bool IsCover(HWND hwnd) const;

  bool CursorHidden() const { return cursorHidden_; }
  Win32Platform& platform() const { return platform_; }
  // The module the backend's window classes are registered for.
  HINSTANCE Instance() const;

 private:
  struct Running {
    std::function<void()> tick;
    bool ticking = false;
  };
  static LRESULT CALLBACK TimerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Tick(TimerId id);

  Win32Platform& platform_;
  // Timers tick on a window that only receives messages.
  HWND timerWindow_ = nullptr;
  std::map<TimerId, std::shared_ptr<Running>> timers_;
  TimerId nextTimer_ = 1;
  std::vector<std::pair<HWND, Rect>> covers_;
  bool cursorHidden_ = false;
};

// One form's window.
class Win32Window : public NativeWindow {
 public:
  Win32Window(Win32WindowSystem& system, FormKind kind, WindowEvents& events);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void Show() override;
  void Hide() override;
  bool Visible() const override;
  void SetCaption(const std::string& caption) override;
  void SetClientSize(int width, int height) override;
  void Move(int left, int top) override;
  Rect ClientGeometry() const override;
  Rect FrameGeometry() const override;
  void MoveFrame(int left, int top) override;
  void SetTopmost() override;
  void SetCloseBox(bool on) override;
  void SetKeysFirst(bool on) override { keysFirst_ = on; }
  void SetMonitor(int index) override;
  intptr_t NativeId() const override { return reinterpret_cast<intptr_t>(hwnd); }
  void Present(Surface& image) override;
  void EmbedInto(intptr_t host, int width, int height) override;
  void ResizeEmbedded(int width, int height) override;
  std::unique_ptr<ControlPeer> AddControl(ControlKind kind, ControlPeer* container,
                                          const Rect& rect, const std::string& caption,
                                          Alignment alignment, ControlEvents& events) override;

  // The window of ours that the window belongs to (the window itself or
  // any window inside it); null for other programs' windows.
  static Win32Window* Of(HWND hwnd);

  // The message loop's hook for a window that sees its keys first: runs its
  // key handlers; true when they put the window away.
  bool KeysFirst(const MSG& message);
  bool WantsKeysFirst() const { return keysFirst_; }
  // What the window or a frame on it does with its controls' notifications
  // and drawing requests; false when the message is none of those.
  bool ForControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // The dialog font of the system at the window's DPI, plain or bold, at a
  // percentage of its width; made on first use and kept until the window
  // goes or its DPI changes.
  HFONT Font(bool bold, int widthPercent = 100);
  // The window's tool tips, made on first use.
  HWND Tooltips();
  bool Active() const { return hwnd != nullptr && GetActiveWindow() == hwnd; }

  Win32WindowSystem& system;
  const FormKind kind;
  HWND hwnd = nullptr;
  // What the program's places and sizes are scaled by: the window's DPI for
  // a dialog, none (96) for the windows that show pictures.
  int dpi = kDesignDpi;
  // Its controls, in the order they were made.
  std::vector<Win32Control*> controls;
  Win32Control* defaultButton = nullptr;
  int nextControlId = 100;
  // The control that gets the focus when the window is next active.
  HWND focus = nullptr;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Dialogs: the program's icon, big and small, at the window's DPI.
  void SetIcons();
  // Dialogs: shown from now on at the DPI, the window at the place the
  // system suggests; its controls, fonts and icons follow.
  void ChangeDpi(int newDpi, const RECT& suggested);
  // Gives the window the client size the program asked for, at its DPI.
  void SizeToDesign();
  // A dialog of the window the system named: centred over that window, on
  // its monitor.
  void PlaceOverOwner();
  // Full-screen windows: over their monitor.
  void PlaceOnMonitor();
  // Hands the focus to the control that had it last, or to the first one
  // that takes it, when the window becomes active.
  void RestoreFocus();
  void Paint();
  // Puts the surface's rectangles into the window through the device
  // context; what lies beyond the surface is filled with the background.
  void Draw(HDC dc, const std::vector<Rect>& rects) const;
  // Embedded windows: the host's end and size, looked at now and then.
  void WatchHost();
  void HostGone();

  WindowEvents& events_;
  // The client size the program asked for, in design units; -1: none.
  int designWidth_ = -1;
  int designHeight_ = -1;
  // Dialogs: the window the system named as theirs (modal to it), and
  // whether the dialog has been placed over it yet.
  HWND dialogOwner_ = nullptr;
  bool placedOverOwner_ = false;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  // Set while the backend itself destroys the window: any other end of it
  // is the end of the window it was embedded in.
  bool destroying_ = false;
  // What the window shows; null until the first Present.
  Surface* presented_ = nullptr;
  int monitor_ = 0;
  bool closeBox_ = true;
  bool keysFirst_ = false;
  std::map<std::pair<bool, int>, HFONT> fonts_;
  HWND tooltips_ = nullptr;
  // A button pressed inside the window: its release there is a click.
  bool pressed_ = false;
  // Embedded windows: the host, its last client size, and the timers that
  // watch it and tell of its end.
  HWND host_ = nullptr;
  int hostWidth_ = -1;
  int hostHeight_ = -1;
  bool hostGone_ = false;
  WindowSystem::TimerId hostWatch_ = 0;
  WindowSystem::TimerId hostGoneLater_ = 0;
};

// One control's window on a form, or inside a frame on it.
class Win32Control : public ControlPeer {
 public:
  Win32Control(Win32Window& window, ControlKind kind, Win32Control* container, const Rect& rect,
               const std::string& caption, Alignment alignment, ControlEvents& events);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetTooltip(const std::string& text) override;
  void SetFocus() override;
  bool HasFocus() const override;
  Rect Geometry() const override;
  void SetCaption(const std::string& caption) override;
  void SetChecked(bool checked) override;
  void AddItem(const std::string& text) override;
  void SetListIndex(int index) override;
  void SetRange(int min, int max) override;
  void SetPosition(int value) override;
  void SetSteps(int small, int large) override;
  void SetPicture(const Picture& picture, bool autoSize) override;
  void SetDefault(bool on) override;
  void SetText(const std::string& text) override;
  std::string Text() const override;

  // What the window procedure hands over: a notification of the control's
  // (WM_COMMAND), a scroll request (WM_HSCROLL), a picture to draw.
  void Notified(int code);
  void Scrolled(int request);
  void DrawPicture(const DRAWITEMSTRUCT& item) const;
  // The window's DPI changed: the control takes its place, size and font
  // anew.
  void Rescale();
  // The user chose it: a click of a button, an option selected by the
  // arrow keys.
  void UserChose(int value) { events_.UserChanged(value); }
  // The option buttons of its container, itself among them, in the order
  // they were made.
  std::vector<Win32Control*> OptionsBeside() const;

  Win32Window& window;
  const ControlKind kind;
  // The frame it sits in; null when it sits straight on the window.
  Win32Control* container;
  // Its window, null once that is gone; a frame's is the window its
  // controls sit in.
  HWND hwnd = nullptr;
  // Frames: the box drawn around their controls.
  HWND groupBox = nullptr;

 private:
  void ApplyEnabled();
  // A caption that would be cut off is set a little narrower instead.
  void FitCaption();
  // A drop-down list shows closed at the height given.
  void CloseAt(int height);
  // A picture box with auto-size takes its picture's size plus the border.
  void FitPicture();
  // The control's window rectangle at its window's DPI.
  Rect Shown() const;

  ControlEvents& events_;
  // Its place and size in its container as the program gave them, in
  // design units; the window shows them at its DPI.
  Rect design_;
  bool enabled_ = true;
  bool tipShown_ = false;
  // Drop-down lists: the entry last chosen, by the user or the program.
  int chosen_ = -1;
  // Scroll bars.
  int min_ = 0;
  int max_ = 0;
  int small_ = 1;
  int large_ = 1;
  // Picture boxes.
  Picture picture_;
  bool autoSize_ = false;
};

// The message loop's hook for dialog keys (Tab, Enter, Esc, Alt mnemonics)
// and keys a window sees first: true when the message was handled.
bool TranslateFormMessage(MSG& message);

// A dialog of ours that the window owns and shows, in any process of the
// program; null when there is none.
HWND DialogOwnedBy(HWND owner);

// The window's outer rectangle in the client coordinates of the window that
// places it: its parent, or the desktop for a top-level one. Empty for none.
Rect FrameRect(HWND hwnd);

// Reads the window's client size into width and height: true when it is not
// the size they held, which the watches of a foreign window report.
bool ClientSizeChanged(HWND hwnd, int& width, int& height);

// Registers a window class of the module unless it is registered already,
// with the arrow cursor.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT style,
                         HBRUSH background);

// Puts a rectangle of the 0x00RRGGBB pixels (rows width apart) at (x, y) of
// the device context; the rectangle lies inside the pixels.
void PutPixels(HDC dc, int x, int y, const uint32_t* pixels, int width, const Rect& r);

// The backend's native window of a form and native control of a control;
// they throw std::logic_error for another backend's. The backend's tests.
Win32Window& Win32WindowOf(const Form& form);
Win32Control& Win32ControlOf(const Control& control);

}  // namespace vx::platform
