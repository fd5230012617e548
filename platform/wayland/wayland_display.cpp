#include "platform/wayland/wayland_display.h"

#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/window/forms.h"
#include "platform/wayland/background_view.h"
#include "platform/wayland/box_surface.h"
#include "platform/wayland/output.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/wayland_idle.h"
#include "platform/wayland/wayland_window.h"

namespace vx::platform {

namespace {

// The socket WAYLAND_DISPLAY names, spelt one way, for the lock: a name is
// relative to XDG_RUNTIME_DIR, a path is itself.
std::string SocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name != nullptr && name[0] != '\0' ? name : "wayland-0";
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    path = std::string(runtime != nullptr ? runtime : "") + "/" + path;
  }
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// The tests' way to run the full-screen windows of compositors without
// layer-shell on one that has it, where screenshots are exact.
bool WithoutLayerShell() {
  const char* value = std::getenv("VEXLAR_TEST_WITHOUT_LAYER_SHELL");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

std::unique_ptr<WaylandDisplay> WaylandDisplay::Open(EventLoop& loop, std::string* why,
                                                     bool* unreachable) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || name[0] == '\0') return nullptr;
  auto fail = [&](std::string reason, bool gone) {
    *why = std::move(reason);
    if (unreachable != nullptr) *unreachable = gone;
    return nullptr;
  };
  wl_display* connection = wl_display_connect(nullptr);
  if (connection == nullptr) {
    const int error = errno;
    std::error_code ec;
    const std::string path = SocketPath();
    const char* what = !std::filesystem::exists(path, ec)      ? "there is no such socket"
                       : !std::filesystem::is_socket(path, ec) ? "it is not a socket"
                       : error == ECONNREFUSED ? "no compositor listens on it (it has ended)"
                                               : std::strerror(error);
    return fail("cannot connect to the Wayland compositor at " + path +
                    " (WAYLAND_DISPLAY=" + name + "): " + what,
                true);
  }
  std::unique_ptr<WaylandDisplay> display(new WaylandDisplay(loop, connection, SocketPath()));
  // The globals, then what the outputs and seats tell of themselves.
  if (wl_display_roundtrip(connection) < 0 || wl_display_roundtrip(connection) < 0) {
    return fail("the Wayland compositor at " + SocketPath() +
                    " did not answer: " + std::strerror(wl_display_get_error(connection)),
                true);
  }
  if (display->compositor == nullptr || display->shm == nullptr) {
    return fail("the compositor offers no surfaces to draw in", false);
  }
  if (display->layerShell == nullptr && display->wmBase == nullptr) {
    return fail("the compositor offers neither layer-shell nor xdg-shell", false);
  }
  // A launcher that hands the program an activation token means it for the
  // program's own window, not for the programs it starts.
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) {
    display->startToken_ = token;
    ::unsetenv("XDG_ACTIVATION_TOKEN");
  }
  loop.Watch(wl_display_get_fd(connection), [d = display.get()] { d->Pump(); });
  loop.BeforeEachWait([d = display.get()] {
    if (d->lost_) return;
    wl_display_dispatch_pending(d->connection);
    // A full socket is a compositor that is slow or stopped, not one that
    // went: the rest goes once it reads again.
    if (wl_display_flush(d->connection) >= 0) return;
    if (errno == EAGAIN) {
      d->loop.WakeWhenWritable(wl_display_get_fd(d->connection));
    } else {
      d->Lost();
    }
  });
  return display;
}

WaylandDisplay::WaylandDisplay(EventLoop& loop, wl_display* connection, std::string lockName)
    : Display(loop, "wayland"), connection(connection), lockName_("wayland-" + lockName) {
  registry_ = wl_display_get_registry(connection);
  static const wl_registry_listener kRegistry{Global, GlobalRemove};
  wl_registry_add_listener(registry_, &kRegistry, this);
}

WaylandDisplay::~WaylandDisplay() {
  if (!lost_) loop.Unwatch(wl_display_get_fd(connection));
  if (keyboardCheck_ != 0) loop.StopTimer(keyboardCheck_);
  idleWatches_.clear();
  covers_.clear();
  if (arrowSurface_ != nullptr) wl_surface_destroy(arrowSurface_);
  if (cursorTheme_ != nullptr) wl_cursor_theme_destroy(cursorTheme_);
  seats_.clear();
  outputs_.clear();
  // The globals, with the requests that end them where they have one.
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (layerShell != nullptr) {
    if (zwlr_layer_shell_v1_get_version(layerShell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
      zwlr_layer_shell_v1_destroy(layerShell);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));
    }
  }
  if (wmBase != nullptr) xdg_wm_base_destroy(wmBase);
  if (activation != nullptr) xdg_activation_v1_destroy(activation);
  if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
  if (fractionalScale != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScale);
  if (shortcutsInhibit != nullptr)
    zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(shortcutsInhibit);
  if (idleNotifier != nullptr) ext_idle_notifier_v1_destroy(idleNotifier);
  if (kdeIdle != nullptr) org_kde_kwin_idle_destroy(kdeIdle);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(connection);
}

