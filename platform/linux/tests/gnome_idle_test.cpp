// The GNOME idle watch against a stand-in for mutter's idle monitor on a
// private session bus: which watches it asks for, what it makes of the
// monitor's signals, and what it says when there is no bus or no monitor.
#include "platform/linux/gnome_idle.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::platform {
namespace {

// GDBus checks incoming calls against these signatures, so they must agree with what Call unpacks
// and returns: t is an unsigned 64-bit number, u an unsigned 32-bit one.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.gnome.Mutter.IdleMonitor">
    <method name="GetIdletime"><arg type="t" direction="out"/></method>
    <method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/></method>
    <method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>
    <method name="RemoveWatch"><arg type="u" direction="in"/></method>
    <signal name="WatchFired"><arg type="u"/></signal>
  </interface>
</node>)";

// A session bus of the test's own: a dbus-daemon, ended with the test.
class PrivateBus {
 public:
  // Starts the daemon and waits for the address it prints on descriptor 3. If the pipe, the fork
  // or the exec fails, address_ stays empty, which SetUp turns into a failure.
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 3);
      // Its notes (it cannot raise its file limit unprivileged) are noise.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=3", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // Zero-filled and read to at most one byte short of its size, so the text is terminated after
    // every partial read.
    char text[512] = {};
    ssize_t got = 0, n = 0;
    while (got < static_cast<ssize_t>(sizeof text) - 1 &&
           (n = ::read(out[0], text + got, sizeof text - 1 - got)) > 0) {
      got += n;
      // The running daemon keeps its end of the pipe open, so waiting for end of file would hang;
      // the newline marks the whole address.
      if (std::string(text).find('\n') != std::string::npos) break;
    }
    ::close(out[0]);
    address_ = std::string(text).substr(0, std::string(text).find('\n'));
  }
  ~PrivateBus() { Stop(); }
  void Stop() {
    // Covers a fork that failed (-1) and a second call, as when the destructor follows a test that
    // stopped the bus itself.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

// mutter's idle monitor as the watch sees it: records the calls, fires
// watches when told to.
class FakeMonitor {
 public:
  // The connection, the object and the name request are all dealt with synchronously before
  // thread_ starts, so the monitor can be reached once the constructor returns.
  explicit FakeMonitor(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // GDBus delivers an object's calls in the context that is the thread's default at
    // registration. Pushing context_ here makes them run on thread_, not on the test's thread.
    g_main_context_push_thread_default(context_);
    // A connection made this way does not end the process when the bus closes, as the shared one
    // from g_bus_get does by default; TheBusGoingIsLost depends on that.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable kVTable{Call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, "/org/gnome/Mutter/IdleMonitor/Core",
                                      node->interfaces[0], &kVTable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.gnome.Mutter.IdleMonitor", 0u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned != nullptr) g_variant_unref(owned);
    g_main_context_pop_thread_default(context_);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }
  ~FakeMonitor() {
    // The quit is queued on context_ rather than called directly: a direct quit that came before
    // thread_ entered g_main_loop_run would be lost, and the join would wait forever.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // The null destination makes this a broadcast, so the receiver has only the id to tell whose
  // watch fired.
  void Fire(uint32_t id) {
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/gnome/Mutter/IdleMonitor/Core",
                                  "org.gnome.Mutter.IdleMonitor", "WatchFired",
                                  g_variant_new("(u)", id), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }
  // Returns a copy taken under the lock, since Call may append on thread_ while the test is
  // looking.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }

 private:
  // Runs on thread_. Every idle watch gets id 7 and every user-active watch id 8, the numbers the
  // tests fire. Only AddIdleWatch is recorded with its argument, as "AddIdleWatch 90000".
  static void Call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeMonitor*>(data);
    std::string call = method;
    const std::string name = method;
    if (name == "AddIdleWatch") {
      guint64 interval = 0;
      g_variant_get(parameters, "(t)", &interval);
      call += " " + std::to_string(interval);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    } else if (name == "AddUserActiveWatch") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 8u));
    } else if (name == "GetIdletime") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(t)", guint64{0}));
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    // Recorded after the reply is handed to the connection: a test that sees the call here and
    // then fires its id sends the signal behind the reply that gave out that id.
    std::lock_guard<std::mutex> hold(self->mutex_);
    self->calls_.push_back(call);
  }

  GMainContext* context_;
  GMainLoop* loop_;
  GDBusConnection* connection_;
  std::thread thread_;
  // Guards calls_; the three pointers above are set before thread_ starts and stay unchanged until
  // it is joined.
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Looks in three fixed folders, whereas the exec searches PATH, so a daemon installed only
// elsewhere means skipped tests.
bool HaveDaemon() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (std::filesystem::exists(std::string(dir) + "/dbus-daemon")) return true;
  }
  return false;
}

