// The end-to-end tests' input on a headless mutter, which has no input
// devices and no virtual-keyboard protocol: its remote-desktop service on
// the session bus makes virtual ones. A session lives as long as the bus
// connection that made it, so one run of this program makes it, sends its
// input and ends it.
//
//   mutter_input key KEYSYM      a key pressed and released (e.g. 0x20)
//   mutter_input click           the left button clicked where the pointer is
//   mutter_input move DX DY      the pointer moved by that much
// Exit status 0 when mutter took the input, 1 when it refused.
#include <gio/gio.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

GDBusConnection* bus;

GVariant* Call(const char* path, const char* interface, const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                  args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    std::fprintf(stderr, "mutter_input: %s: %s\n", method, error->message);
    std::exit(1);
  }
  return reply;
}

// Lets mutter's devices settle between events, as a hand would.
void Pause() { ::usleep(100000); }

// mutter makes a session's virtual device at its first event and then
// tells the clients of it: an event sent at once reaches the focused
// surface as a key already held when the keyboard entered, not as a press.
// A harmless first event, and time for the clients to hear of the device.
void Wake(const char* session, const char* interface, const char* method, GVariant* args);

void Wake(const char* session, const char* interface, const char* method, GVariant* args) {
  g_variant_unref(Call(session, interface, method, args));
  ::usleep(500000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  GError* error = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "mutter_input: %s\n", error->message);
    return 1;
  }
  GVariant* made = Call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                        "CreateSession", nullptr);
  const char* path = nullptr;
  g_variant_get(made, "(&o)", &path);
  const std::string session = path;
  const char* kSession = "org.gnome.Mutter.RemoteDesktop.Session";
  g_variant_unref(Call(session.c_str(), kSession, "Start", nullptr));
  Pause();
  const std::string what = argv[1];
  if (what == "key" || what == "click") {
    const bool keys = what == "key";
    Wake(session.c_str(), kSession, keys ? "NotifyKeyboardKeysym" : "NotifyPointerMotionRelative",
         keys ? g_variant_new("(ub)", 0xffe1u, TRUE) : g_variant_new("(dd)", 0.0, 0.0));
    if (keys)
      Wake(session.c_str(), kSession, "NotifyKeyboardKeysym",
           g_variant_new("(ub)", 0xffe1u, FALSE));
  }
  if (what == "key" && argc == 3) {
    const auto keysym = static_cast<guint32>(std::strtoul(argv[2], nullptr, 0));
    for (gboolean down : {gboolean{TRUE}, gboolean{FALSE}}) {
      g_variant_unref(Call(session.c_str(), kSession, "NotifyKeyboardKeysym",
                           g_variant_new("(ub)", keysym, down)));
      Pause();
    }
  } else if (what == "click") {
    for (gboolean down : {gboolean{TRUE}, gboolean{FALSE}}) {
      g_variant_unref(Call(session.c_str(), kSession, "NotifyPointerButton",
                           g_variant_new("(ib)", BTN_LEFT, down)));
      Pause();
    }
  } else if (what == "move" && argc == 4) {
    g_variant_unref(Call(session.c_str(), kSession, "NotifyPointerMotionRelative",
                         g_variant_new("(dd)", std::atof(argv[2]), std::atof(argv[3]))));
    Pause();
  } else {
    return 2;
  }
  g_variant_unref(Call(session.c_str(), kSession, "Stop", nullptr));
  g_variant_unref(made);
  g_object_unref(bus);
  return 0;
}
