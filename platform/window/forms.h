// Windows, timers and foreign windows: the part of the toolkit the
// program's windows are built from. A window class derives from Form and
// binds a handler to each event it answers, as controls and timers do;
// nothing here exposes the system underneath. The state every system
// shares lives here once; each backend only shows it (window_system.h).
//
// This folder is the window core: forms, timers and foreign windows (here),
// the dialog controls and the rules between them (controls.h), the records
// both share (form_core.h), what a system's driver gives them
// (window_system.h), guarded steps (guard.h) and the message boxes
// (messages.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/drawing/surface.h"

namespace vx::platform {

struct FormImpl;
class Control;

enum class FormKind {
  kDialog,      // an ordinary top-level window with a frame
  kFullScreen,  // borderless over its monitor, above everything, input grabbed
  kEmbedded,    // borderless, made a child of another program's window
};

enum class Alignment { kLeft, kCenter, kRight };

class Form {
 public:
  Form(Platform& platform, FormKind kind);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // The window's events, each answered by one handler of the window class.
  // An event with no handler does nothing.
  void OnLoad(std::function<void()> handler);
  void OnActivate(std::function<void()> handler);
  // Returns false to cancel the close.
  void OnQueryUnload(std::function<bool()> handler);
  void OnUnload(std::function<void()> handler);
  // A click at a point of the client area, in device pixels.
  void OnClick(std::function<void(int x, int y)> handler);
  void OnDoubleClick(std::function<void()> handler);
  // Key codes are the window system's; the character code is the typed
  // character (13 for Enter), and a key that types none has no key press.
  void OnKeyDown(std::function<void(int keyCode)> handler);
  void OnKeyPress(std::function<void(int charCode)> handler);

  // Runs the load handler once; does not show the window.
  void Load();
  bool Loaded() const;
  // Show (modeless) loads first when needed. A dialog window also becomes
  // the active window.
  void Show();
  void Hide();
  bool Visible() const;
  // Asks to close: the query-unload handler may cancel; otherwise the unload
  // handler runs and the window goes. When the last loaded window goes, the
  // program ends.
  void Unload();

  void SetCaption(const std::string& caption);
  std::string Caption() const;

  // Client area in pixels, relative to the screen (or the parent window).
  void SetClientSize(int width, int height);
  void Move(int left, int top);
  Rect ClientGeometry() const;
  // Outer size, frame and title bar included (equal to the client size when
  // the window has no frame or is not yet shown).
  Rect FrameGeometry() const;
  void MoveFrame(int left, int top);

  // Stay above all other windows.
  void SetTopmost();

  // Whether the frame offers the window menu and the close box; set before
  // the first show. A window without them ignores the window manager's
  // requests to close: only its own controls can put it away.
  void SetCloseBox(bool on);

  // With this on, the key handlers see every key press before the focused
  // control does. A key whose handler hid or unloaded the window goes no
  // further.
  void SetKeysFirst(bool on);

  // Runs the action once, when the window has next been shown and the window
  // system has placed it; its frame geometry is known by then.
  void OnceShown(std::function<void()> action);

  // The system's id of the window, 0 before the window exists.
  intptr_t NativeId() const;

  // A full-screen window covers this monitor, an index into the platform's
  // Monitors(); by default the first. Set before the window is loaded.
  void SetMonitor(int index);

  // Shows the surface in the client area, one surface pixel per device
  // pixel: what was drawn into it since the last call goes to the screen now
  // (its damage is taken), and all of it whenever the window is exposed.
  // The surface must stay alive, and stay the same object, until the window
  // goes or the next call names another.
  void Present(Surface& image);

  // Makes this window a child of a foreign window and shows it there at
  // (0, 0) with the given size, without activating it.
  void EmbedInto(intptr_t hostWindow, int width, int height);
  // Gives the window a new size inside its host.
  void ResizeEmbedded(int width, int height);

  // Called when the foreign window this one is embedded in goes away, and
  // when it changes size (with its new client size).
  void OnHostDestroyed(std::function<void()> action);
  void OnHostResized(std::function<void(int width, int height)> action);

  Platform& platform() const { return platform_; }

 private:
  friend struct FormImpl;
  friend class Timer;
  friend class Control;
  Platform& platform_;
  std::unique_ptr<FormImpl> impl_;
};

// A periodic timer owned by a form; ticks come through the event loop, one
// at a time, and stop when the form unloads. A timer made with the platform
// alone belongs to no window and ticks while it is enabled. Intervals below
// 10 ms are raised to 10 ms, as the system timers the program was made for
// do: a tick every millisecond would spend a core on frames nobody can see.
class Timer {
 public:
  Timer(Form& owner, std::function<void()> onTick);
  Timer(Platform& platform, std::function<void()> onTick);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void SetInterval(int milliseconds);
  int Interval() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A window another program made and gave us to draw in, a saver framework's
// (hack mode): no window of our own, no input taken, nothing grabbed. While
// it exists it keeps the program running, as a loaded window does.
class ForeignView {
 public:
  ForeignView(Platform& platform, intptr_t window);
  // The desktop's background on that monitor (WindowSystem::CreateBackground).
  struct Background {
    int monitor = 0;
  };
  ForeignView(Platform& platform, Background background);
  ~ForeignView();
  ForeignView(const ForeignView&) = delete;
  ForeignView& operator=(const ForeignView&) = delete;

  // The window's size; nothing when it is gone or cannot be drawn in.
  std::optional<Rect> Size() const;
  // As Form::Present: the surface's damage goes to the window now, all of it
  // when the window is exposed.
  void Present(Surface& image);
  // The window went away; the window changed size (its new size).
  void OnDestroyed(std::function<void()> action);
  void OnResized(std::function<void(int width, int height)> action);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The screen's root window: where a framework's hack draws when it names no
// window of its own.
intptr_t RootWindowId(Platform& platform);

// The primary monitor, in the coordinates windows are moved in: the screen a
// dialog belongs on when several monitors make one screen.
Rect PrimaryScreenGeometry(Platform& platform);

// The cursor's display count: it shows while the count is 0 or more. The
// full-screen run hides it at the start and shows it at the end.
int ShowCursor(Platform& platform, bool show);

// The client size of another program's window, from the window system;
// nothing when the id names no window that can be drawn into on our screen,
// or names the screen's root window. The preview.
std::optional<Rect> ForeignWindowSize(Platform& platform, intptr_t window);

}  // namespace vx::platform
