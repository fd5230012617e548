// For the first-frame watchers (first_frame on X, wayland_first_frame on
// Wayland): a command started, and the time until what it draws shows.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

// Starts the command (argv-style, ending in a null) and asks shown() again
// and again, waiting pause between two asks, until it says yes, the command
// has ended, or ten seconds have passed; then ends the command with SIGTERM.
// Returns the milliseconds from the start to the yes, or -1 for none.
inline double MillisecondsUntilShown(char* const* command, const std::function<bool()>& shown,
                                     std::chrono::microseconds pause) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  double found = -1;
  bool ended = false;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (shown()) {
      found = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(pause);
  }
  if (!ended) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  return found;
}
