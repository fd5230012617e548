#include "platform/posix/signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace vx::platform {

namespace {

// A signal handler can reach nothing but process-wide state, so the pipe
// that carries signals to the loop, and whether a loop listens to it yet,
// are the globals of the backend.
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_routed = 0;

void OnSignal(int) {
  // Only async-signal-safe work here; the loop does the rest.
  if (g_routed == 0) ::_exit(0);
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void CatchEndSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
  struct sigaction handler {};
  handler.sa_handler = OnSignal;
  handler.sa_mask = ending;
  handler.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &handler, nullptr);
  // A parent that started us with these signals held (the idle watcher
  // does, so that its saver cannot die of one before this point) lets them
  // in now.
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void RouteEndSignals(EventLoop& loop, std::function<void()> action) {
  if (g_signalPipe[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  }
  loop.Watch(g_signalPipe[0], [action = std::move(action)] {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    action();
  });
  CatchEndSignals();
  g_routed = 1;
}

}  // namespace vx::platform
