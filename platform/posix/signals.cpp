#include "platform/posix/signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace vx::platform {

namespace {

// A signal handler can reach nothing but process-wide state, so the pipe
// that carries signals to the loop is the one global of the backend.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void RouteEndSignals(EventLoop& loop, std::function<void()> action) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  loop.Watch(g_signalPipe[0], [action = std::move(action)] {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    action();
  });
  struct sigaction handler {};
  handler.sa_handler = OnSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &handler, nullptr);
  sigaction(SIGINT, &handler, nullptr);
  sigaction(SIGHUP, &handler, nullptr);
}

}  // namespace vx::platform
