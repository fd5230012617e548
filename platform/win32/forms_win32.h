// What the USER side of the Windows backend shares between its own files:
// the form behind a window, hidden message windows for timers and watches,
// and the way from a window handle back to the objects it belongs to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/win32_platform.h"

namespace vx::platform {

struct ControlImpl;
struct TimerImpl;

// Messages the backend sends itself.
inline constexpr UINT kOnceShownMessage = WM_APP + 1;
inline constexpr UINT kHostGoneMessage = WM_APP + 2;

// The program's icon, as the resource script numbers it.
inline constexpr int kProgramIconId = 1;

// The module the backend's window classes are registered for.
HINSTANCE ModuleOf(const Win32Platform& win32);

// A hidden window that only receives messages: timers tick on it and the
// backend posts itself work on it that must wait until the current message
// has been handled. The handler sees WM_TIMER and messages from WM_APP up.
class MessageWindow {
 public:
  using Handler = std::function<void(UINT message, WPARAM wParam)>;
  MessageWindow(HINSTANCE instance, Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // A timer of the id, replacing one with the same id; its period restarts.
  void StartTimer(UINT_PTR id, int milliseconds);
  void StopTimer(UINT_PTR id);
  void Post(UINT message, WPARAM wParam = 0);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  Handler handler_;
};

struct FormImpl {
  FormImpl(Form* owner, Win32Platform& win32, FormKind kind);
  ~FormImpl();
  FormImpl(const FormImpl&) = delete;
  FormImpl& operator=(const FormImpl&) = delete;

  static FormImpl* Of(const Form& form) { return form.impl_.get(); }

  LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam);

  // The dialog font of the system at the window's DPI, plain or bold, at a
  // percentage of its width; made on first use and kept until the window
  // goes or its DPI changes.
  HFONT Font(bool bold, int widthPercent = 100);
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
  // The window's tool tips, made on first use.
  HWND Tooltips();
  // The control of the id, anywhere in the window; null when there is none.
  ControlImpl* ControlById(int id) const;
  bool Active() const;
  // Runs the actions waiting for the window to be shown and placed.
  void RunOnceShown();
  // Hands the focus to the control that had it last, or to the first one
  // that takes it, when the window becomes active.
  void RestoreFocus();
  // The message loop's hook for a window that sees its keys first: runs its
  // key handlers; true when they put the window away.
  bool KeysFirst(const MSG& message);
  void WatchHost();
  void HostGone();
  void Paint();
  // Puts the surface's rectangles into the window through the device
  // context; what lies beyond the surface is filled with the background.
  void Draw(HDC dc, const std::vector<Rect>& rects) const;

  Form* owner;
  Win32Platform& win32;
  FormKind kind;
  HWND hwnd = nullptr;
  bool loaded = false;
  // What the program's places and sizes are scaled by: the window's DPI for
  // a dialog, none (96) for the windows that show pictures.
  int dpi = kDesignDpi;
  // The client size the program asked for, in design units; -1: none.
  int designWidth = -1;
  int designHeight = -1;
  // Dialogs: the window the system named as theirs (modal to it), and
  // whether the dialog has been placed over it yet.
  HWND dialogOwner = nullptr;
  bool placedOverOwner = false;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  // Set while the backend itself destroys the window: any other end of it
  // is the end of the window it was embedded in.
  bool destroying = false;
  // What the window shows; null until the first Present.
  Surface* presented = nullptr;
  int monitor = 0;  // full-screen windows: an index into Monitors()
  std::vector<TimerImpl*> timers;
  std::vector<ControlImpl*> controls;
  int nextControlId = 100;
  ControlImpl* defaultButton = nullptr;
  // The control that gets the focus when the window is next active.
  HWND focus = nullptr;
  bool closeBox = true;
  bool keysFirst = false;
  std::vector<std::function<void()>> onceShown;
  std::map<std::pair<bool, int>, HFONT> fonts;
  HWND tooltips = nullptr;
  // Left button pressed inside the window: its release there is a click.
  bool pressed = false;

  // Embedded windows: the host, its last client size, and what runs when it
  // goes or changes size.
  HWND host = nullptr;
  int hostWidth = -1;
  int hostHeight = -1;
  bool hostGone = false;
  std::function<void()> hostDestroyed;
  std::function<void(int, int)> hostResized;
  std::unique_ptr<MessageWindow> helper;
};

// Starts or stops a timer as its settings and its form's state say.
void ApplyTimer(TimerImpl* timer);
// The timer's form goes: it stops for good.
void KillTimerOf(TimerImpl* timer);

// Registers a window class of the backend's module unless it is registered
// already, with the arrow cursor.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT style,
                         HBRUSH background);

// The form a window of ours belongs to (the form's own window or any
// window inside it); null for windows of other programs and windows that
// belong to no form.
FormImpl* FormOfWindow(HWND hwnd);

// What a form or a frame does with its controls' notifications and colour
// and drawing requests; false when the message is none of those.
bool ControlMessage(FormImpl& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Keys the window's controls take before the dialog keys: the arrow keys
// on an option button, Enter on a button or anywhere the default button
// takes it. True when the key was handled.
bool ControlKey(FormImpl& form, const MSG& message);

// The form's controls lose their windows with it.
void ControlsGone(FormImpl& form);

// The form's DPI changed: its controls take their places, sizes and fonts
// anew.
void RescaleControls(FormImpl& form);

// A dialog of ours that the window owns and shows, in any process of the
// program; null when there is none.
HWND DialogOwnedBy(HWND owner);

// Puts a rectangle of the 0x00RRGGBB pixels (rows width apart) at (x, y) of
// the device context; the rectangle lies inside the pixels.
void PutPixels(HDC dc, int x, int y, const uint32_t* pixels, int width, const Rect& r);

}  // namespace vx::platform
