// The X11 display driver on xcb: one connection, its events routed to the
// windows they concern, the monitors (RandR), the display's power (DPMS),
// the blank pointer, and the full-screen windows kept above others. It is
// the window system of an X11 session: an event read in Pump goes straight
// to the window it concerns, and on to the form's handler. Beside it in this
// folder: its windows (x11_window.h), another program's window drawn into
// (x11_view.h), the pixels' way to the server (presenter.h), and the idle
// watcher's X11 idle time (x11_idle.h).
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/display.h"
#include "platform/posix/event_loop.h"
#include "platform/posix/monitor_watch.h"

namespace vx::platform {

class SharedSegments;
class X11Window;

class X11Display : public Display {
 public:
  // Connects to the display DISPLAY names (null: the default). Nothing, after
  // one line on stderr, when it cannot be opened or shows fewer than 24-bit
  // colours. The connection's events are handled on the loop.
  static std::unique_ptr<X11Display> Open(EventLoop& loop, const char* display = nullptr);
  ~X11Display() override;

  // WindowSystem: full-screen and embedded windows of our own, dialogs
  // from the toolkit; another program's window.
  std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) override;
  std::unique_ptr<NativeView> CreateView(intptr_t window, ViewEvents& events) override;
  void SetCursorVisible(bool visible) override;
  std::optional<Rect> ForeignWindowSize(intptr_t window) override;
  intptr_t RootWindow() override { return screen->root; }

  // Display
  std::string LockName() const override { return lockName_; }
  std::vector<Rect> Monitors() override;
  void OnMonitorsChanged(std::function<void()> action) override;
  bool Asleep() override;
  Surface NewSurface(int width, int height) override;
  void Cover() override;
  bool Covered() const override;
  void LendInput() override;
  void TakeInputBack() override;

  // Shared with the windows of this driver.
  using Handler = std::function<void(const xcb_generic_event_t& event)>;
  // The events reported on the window go to the handler, until Forget.
  void Route(xcb_window_t window, Handler handler);
  void Forget(xcb_window_t window);
  // Adds events to those this connection hears from a window.
  void Listen(xcb_window_t window, uint32_t events);
  // An InputOutput window of our screen, other than the root, that the
  // pixels can go to; its size. Pixmaps and input-only windows are none.
  std::optional<Rect> DrawableSize(xcb_window_t window);
  // The cover's window for the monitor with this area, taken over by a
  // full-screen window; 0 when there is none.
  xcb_window_t TakeCover(const Rect& area);
  xcb_cursor_t BlankCursor();
  // The memory this connection shares with the server; null when none.
  const std::shared_ptr<SharedSegments>& segments() const { return segments_; }
  // Marks a window of ours as this process's, with the program's class and
  // its caption, as window managers and tools expect of every top-level
  // window.
  void Label(xcb_window_t window, const std::string& caption);
  bool CursorHidden() const { return cursorHidden_; }
  // The full-screen windows shown; the first takes the keyboard and pointer.
  std::vector<X11Window*> fullScreen;
  // Makes the first full-screen window take the keyboard and pointer,
  // trying again for a while when another program holds them.
  void Grab(int attemptsLeft = 20);

  // Runs when the connection breaks (the X server went away).
  std::function<void()> connectionLost;
  // Runs when a key or click reaches the cover before the full-screen
  // windows have taken its place (while a box at the start lets the loop
  // run): the run ends as it would on them.
  std::function<void()> coverTouched;
  // Hears the windows other programs map and restack, to stay above them.
  void WatchStackingOnce();

  xcb_connection_t* const connection;
  xcb_screen_t* const screen;

 private:
  X11Display(EventLoop& loop, xcb_connection_t* connection, xcb_screen_t* screen,
             std::string lockName);
  void Pump();
  void Dispatch(const xcb_generic_event_t& event);
  void WatchStacking(const xcb_generic_event_t& event);
  void HandleCover(const xcb_generic_event_t& event);
  void MonitorsMayHaveChanged();
  bool Ours(xcb_window_t window) const;

  xcb_atom_t Atom(const char* name);

  std::string lockName_;
  std::map<std::string, xcb_atom_t> atoms_;
  std::shared_ptr<SharedSegments> segments_;
  std::map<xcb_window_t, Handler> routes_;
  uint8_t randrEvents_ = 0;
  bool randr_ = false;
  bool monitorsFailedSaid_ = false;
  MonitorWatch monitorWatch_{loop};
  std::map<xcb_window_t, Rect> covers_;
  bool coverPressed_ = false;
  xcb_cursor_t blankCursor_ = 0;
  bool cursorHidden_ = false;
  bool inputLent_ = false;
  bool keyboardGrabbed_ = false;
  EventLoop::TimerId grabRetry_ = 0;
  bool watchingStacking_ = false;
};

}  // namespace vx::platform