void WaylandDisplay::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
  auto* self = static_cast<WaylandDisplay*>(data);
  auto bind = [&](const wl_interface* wanted, uint32_t most) {
    return wl_registry_bind(registry, name, wanted, std::min(version, most));
  };
  const std::string_view kind = interface;
  if (kind == wl_compositor_interface.name && version >= 4) {
    // damage_buffer came with version 4.
    self->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (kind == wl_shm_interface.name) {
    self->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (kind == zwlr_layer_shell_v1_interface.name && !WithoutLayerShell()) {
    self->layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
  } else if (kind == xdg_wm_base_interface.name) {
    self->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    static const xdg_wm_base_listener kPing{
        [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    xdg_wm_base_add_listener(self->wmBase, &kPing, nullptr);
  } else if (kind == xdg_activation_v1_interface.name) {
    self->activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
  } else if (kind == wp_viewporter_interface.name) {
    self->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    self->fractionalScale = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (kind == zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) {
    self->shortcutsInhibit = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (kind == ext_idle_notifier_v1_interface.name) {
    self->idleNotifier =
        static_cast<ext_idle_notifier_v1*>(bind(&ext_idle_notifier_v1_interface, 1));
  } else if (kind == org_kde_kwin_idle_interface.name) {
    self->kdeIdle = static_cast<org_kde_kwin_idle*>(bind(&org_kde_kwin_idle_interface, 1));
  } else if (kind == wl_output_interface.name && version >= 2) {
    self->outputs_[name] = std::make_unique<Output>(
        *self, name, static_cast<wl_output*>(bind(&wl_output_interface, 3)));
  } else if (kind == wl_seat_interface.name) {
    self->seats_[name] =
        std::make_unique<Seat>(*self, static_cast<wl_seat*>(bind(&wl_seat_interface, 5)));
  }
}

void WaylandDisplay::GlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandDisplay*>(data);
  if (auto output = self->outputs_.find(name); output != self->outputs_.end()) {
    // Its surfaces are closed by the compositor and go quietly; the scenes
    // are set up again for the outputs that stay.
    std::erase_if(self->covers_,
                  [&](const auto& cover) { return cover->output() == output->second->output; });
    self->outputs_.erase(output);
    self->MonitorsMayHaveChanged();
  } else if (auto seat = self->seats_.find(name); seat != self->seats_.end()) {
    self->seats_.erase(seat);
  }
}

void WaylandDisplay::Pump() {
  if (lost_) return;
  while (wl_display_prepare_read(connection) != 0) wl_display_dispatch_pending(connection);
  if (wl_display_read_events(connection) < 0) {
    Lost();
    return;
  }
  if (wl_display_dispatch_pending(connection) < 0) Lost();
}

void WaylandDisplay::KeyboardEntered(wl_surface* surface) {
  if (surface != nullptr && surface != keyboardLeft_ && surfaces_.contains(surface))
    keyboardExplained_ = true;
}

// The keyboard left because the seat has none now (unplugged): no other
// program took it.
void WaylandDisplay::KeyboardRemoved() { keyboardExplained_ = true; }

void WaylandDisplay::KeyboardLeft(wl_surface* surface) {
  if (surface == nullptr || !surfaces_.contains(surface)) return;
  if (!keyboardTaken || keyboardCheck_ != 0) return;
  // The keyboard moves between our own surfaces (an output comes or goes)
  // with a leave and an enter of another one sent together, and leaves
  // when the seat loses its keyboard (unplugged). Otherwise it
  // was taken: it stays away (a session lock), or, where the compositor
  // hands a layer surface the keyboard back at once while another program
  // holds the input (sway 1.7 under swaylock), it comes back to the very
  // surface it left.
  keyboardLeft_ = surface;
  keyboardExplained_ = false;
  keyboardCheck_ = loop.StartTimer(500, [this] {
    loop.StopTimer(std::exchange(keyboardCheck_, 0));
    keyboardLeft_ = nullptr;
    if (lost_ || !keyboardTaken || keyboardExplained_) return;
    // With no surface of ours left open (every output gone) there was
    // nothing to keep the keyboard on.
    bool open = false;
    for (const auto& [known, owner] : surfaces_) open = open || !owner->Closed();
    if (open) keyboardTaken();
  });
}

void WaylandDisplay::Lost() {
  if (std::exchange(lost_, true)) return;
  loop.Unwatch(wl_display_get_fd(connection));
  if (connectionLost) connectionLost();
}

// --- Outputs ---------------------------------------------------------------------

void WaylandDisplay::OutputDone(Output& output) {
  output.done = true;
  for (const auto& [surface, owner] : surfaces_) {
    if (owner->output() == output.output) owner->Rescale();
  }
  MonitorsMayHaveChanged();
}

std::vector<Rect> WaylandDisplay::Monitors() {
  std::vector<Rect> monitors;
  for (const auto& [name, output] : outputs_) {
    const Rect area = output->Area();
    if (output->done && area.width > 0 && area.height > 0) monitors.push_back(area);
  }
  // With no output on (every monitor off), one scene of a common size waits
  // for the compositor to place it.
  if (monitors.empty()) monitors.push_back({0, 0, 1920, 1080});
  return monitors;
}

wl_output* WaylandDisplay::OutputAt(int index) const {
  int i = 0;
  for (const auto& [name, output] : outputs_) {
    const Rect area = output->Area();
    if (!output->done || area.width <= 0 || area.height <= 0) continue;
    if (i++ == index) return output->output;
  }
  return nullptr;
}

Rect WaylandDisplay::OutputLogicalArea(wl_output* output) const {
  for (const auto& [name, known] : outputs_) {
    if (known->output != output) continue;
    const Rect area = known->Area();
    return {area.x, area.y, area.width / known->scale, area.height / known->scale};
  }
  return {0, 0, 0, 0};
}

int WaylandDisplay::OutputScale(wl_output* output) const {
  for (const auto& [name, known] : outputs_) {
    if (known->output == output) return known->scale;
  }
  return 1;
}

double WaylandDisplay::ScaleOfSurface(wl_surface* surface) const {
  auto found = surfaces_.find(surface);
  if (found == surfaces_.end()) return 1;
  const OutputSurface& owner = *found->second;
  return owner.Ready() && owner.LogicalWidth() > 0
             ? static_cast<double>(owner.DeviceWidth()) / owner.LogicalWidth()
             : 1;
}

void WaylandDisplay::OnMonitorsChanged(std::function<void()> action) {
  monitorWatch_.Start([this] { return Monitors(); }, std::move(action));
}

void WaylandDisplay::MonitorsMayHaveChanged() { monitorWatch_.MayHaveChanged(); }

// --- Surfaces and input ----------------------------------------------------------

void WaylandDisplay::Register(wl_surface* surface, OutputSurface* owner) {
  surfaces_[surface] = owner;
}

void WaylandDisplay::Unregister(wl_surface* surface) {
  surfaces_.erase(surface);
  inputs_.erase(surface);
  for (auto& [name, seat] : seats_) seat->Forget(surface);
}

void WaylandDisplay::Route(wl_surface* surface, SurfaceInput* input) {
  if (input == nullptr) {
    inputs_.erase(surface);
  } else {
    inputs_[surface] = input;
  }
  ApplyCursor();
}

SurfaceInput* WaylandDisplay::InputOf(wl_surface* surface) const {
  if (surface == nullptr) return nullptr;
  auto found = inputs_.find(surface);
  return found != inputs_.end() ? found->second : nullptr;
}

std::vector<wl_seat*> WaylandDisplay::Seats() const {
  std::vector<wl_seat*> seats;
  for (const auto& [name, seat] : seats_) seats.push_back(seat->seat);
  return seats;
}

void WaylandDisplay::SetCursorVisible(bool visible) {
  cursorHidden_ = !visible;
  ApplyCursor();
}

void WaylandDisplay::ApplyCursor() {
  for (auto& [name, seat] : seats_) {
    wl_surface* over = seat->pointerFocus;
    if (seat->pointer == nullptr || over == nullptr) continue;
    SurfaceInput* input = InputOf(over);
    const bool scene = surfaces_.contains(over);
    if (!scene && input == nullptr) continue;
    // Over the scenes and the cover the pointer is hidden while the run
    // wants it so and no box is up; a box shows it.
    const bool show =
        (input != nullptr && input->ShowsPointer()) || (scene && (!cursorHidden_ || inputLent_));
    if (show) {
      ShowArrow(seat->pointer, seat->enterSerial);
    } else {
      wl_pointer_set_cursor(seat->pointer, seat->enterSerial, nullptr, 0, 0);
    }
  }
}

void WaylandDisplay::ShowArrow(wl_pointer* pointer, uint32_t serial) {
  if (cursorTheme_ == nullptr) {
    // The user's theme and size when set, else the library's own arrow.
    const char* theme = std::getenv("XCURSOR_THEME");
    const char* size = std::getenv("XCURSOR_SIZE");
    const int pixels = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : 24;
    cursorTheme_ = wl_cursor_theme_load(theme, pixels, shm);
    if (cursorTheme_ == nullptr) return;
    arrowSurface_ = wl_compositor_create_surface(compositor);
  }
  wl_cursor* arrow = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
  if (arrow == nullptr || arrow->image_count == 0) return;
  wl_cursor_image* image = arrow->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  wl_pointer_set_cursor(pointer, serial, arrowSurface_, static_cast<int32_t>(image->hotspot_x),
                        static_cast<int32_t>(image->hotspot_y));
  wl_surface_attach(arrowSurface_, buffer, 0, 0);
  wl_surface_damage_buffer(arrowSurface_, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(arrowSurface_);
}

// --- Windows, the cover and boxes ------------------------------------------------

Surface WaylandDisplay::NewSurface(int width, int height) {
  Surface made = frames_->Make(width, height);
  if (made.Empty()) return Surface::Blank(width, height);
  return made;
}

std::unique_ptr<NativeWindow> WaylandDisplay::CreateWindow(FormKind kind, WindowEvents& events) {
  if (kind == FormKind::kDialog) return dialogs.CreateDialog(events);
  if (kind == FormKind::kEmbedded)
    throw std::logic_error("Wayland has no windows of other programs to draw in");
  return std::make_unique<WaylandWindow>(*this, events);
}

std::unique_ptr<NativeView> WaylandDisplay::CreateBackground(int index, ViewEvents& events) {
  wl_output* output = OutputAt(index);
  if (layerShell == nullptr || output == nullptr) return nullptr;
  return std::make_unique<BackgroundView>(*this, output, Monitors()[index], events);
}

void WaylandDisplay::Cover() {
  if (!covers_.empty()) return;
  for (const auto& [name, output] : outputs_) {
    if (!output->done) continue;
    auto cover = std::make_unique<OutputSurface>(*this, output->output);
    cover->ShowBlack();
    covers_.push_back(std::move(cover));
  }
  wl_display_flush(connection);
}

std::unique_ptr<OutputSurface> WaylandDisplay::TakeCover(wl_output* output) {
  for (auto it = covers_.begin(); it != covers_.end(); ++it) {
    if ((*it)->output() != output || (*it)->Closed()) continue;
    std::unique_ptr<OutputSurface> taken = std::move(*it);
    covers_.erase(it);
    return taken;
  }
  return nullptr;
}

// The scenes keep the keyboard while a box is up (it comes to the box from
// them); the pointer shows.
void WaylandDisplay::LendInput() {
  inputLent_ = true;
  ApplyCursor();
  wl_display_flush(connection);
}

void WaylandDisplay::TakeInputBack() {
  inputLent_ = false;
  ApplyCursor();
  wl_display_flush(connection);
}

OutputSurface* WaylandDisplay::FirstSurface() const {
  for (WaylandWindow* window : fullScreen) {
    if (OutputSurface* surface = window->Layer()) return surface;
  }
  return covers_.empty() ? nullptr : covers_.front().get();
}

bool WaylandDisplay::ShowBoxAbove(const std::string& text, const std::string& title) {
  // A popup needs its parent on screen: the first configure of the cover,
  // which the run's start may not have read yet, is waited for a while.
  const auto deadline = EventLoop::Clock::now() + std::chrono::seconds(2);
  while (!lost_ && EventLoop::Clock::now() < deadline &&
         (FirstSurface() == nullptr || !FirstSurface()->Ready())) {
    loop.RunFor(20);
  }
  OutputSurface* parent = FirstSurface();
  if (wmBase == nullptr || parent == nullptr || !parent->Ready()) return false;
  BoxSurface box(*this, *parent, text, title);
  // The box is modal: the loop runs, the scenes and the music with it,
  // until it is answered or the compositor takes it away.
  while (!box.Answered() && !lost_ && loop.RunFor(250)) {
  }
  return true;
}

}  // namespace vx::platform
