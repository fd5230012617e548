// What a system gives the window core: native windows, controls, foreign
// windows and timers. The core (forms.cpp, controls.cpp) keeps the state
// every system shares -- loaded or not, the handlers, the timers' settings,
// the controls' values -- and each backend fills this small driver, one
// object per native thing. Only the core and the backends include this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/drawing/surface.h"

namespace vx::platform {

class Picture;
enum class FormKind;
enum class Alignment;

// What a native window tells the core. Each call runs the window's handler
// through the platform's handler guard.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A button released where it was pressed, at a point of the client area
  // in device pixels.
  virtual void Clicked(int x, int y) = 0;
  virtual void DoubleClicked() = 0;
  // A key went down; charCode is the character it types, 0 for none.
  virtual void KeyDown(int keyCode, int charCode) = 0;
  // The window system asks the window to close (its close box).
  virtual void CloseRequested() = 0;
  virtual void Activated() = 0;
  // The window has been shown and placed by the window system.
  virtual void Shown() = 0;
  // Embedded windows: the host went away, or changed its client size.
  virtual void HostDestroyed() = 0;
  virtual void HostResized(int width, int height) = 0;
};

// The kinds of control the dialogs are made of.
enum class ControlKind { kFrame, kOption, kCheck, kCombo, kScroll, kLabel, kPicture, kButton, kText };

// What a native control tells the core: the user changed its value (an
// option chosen: 1, a box ticked: 1 or 0, a list entry's index, the scroll
// bar's position) or clicked it (a button).
class ControlEvents {
 public:
  virtual ~ControlEvents() = default;
  virtual void UserChanged(int value) = 0;
};

// One native control. The core holds its value and calls these only to
// show a change; a peer reports what the user does through ControlEvents,
// and never reports what the core set.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetTooltip(const std::string& text) = 0;
  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;
  virtual Rect Geometry() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Option buttons and check boxes.
  virtual void SetChecked(bool checked) = 0;
  // Drop-down lists: entries, and the chosen one (-1: none).
  virtual void AddItem(const std::string& text) = 0;
  virtual void SetListIndex(int index) = 0;
  // Scroll bars.
  virtual void SetRange(int min, int max) = 0;
  virtual void SetPosition(int value) = 0;
  virtual void SetSteps(int small, int large) = 0;
  // Picture boxes: the picture at the top-left; with auto-size the box
  // takes the picture's size plus its border.
  virtual void SetPicture(const Picture& picture, bool autoSize) = 0;
  // Command buttons.
  virtual void SetDefault(bool on) = 0;
  // Text boxes: the text, which the user edits.
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
};

// One native window of a form.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // Shown without taking the keyboard from another program unless the
  // kind of window always does (dialogs become active; full-screen windows
  // take the keyboard and pointer once mapped).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void Move(int left, int top) = 0;
  virtual Rect ClientGeometry() const = 0;
  virtual Rect FrameGeometry() const = 0;
  virtual void MoveFrame(int left, int top) = 0;
  virtual void SetTopmost() = 0;
  virtual void SetCloseBox(bool on) = 0;
  virtual void SetKeysFirst(bool on) = 0;
  // Full-screen windows: the monitor, an index into Monitors(), before the
  // window is first shown.
  virtual void SetMonitor(int index) = 0;
  virtual intptr_t NativeId() const = 0;
  // As Form::Present.
  virtual void Present(Surface& image) = 0;
  virtual void EmbedInto(intptr_t host, int width, int height) = 0;
  virtual void ResizeEmbedded(int width, int height) = 0;
  // A control on this window, or inside the frame `container` on it.
  virtual std::unique_ptr<ControlPeer> AddControl(ControlKind kind, ControlPeer* container,
                                                  const Rect& rect, const std::string& caption,
                                                  Alignment alignment, ControlEvents& events) = 0;
};

// What a foreign window tells the core.
class ViewEvents {
 public:
  virtual ~ViewEvents() = default;
  virtual void Destroyed() = 0;
  virtual void Resized(int width, int height) = 0;
};

// A window another program made, drawn into.
class NativeView {
 public:
  virtual ~NativeView() = default;
  virtual std::optional<Rect> Size() const = 0;
  virtual void Present(Surface& image) = 0;
  // Once the view is drawn in no more, what it drew is taken away again
  // where it would otherwise stay (the root window).
  virtual void Clear() = 0;
};

// The backend's driver of windows and timers.
class WindowSystem {
 public:
  using TimerId = uint64_t;

  virtual ~WindowSystem() = default;
  virtual std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) = 0;
  // Nothing when the id names no window that can be drawn into.
  virtual std::unique_ptr<NativeView> CreateView(intptr_t window, ViewEvents& events) = 0;
  // The desktop's background on monitor `index` (an index into Monitors()),
  // below every window, drawn in as another program's window is: where a
  // system has no root window to draw the desktop in (a Wayland compositor
  // with layer-shell). Nothing where the system has none to give.
  virtual std::unique_ptr<NativeView> CreateBackground(int index, ViewEvents& events) {
    (void)index;
    (void)events;
    return nullptr;
  }
  // A tick every `milliseconds` (10 or more), on the program's thread,
  // until stopped. A tick whose handler is still running is not started
  // again.
  virtual TimerId StartTimer(int milliseconds, std::function<void()> tick) = 0;
  virtual void StopTimer(TimerId id) = 0;
  // The primary monitor in the coordinates windows are moved in.
  virtual Rect PrimaryScreen() = 0;
  // The pointer over the program's windows shows or not.
  virtual void SetCursorVisible(bool visible) = 0;
  virtual std::optional<Rect> ForeignWindowSize(intptr_t window) = 0;
  virtual intptr_t RootWindow() = 0;
};

}  // namespace vx::platform
