// The idle watcher on Linux: the display's idle notices (Wayland's
// ext-idle-notify-v1 or org_kde_kwin_idle, in wayland/; GNOME's idle monitor
// on the session bus; X11's screen-saver extension, in x11/) start the
// full-screen saver as a child process, `vexlar /s`, which ends itself on
// input as it always does.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/linux/gnome_idle.h"
#include "platform/posix/event_loop.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/signals.h"
#include "platform/product_time.h"
#include "platform/program.h"
#include "platform/wayland/wayland_display.h"
#include "platform/x11/x11_idle.h"

extern char** environ;

namespace vx::platform {

namespace {

// How long a saver told to end may take before it is killed.
constexpr int kSaverEndMilliseconds = 2000;

// The saver the watcher started, and its end.
class SaverChild {
 public:
  // The program is found once, at the watcher's start, by the path it was
  // installed at: a package upgrade replaces the file under a running
  // watcher, and the saver it starts afterwards is then the new program,
  // with the data files installed beside it. /proc/self/exe would name the
  // replaced file, which is gone.
  explicit SaverChild(EventLoop& loop) : loop_(loop) {
    std::error_code error;
    program_ = std::filesystem::read_symlink("/proc/self/exe", error);
  }

  bool Running() const { return pid_ > 0; }

  void Start() {
    if (Running()) return;
    // Made before the fork: the child may only make calls that are safe
    // between fork and exec.
    char name[] = "vexlar";
    char mode[] = "/s";
    char* argv[] = {name, mode, nullptr};
    const pid_t watcher = ::getpid();
    // The exec's failure comes back through a pipe that the exec closes.
    if (program_.empty()) {
      std::fprintf(stderr, "vexlar: cannot start the saver: the program's own file is unknown\n");
      return;
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
      std::fprintf(stderr, "vexlar: cannot start the saver: %s\n", std::strerror(errno));
      return;
    }
    // The saver starts with the signals that end it held, so that one sent
    // before it is ready to end cleanly waits for that moment.
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    const pid_t pid = ::fork();
    const int forkError = errno;
    if (pid == 0) {
      ::close(report[0]);
      // The saver ends with its watcher, however the watcher ends (kill -9
      // included); a watcher already gone by now would never tell it.
      if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != watcher) ::_exit(1);
      ::execve(program_.c_str(), argv, environ);
      const int error = errno;
      [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    int error = pid < 0 ? forkError : 0;
    if (pid > 0) {
      ssize_t got = 0;
      do {
        got = ::read(report[0], &error, sizeof error);
      } while (got < 0 && errno == EINTR);
      if (got == sizeof error) ::waitpid(pid, nullptr, 0);
      else error = 0;
    }
    ::close(report[0]);
    if (error != 0) {
      std::fprintf(stderr, "vexlar: cannot start the saver %s: %s\n", program_.c_str(),
                   std::strerror(error));
      return;
    }
    pid_ = pid;
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd_ >= 0) loop_.Watch(pidfd_, [this] { Reap(); });
  }

  // Tells the saver to end and waits for it a while; kills it after that.
  void End() {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < kSaverEndMilliseconds; waited += 10) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        Forget();
        return;
      }
      ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    Forget();
  }

 private:
  void Reap() {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) Forget();
  }
  void Forget() {
    if (pidfd_ >= 0) {
      loop_.Unwatch(pidfd_);
      ::close(pidfd_);
    }
    pidfd_ = -1;
    pid_ = 0;
  }

  EventLoop& loop_;
  std::filesystem::path program_;
  pid_t pid_ = 0;
  int pidfd_ = -1;
};

void LostGnomeMonitor() {
  std::fprintf(stderr, "vexlar: the session bus's idle monitor went away\n");
  std::exit(1);
}

}  // namespace

int RunIdleWatcher(int minutes) {
  EventLoop loop;
  const int milliseconds = ProductWait(minutes * 60 * 1000);
  SaverChild saver(loop);
  int status = 0;
  // The display server went (the session ended): there is nothing left to
  // watch, and the display's watcher lock must be free for the next session.
  auto lost = [&saver, &loop, &status] {
    if (status != 0) return;
    std::fprintf(stderr, "vexlar: the connection to the display was lost\n");
    saver.End();
    status = 1;
    loop.Quit();
  };
  auto start = [&saver] { saver.Start(); };
  // The saver ends itself on input; the watcher only waits for the next
  // idle time.
  auto resumed = [] {};
  std::string lockName;
  std::string noLayerShell;
  std::unique_ptr<WaylandDisplay> wayland = WaylandDisplay::Open(loop, &noLayerShell);
  std::unique_ptr<X11IdleWatch> x11;
  GnomeIdleHandle gnome(nullptr, nullptr);
  if (wayland) {
    // GNOME's mutter has no idle protocol but a monitor on the session bus.
    std::string noMonitor;
    if (!wayland->WatchIdle(milliseconds, start, resumed) &&
        !(gnome = OpenGnomeIdleWatch(loop, milliseconds, start, resumed, LostGnomeMonitor,
                                     &noMonitor))) {
      std::fprintf(stderr,
                   "vexlar: this Wayland compositor tells no idle time: it offers neither "
                   "ext-idle-notify-v1 nor org_kde_kwin_idle, and %s; use its own idle "
                   "settings\n",
                   noMonitor.c_str());
      return 1;
    }
    lockName = wayland->LockName();
    wayland->connectionLost = lost;
  } else {
    std::string why;
    x11 = X11IdleWatch::Open(loop, milliseconds, &why);
    if (!x11) {
      std::fprintf(stderr, "vexlar: cannot watch for idle time: %s\n", why.c_str());
      return 1;
    }
    // One watcher a display however DISPLAY spells it.
    lockName = CanonicalDisplay(std::getenv("DISPLAY"));
    x11->idle = start;
    x11->resumed = resumed;
    x11->lost = lost;
  }
  int lockFd = -1;
  if (!TakeDisplayLock(("idle-" + lockName).c_str(), &lockFd)) {
    std::fprintf(stderr, "vexlar: an idle watcher runs on this display already\n");
    return 0;
  }
  RouteEndSignals(loop, [&saver, &loop] {
    saver.End();
    loop.Quit();
  });
  if (x11) x11->Start();
  // The first check may already have found the connection gone.
  if (status == 0 && !loop.Run()) status = 1;
  return status;
}

}  // namespace vx::platform
