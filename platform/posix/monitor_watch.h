// What the display drivers share about monitors that come and go: a change
// of layout arrives from the server as several events, and the run sets its
// scenes up again once, when they have settled, and only when the monitors
// really differ from those it last set up.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/posix/event_loop.h"
#include "platform/drawing/surface.h"

namespace vx::platform {

class MonitorWatch {
 public:
  explicit MonitorWatch(EventLoop& loop) : loop_(loop) {}

  // From now on `changed` runs after a settled change of what `monitors`
  // answers, which is asked now for the layout the run starts from.
  void Start(std::function<std::vector<Rect>()> monitors, std::function<void()> changed) {
    monitors_ = std::move(monitors);
    changed_ = std::move(changed);
    last_ = monitors_();
  }

  // The server told of something that may have changed the monitors.
  void MayHaveChanged() {
    if (!changed_) return;
    if (settle_ != 0) loop_.StopTimer(settle_);
    settle_ = loop_.StartTimer(kSettleMilliseconds, [this] {
      loop_.StopTimer(settle_);
      settle_ = 0;
      std::vector<Rect> now = monitors_();
      if (now == last_) return;
      last_ = std::move(now);
      changed_();
    });
  }

 private:
  static constexpr int kSettleMilliseconds = 300;

  EventLoop& loop_;
  std::function<std::vector<Rect>()> monitors_;
  std::function<void()> changed_;
  std::vector<Rect> last_;
  EventLoop::TimerId settle_ = 0;
};

}  // namespace vx::platform
