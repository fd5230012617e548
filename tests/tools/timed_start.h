// For the first-frame watchers (first_frame on X, wayland_first_frame on
// Wayland): a command started, and the time until what it draws shows.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

// A watcher's command line: X Y WHAT command [arguments...], WHAT being the
// colour RRGGBB that shows the frame at (X, Y) or another word the watcher
// knows.
struct Watch {
  int x, y;
  const char* what;
  uint32_t colour;  // WHAT read as RRGGBB
  char** command;   // argv-style, ending in a null
};

// The watcher's command line, or nothing after printing the usage line
// ("usage: " and usage) when it is short.
inline std::optional<Watch> ReadWatch(int argc, char** argv, const char* usage) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return std::nullopt;
  }
  return Watch{std::atoi(argv[1]), std::atoi(argv[2]), argv[3],
               static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16)), argv + 4};
}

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