// Runs the loop until the condition holds; false after a generous deadline.
template <typename Condition>
bool RunUntil(EventLoop& loop, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Short turns, because calls_ changes on the monitor's thread, which does not wake this loop;
    // the condition has to be polled.
    loop.RunFor(20);
  }
  return true;
}

class GnomeIdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // bus_ is built before SetUp runs, so without a daemon its address is already empty. Checking
    // for the daemon first makes that a skip and not a failure.
    if (!HaveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus_.address().empty()) << "the private bus did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }

  // Each callback only counts, so a test can tell one notice from two.
  std::unique_ptr<GnomeIdleWatch> Open(std::string* why) {
    return GnomeIdleWatch::Open(
        loop_, 90000, [this] { ++idle_; }, [this] { ++resumed_; }, [this] { ++lost_; }, why);
  }

  // Declared first and so destroyed last: the bus is still there while loop_ is torn down.
  PrivateBus bus_;
  EventLoop loop_;
  int idle_ = 0, resumed_ = 0, lost_ = 0;
};

TEST_F(GnomeIdleTest, IdleThenActiveThenIdleAgain) {
  FakeMonitor monitor(bus_.address());
  std::string why;
  auto watch = Open(&why);
  ASSERT_NE(watch, nullptr) << why;
  ASSERT_TRUE(RunUntil(loop_, [&] {
    for (const auto& call : monitor.Calls()) {
      if (call == "AddIdleWatch 90000") return true;
    }
    return false;
  })) << "the idle watch is asked for with the wait in milliseconds";
  monitor.Fire(3);  // another client's watch
  monitor.Fire(7);
  ASSERT_TRUE(RunUntil(loop_, [&] { return idle_ == 1; }));
  ASSERT_TRUE(RunUntil(loop_, [&] {
    for (const auto& call : monitor.Calls()) {
      if (call == "AddUserActiveWatch") return true;
    }
    return false;
  })) << "once idle, the next input is watched for";
  EXPECT_EQ(resumed_, 0);
  monitor.Fire(8);
  ASSERT_TRUE(RunUntil(loop_, [&] { return resumed_ == 1; }));
  // The user-active watch fires once; the idle watch stays and fires again.
  monitor.Fire(8);
  // Sent behind the stray 8 on the same connection, so once idle_ reaches 2 that 8 has arrived too
  // and resumed_ can be judged.
  monitor.Fire(7);
  ASSERT_TRUE(RunUntil(loop_, [&] { return idle_ == 2; }));
  EXPECT_EQ(resumed_, 1) << "another client's firing of a spent id is not ours";
  EXPECT_EQ(lost_, 0);
  // The monitor must outlive the watch here, or nobody would be left to record RemoveWatch.
  watch.reset();
  ASSERT_TRUE(RunUntil(loop_, [&] {
    for (const auto& call : monitor.Calls()) {
      if (call == "RemoveWatch") return true;
    }
    return false;
  })) << "the watch is removed when the watcher ends";
}

TEST_F(GnomeIdleTest, TheBusGoingIsLost) {
  FakeMonitor monitor(bus_.address());
  std::string why;
  auto watch = Open(&why);
  ASSERT_NE(watch, nullptr) << why;
  // Stop waits for the daemon to exit, so its end of the connection is closed before the loop runs
  // again.
  bus_.Stop();
  EXPECT_TRUE(RunUntil(loop_, [&] { return lost_ == 1; }));
  EXPECT_EQ(idle_, 0);
}

TEST_F(GnomeIdleTest, RefusalsNameTheMonitor) {
  struct Case {
    const char* name;
    std::string address;
    const char* says;
  };
  // No FakeMonitor is made in this test, so bus_ runs with nobody owning the monitor's name; the
  // second address leads to no socket at all.
  const Case cases[] = {
      {"a bus without the monitor", bus_.address(), "the session bus has no"},
      {"no bus at all", "unix:path=/nonexistent/bus", "there is no session bus"},
  };
  for (const Case& c : cases) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address.c_str(), 1);
    std::string why;
    EXPECT_EQ(Open(&why), nullptr) << c.name;
    EXPECT_NE(why.find("org.gnome.Mutter.IdleMonitor"), std::string::npos) << c.name << ": " << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
  }
}

}  // namespace
}  // namespace vx::platform
