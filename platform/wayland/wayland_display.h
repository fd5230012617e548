// The Wayland display driver: one connection, its globals, the outputs (the
// monitors), the seats' keyboards and pointers routed to the surfaces they
// are over, the black cover, and boxes drawn above the scenes. Chosen over
// X11 whenever a compositor answers: the scenes stand on layer surfaces
// where it offers layer-shell, else in full-screen windows (GNOME, weston).
// It is the window system of a Wayland session: a key read in Pump goes
// from the seat to the surface's window, and on to the form's handler.
// Beside it in this folder: the outputs and seats (output.h, seat.h), a
// surface on an output (output_surface.h) in a layer or a full-screen
// window (toplevel_role.h), the windows, the wallpaper and the box drawn on
// them, the pixels' way to the compositor (shm_presenter.h), and the idle
// watcher's idle notices (wayland_idle.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/display.h"
#include "platform/posix/event_loop.h"
#include "platform/posix/monitor_watch.h"
#include "platform/wayland/protocols.h"
#include "platform/wayland/shm_presenter.h"

struct wl_cursor_theme;

namespace vx::platform {

class IdleWatch;
class Output;
class OutputSurface;
class Seat;
class WaylandWindow;

// What a surface of ours hears from the seats. Coordinates are device
// pixels on the scenes' surfaces, surface units on others.
class SurfaceInput {
 public:
  virtual ~SurfaceInput() = default;
  // A key went down while the surface had the keyboard (keys already held
  // when it got the keyboard never come here): its code as X11 and xkb
  // count them, and the symbol the keymap gives it.
  virtual void KeyPressed(uint32_t code, uint32_t symbol) = 0;
  // A button pressed and released over the surface.
  virtual void Clicked(int x, int y) = 0;
  // Whether the pointer shows over the surface (the scenes hide it).
  virtual bool ShowsPointer() const = 0;
};

class WaylandDisplay : public Display {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names. Nothing when it names
  // none; nothing, with the reason in *why, when the connection fails
  // (*unreachable set: no socket, not a socket, no compositor behind it) or
  // the compositor cannot carry the saver (no shell to show it in).
  static std::unique_ptr<WaylandDisplay> Open(EventLoop& loop, std::string* why,
                                              bool* unreachable = nullptr);
  ~WaylandDisplay() override;

  // WindowSystem: full-screen windows of our own, dialogs from the
  // toolkit; no other program's windows to draw in.
  std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) override;
  std::unique_ptr<NativeView> CreateView(intptr_t, ViewEvents&) override { return nullptr; }
  // Wallpaper mode: the background layer of the monitor's output.
  std::unique_ptr<NativeView> CreateBackground(int index, ViewEvents& events) override;
  void SetCursorVisible(bool visible) override;
  std::optional<Rect> ForeignWindowSize(intptr_t) override { return std::nullopt; }
  intptr_t RootWindow() override { return 0; }

  // Display
  std::string LockName() const override { return lockName_; }
  std::vector<Rect> Monitors() override;
  void OnMonitorsChanged(std::function<void()> action) override;
  bool Asleep() override { return false; }
  void Cover() override;
  bool Covered() const override { return !covers_.empty() || !fullScreen.empty(); }
  void LendInput() override;
  void TakeInputBack() override;
  bool ShowBoxAbove(const std::string& text, const std::string& title) override;
  // A scene's buffer in memory the compositor is handed as it is.
  Surface NewSurface(int width, int height) override;
  const std::shared_ptr<SharedFrames>& frames() const { return frames_; }

  // Idle notices for --idle: ext-idle-notify-v1, else org_kde_kwin_idle.
  // idle runs after `milliseconds` without input (the compositor honours
  // idle inhibitors), resumed at the next input. False when the compositor
  // offers neither.
  bool WatchIdle(int milliseconds, std::function<void()> idle, std::function<void()> resumed);

  // Shared with the surfaces and windows of this driver.
  void Register(wl_surface* surface, OutputSurface* owner);
  void Unregister(wl_surface* surface);
  void Route(wl_surface* surface, SurfaceInput* input);
  std::vector<wl_seat*> Seats() const;
  // The output of monitor `index` (as Monitors() counts), null when gone.
  wl_output* OutputAt(int index) const;
  int OutputScale(wl_output* output) const;
  // The output's area in its own surface units (its mode over its scale).
  Rect OutputLogicalArea(wl_output* output) const;
  // The activation token the program was started with, once; empty after.
  std::string TakeStartToken() { return std::exchange(startToken_, std::string()); }
  // The cover's surface on that output, taken over by a full-screen window;
  // null when there is none.
  std::unique_ptr<OutputSurface> TakeCover(wl_output* output);
  // The first full-screen window's surface, else the first cover's; null
  // when neither is up.
  OutputSurface* FirstSurface() const;
  bool CursorHidden() const { return cursorHidden_; }
  // The pointer's look over a surface, after it entered or the wish changed.
  void ApplyCursor();
  // How many device pixels a surface-local unit of a scene's surface
  // covers; 1 for other surfaces, which count in their own units.
  double ScaleOfSurface(wl_surface* surface) const;
  // Where a surface's keys and clicks go; null for none.
  SurfaceInput* InputOf(wl_surface* surface) const;

  // Shared with the outputs and seats: an output has told all that
  // changed; a seat's keyboard came to a surface, left one, or went with
  // the seat's keyboard itself (unplugged).
  void OutputDone(Output& output);
  void KeyboardEntered(wl_surface* surface);
  void KeyboardLeft(wl_surface* surface);
  void KeyboardRemoved();

  std::vector<WaylandWindow*> fullScreen;
  // A box is up: every key goes to it, and clicks count only on it.
  SurfaceInput* modal = nullptr;
  // Runs when the connection breaks (the compositor went away).
  std::function<void()> connectionLost;
  // Runs when another program takes the keyboard from the scenes for good
  // (a locker, a session lock): the run ends so that what took it shows.
  std::function<void()> keyboardTaken;

  wl_display* const connection;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  xdg_wm_base* wmBase = nullptr;
  xdg_activation_v1* activation = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibit = nullptr;
  ext_idle_notifier_v1* idleNotifier = nullptr;
  org_kde_kwin_idle* kdeIdle = nullptr;

 private:
  WaylandDisplay(EventLoop& loop, wl_display* connection, std::string lockName);
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);
  void Pump();
  void Lost();
  void MonitorsMayHaveChanged();
  void ShowArrow(wl_pointer* pointer, uint32_t serial);

  std::string lockName_;
  std::string startToken_;
  std::shared_ptr<SharedFrames> frames_ = std::make_shared<SharedFrames>();
  wl_registry* registry_ = nullptr;
  std::map<uint32_t, std::unique_ptr<Output>> outputs_;
  std::map<uint32_t, std::unique_ptr<Seat>> seats_;
  std::map<wl_surface*, OutputSurface*> surfaces_;
  std::map<wl_surface*, SurfaceInput*> inputs_;
  std::vector<std::unique_ptr<OutputSurface>> covers_;
  MonitorWatch monitorWatch_{loop};
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_surface* arrowSurface_ = nullptr;
  bool cursorHidden_ = false;
  bool inputLent_ = false;
  bool lost_ = false;
  // A keyboard left this surface of ours a moment ago; whether it went on
  // to another of ours since, or the seat lost its keyboard.
  EventLoop::TimerId keyboardCheck_ = 0;
  wl_surface* keyboardLeft_ = nullptr;
  bool keyboardExplained_ = false;
  std::vector<std::unique_ptr<IdleWatch>> idleWatches_;
};

}  // namespace vx::platform
