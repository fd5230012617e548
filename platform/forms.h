// Windows, timers and labels: the thin part of the toolkit the program's
// windows are built from. A window class derives from Form and overrides the
// handlers it needs; nothing here exposes the toolkit underneath.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace vx::platform {

struct FormImpl;
struct LabelImpl;
struct TimerImpl;

enum class FormKind {
  kDialog,      // an ordinary top-level window with a frame
  kFullScreen,  // borderless over the whole X screen, above everything, input grabbed
  kEmbedded,    // borderless, made a child of another program's window
};

// Key codes passed to Form_KeyDown follow the toolkit's key numbers; the
// character code of Form_KeyPress is the typed character (13 for Enter).
class Form {
 public:
  explicit Form(FormKind kind);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the window if needed and runs Form_Load once; does not show it.
  void Load();
  bool Loaded() const;
  // Show (modeless) loads first when needed. A dialog window also becomes
  // the active window.
  void Show();
  void Hide();
  bool Visible() const;
  // Asks to close: Form_QueryUnload may cancel; otherwise Form_Unload runs
  // and the window goes. When the last loaded window goes, the program ends.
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
  void SetControlBox(bool on);

  // With key preview on, Form_KeyDown and Form_KeyPress see every key press
  // before the focused control does. A key whose handler hid or unloaded the
  // window goes no further.
  void SetKeyPreview(bool on);

  // Runs the action once, when the window has next been shown and the window
  // system has placed it; its frame geometry is known by then.
  void OnceShown(std::function<void()> action);

  // The X window id, 0 before the window exists.
  int32_t hWnd() const;

  // The persistent image: drawing goes into this surface and each repaint
  // shows it, with the window's labels and controls on top. It has the
  // client size; Refresh repaints what was drawn since the last refresh.
  HDC hDC();
  void Refresh();
  // Gives the image a size of its own, in device pixels, instead of the
  // window's (the full-screen window's image is the measured screen).
  void SetImageSize(int width, int height);

  // Makes this window a child of a foreign X window and shows it there at
  // (0, 0) with the given size, without activating it.
  void EmbedInto(int32_t hostWindow, int width, int height);

  // Called with no argument when a foreign window this one is embedded in goes away.
  void OnHostDestroyed(std::function<void()> action);

 protected:
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  // Return false to cancel the close.
  virtual bool Form_QueryUnload() { return true; }
  virtual void Form_Unload() {}
  virtual void Form_Click() {}
  virtual void Form_DblClick() {}
  virtual void Form_KeyDown(int keyCode) { (void)keyCode; }
  virtual void Form_KeyPress(int charCode) { (void)charCode; }

 private:
  friend struct FormImpl;
  friend class FormWidget;
  friend class Label;
  friend class Timer;
  friend class Control;
  std::unique_ptr<FormImpl> impl_;
};

// A periodic timer owned by a form; ticks come through the event loop, one
// at a time, and stop when the form unloads.
class Timer {
 public:
  Timer(Form& owner, std::function<void()> onTick);
  ~Timer();
  void SetInterval(int milliseconds);
  int Interval() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;

 private:
  std::unique_ptr<TimerImpl> impl_;
};

enum class Alignment { kLeft, kCenter, kRight };

struct LabelStyle {
  std::string fontFamily = "Arial";
  int pointSize = 8;
  bool bold = false;
  uint32_t foreground = 0x000000;  // 0x00RRGGBB
  uint32_t background = 0xFFFFFF;
  bool opaque = true;
  Alignment alignment = Alignment::kLeft;
  bool autoSize = false;
};

// A one-line label drawn over its form's image. Its text is always plain.
// Clicks on it stay with it and never reach the form.
class Label {
 public:
  Label(Form& owner, const std::string& caption, Rect rect, const LabelStyle& style);
  ~Label();
  void SetCaption(const std::string& caption);  // an auto-sized label takes its text's size
  std::string Caption() const;
  void SetLeft(double left);
  void SetTop(double top);
  Rect Geometry() const;
  void SetVisible(bool visible);
  bool Visible() const;
  void SetTooltip(const std::string& text);
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void Refresh();

 private:
  std::unique_ptr<LabelImpl> impl_;
};

// The whole X screen (every monitor) in device pixels.
int ScreenWidthPixels();
int ScreenHeightPixels();

// The primary monitor, in the coordinates windows are moved in: the screen a
// dialog belongs on when several monitors make one X screen.
Rect PrimaryScreenGeometry();

// The cursor's display count: it shows while the count is 0 or more.
int ShowCursor(bool show);

// Runs main inside the toolkit: main may load windows; the event loop then
// runs until the last loaded window goes or End is called. SIGTERM and SIGINT
// run onTerminate on the event loop (by default: End).
int RunApplication(int argc, char** argv, const std::function<void()>& main);
void OnTerminate(std::function<void()> action);

}  // namespace vx::platform

namespace vx::platform {

// The size of a foreign X window's client area, from the X server. False when
// the id names no window on our screen, names the screen's root window (which
// nothing is embedded in), or there is no display.
bool GetClientRect(int32_t window, Rect* rect);

}  // namespace vx::platform

namespace vx::platform {

// For tests: starts the toolkit without running an event loop (offscreen
// unless QT_QPA_PLATFORM says otherwise). Safe to call repeatedly.
void StartToolkitForTests();

// For tests: runs pending events and timers for about the given time.
void ProcessEventsForTests(int milliseconds);

}  // namespace vx::platform
