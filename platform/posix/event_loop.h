// The program's event loop on Linux: timers by deadline and descriptors
// watched with poll, all on the one thread. The display drivers hand it
// their connections; the dialogs' toolkit, once loaded, does the waiting
// instead (a modal box runs a loop of its own, and the scenes must go on
// under it), and the loop's timers and descriptors go with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vx::platform {

// What a toolkit that waits in its own loop calls back.
class LoopCallbacks {
 public:
  virtual ~LoopCallbacks() = default;
  // The descriptor can be read.
  virtual void Readable(int fd) = 0;
  // Runs the timers that are due, and the work before a wait.
  virtual void TimersDue() = 0;
  virtual void BeforeWait() = 0;
};

// A toolkit's way of waiting, which takes over from poll once set.
class LoopDispatcher {
 public:
  virtual ~LoopDispatcher() = default;
  virtual void Watch(int fd) = 0;
  virtual void Unwatch(int fd) = 0;
  // The next timer's deadline in milliseconds from now; nothing: no timer.
  virtual void WakeIn(std::optional<int> milliseconds) = 0;
  // Waits for something to happen and handles it, once.
  virtual void WaitOnce() = 0;
};

class EventLoop : public LoopCallbacks {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = uint64_t;

  // Runs the action on the loop's thread whenever fd can be read (or has
  // hung up), until Unwatch.
  void Watch(int fd, std::function<void()> readable);
  void Unwatch(int fd);
  // Work that must happen before every wait: a connection flushing what it
  // has queued and handling events already read.
  void BeforeEachWait(std::function<void()> action);
  // The next wait also ends when fd can be written to: a connection whose
  // socket was full sends the rest of what it queued then (in the work
  // before the wait), and not before.
  void WakeWhenWritable(int fd);

  // A periodic timer, first due one period from now. A timer whose tick is
  // running is not run again until it returns; a late tick is not made up
  // for (the next is due one period after it ran).
  TimerId StartTimer(int milliseconds, std::function<void()> tick);
  void StopTimer(TimerId id);

  // Waits and handles events until Quit; false when waiting itself failed
  // (said on stderr), which nothing in the loop can mend.
  bool Run();
  void Quit() { quit_ = true; }
  // Waits at most the time and handles what came, or less after Quit; false
  // when waiting failed, as Run. A modal box's own loop.
  bool RunFor(int milliseconds);

  // A toolkit takes over the waiting from now on (null: poll again).
  void SetDispatcher(LoopDispatcher* dispatcher);

  // LoopCallbacks
  void Readable(int fd) override;
  void TimersDue() override;
  void BeforeWait() override;

 private:
  struct Running {
    std::chrono::milliseconds period;
    Clock::time_point due;
    std::function<void()> tick;
    bool ticking = false;
  };
  void WaitOnce(std::optional<Clock::time_point> until);
  std::optional<Clock::time_point> NextDue() const;
  void Rearm();

  std::map<int, std::function<void()>> watches_;
  std::vector<std::function<void()>> beforeWait_;
  std::vector<int> writable_;
  std::map<TimerId, Running> timers_;
  TimerId nextTimer_ = 1;
  bool quit_ = false;
  bool failed_ = false;
  LoopDispatcher* dispatcher_ = nullptr;
};

}  // namespace vx::platform
