#include "platform/linux/gnome_idle.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace vx::platform {

namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
// How long the monitor may take to answer a call.
constexpr int kCallMilliseconds = 5000;

// What the bus's thread tells the loop, a byte each.
constexpr char kIdle = 'i';
constexpr char kActive = 'a';
constexpr char kLost = 'x';

}  // namespace

// The bus connection and its own thread: GDBus hands signals to a GLib main
// context, which runs on that thread and passes what it hears to the
// program's loop through a pipe.
struct GnomeIdleWatch::Bus {
  GDBusConnection* connection = nullptr;
  GMainContext* context = nullptr;
  GMainLoop* mainLoop = nullptr;
  std::thread thread;
  int pipe[2] = {-1, -1};
  uint64_t milliseconds = 0;
  uint32_t idleWatch = 0;
  uint32_t activeWatch = 0;

  ~Bus() {
    if (thread.joinable()) {
      // Quit from the thread's own context: a quit before the loop ran
      // would be forgotten when it starts.
      g_main_context_invoke(
          context,
          [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          mainLoop);
      thread.join();
    }
    if (connection != nullptr && !g_dbus_connection_is_closed(connection))
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
    if (mainLoop != nullptr) g_main_loop_unref(mainLoop);
    if (context != nullptr) g_main_context_unref(context);
    if (connection != nullptr) g_object_unref(connection);
    for (int fd : pipe) {
      if (fd >= 0) ::close(fd);
    }
  }

  void Tell(char what) const {
    // The pipe holds far more than the few notices that can wait in it.
    [[maybe_unused]] ssize_t written = ::write(pipe[1], &what, 1);
  }

  // One watch by a call that answers its id; 0 when the call failed.
  uint32_t AddWatch(const char* method, GVariant* parameters) const {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, kService, kPath, kInterface, method, parameters, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, nullptr);
    if (reply == nullptr) return 0;
    uint32_t id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    return id;
  }

  static void Fired(GDBusConnection*, const char*, const char*, const char*, const char*,
                    GVariant* parameters, gpointer data) {
    auto* self = static_cast<Bus*>(data);
    uint32_t id = 0;
    g_variant_get(parameters, "(u)", &id);
    if (id == 0) return;
    if (id == self->idleWatch) {
      self->Tell(kIdle);
      // The user-active watch fires once, at the first input after now.
      self->activeWatch = self->AddWatch("AddUserActiveWatch", nullptr);
      if (self->activeWatch == 0) self->Tell(kLost);
    } else if (id == self->activeWatch) {
      self->activeWatch = 0;
      self->Tell(kActive);
    }
  }

  static void Closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<Bus*>(data)->Tell(kLost);
  }

  void Run() {
    g_main_context_push_thread_default(context);
    // The signal is heard before the watch exists, so no firing is missed.
    const guint subscription =
        g_dbus_connection_signal_subscribe(connection, kService, kInterface, "WatchFired", kPath,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, Fired, this, nullptr);
    const gulong closed = g_signal_connect(connection, "closed", G_CALLBACK(Closed), this);
    idleWatch = AddWatch("AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(milliseconds)));
    if (idleWatch == 0) Tell(kLost);
    g_main_loop_run(mainLoop);
    g_signal_handler_disconnect(connection, closed);
    g_dbus_connection_signal_unsubscribe(connection, subscription);
    // The monitor forgets a client's watches when it leaves the bus too;
    // this says so at once.
    for (uint32_t id : {idleWatch, activeWatch}) {
      if (id == 0 || g_dbus_connection_is_closed(connection)) continue;
      GVariant* reply = g_dbus_connection_call_sync(
          connection, kService, kPath, kInterface, "RemoveWatch", g_variant_new("(u)", id), nullptr,
          G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
    }
    g_main_context_pop_thread_default(context);
  }
};

std::unique_ptr<GnomeIdleWatch> GnomeIdleWatch::Open(EventLoop& loop, int milliseconds,
                                                     std::function<void()> idle,
                                                     std::function<void()> resumed,
                                                     std::function<void()> lost, std::string* why) {
  auto bus = std::make_unique<Bus>();
  bus->milliseconds = static_cast<uint64_t>(milliseconds);
  bus->context = g_main_context_new();
  bus->mainLoop = g_main_loop_new(bus->context, FALSE);
  GError* error = nullptr;
  // A connection of its own, made with the thread's context current: its
  // signals ("closed" too) are then emitted on that thread.
  g_main_context_push_thread_default(bus->context);
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address != nullptr) {
    bus->connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  g_main_context_pop_thread_default(bus->context);
  if (bus->connection == nullptr) {
    *why = std::string("no ") + kService + " can be asked: there is no session bus (" +
           error->message + ")";
    g_error_free(error);
    return nullptr;
  }
  // The bus outliving the program's watch must not end the program.
  g_dbus_connection_set_exit_on_close(bus->connection, FALSE);
  // Asked once: a monitor that answers is one that will fire watches.
  GVariant* reply = g_dbus_connection_call_sync(
      bus->connection, kService, kPath, kInterface, "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallMilliseconds, nullptr, &error);
  if (reply == nullptr) {
    *why = std::string("the session bus has no ") + kService + " (" + error->message + ")";
    g_error_free(error);
    return nullptr;
  }
  g_variant_unref(reply);
  if (::pipe2(bus->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    *why = "no pipe for the idle monitor's notices";
    return nullptr;
  }
  std::unique_ptr<GnomeIdleWatch> watch(new GnomeIdleWatch(loop, std::move(bus)));
  watch->idle_ = std::move(idle);
  watch->resumed_ = std::move(resumed);
  watch->lost_ = std::move(lost);
  Bus* started = watch->bus_.get();
  started->thread = std::thread([started] { started->Run(); });
  return watch;
}

GnomeIdleWatch::GnomeIdleWatch(EventLoop& loop, std::unique_ptr<Bus> bus)
    : loop_(loop), bus_(std::move(bus)) {
  loop_.Watch(bus_->pipe[0], [this] { Heard(); });
}

GnomeIdleWatch::~GnomeIdleWatch() { loop_.Unwatch(bus_->pipe[0]); }

void GnomeIdleWatch::Heard() {
  char notices[64];
  const ssize_t count = ::read(bus_->pipe[0], notices, sizeof notices);
  for (ssize_t i = 0; i < count; ++i) {
    switch (notices[i]) {
      case kIdle:
        if (idle_) idle_();
        break;
      case kActive:
        if (resumed_) resumed_();
        break;
      case kLost:
        loop_.Unwatch(bus_->pipe[0]);
        if (lost_) lost_();
        return;
    }
  }
}

}  // namespace vx::platform
