#include "platform/posix/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vx::platform {

void EventLoop::Watch(int fd, std::function<void()> readable) {
  watches_[fd] = std::move(readable);
  if (dispatcher_ != nullptr) dispatcher_->Watch(fd);
}

void EventLoop::Unwatch(int fd) {
  if (watches_.erase(fd) != 0 && dispatcher_ != nullptr) dispatcher_->Unwatch(fd);
}

void EventLoop::BeforeEachWait(std::function<void()> action) {
  beforeWait_.push_back(std::move(action));
}

void EventLoop::WakeWhenWritable(int fd) {
  if (std::find(writable_.begin(), writable_.end(), fd) == writable_.end()) writable_.push_back(fd);
}

EventLoop::TimerId EventLoop::StartTimer(int milliseconds, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  const std::chrono::milliseconds period(std::max(1, milliseconds));
  timers_[id] = {period, Clock::now() + period, std::move(tick)};
  Rearm();
  return id;
}

void EventLoop::StopTimer(TimerId id) {
  timers_.erase(id);
  Rearm();
}

std::optional<EventLoop::Clock::time_point> EventLoop::NextDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, timer] : timers_) {
    if (timer.ticking) continue;
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

void EventLoop::Rearm() {
  if (dispatcher_ == nullptr) return;
  const std::optional<Clock::time_point> next = NextDue();
  if (!next) {
    dispatcher_->WakeIn(std::nullopt);
    return;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
  dispatcher_->WakeIn(static_cast<int>(std::max<int64_t>(0, wait.count())));
}

void EventLoop::TimersDue() {
  const Clock::time_point now = Clock::now();
  // Each due timer ticks once, the earliest first; ticks may stop timers
  // (their own included) or start new ones, which wait for their period.
  std::vector<std::pair<Clock::time_point, TimerId>> due;
  for (const auto& [id, timer] : timers_) {
    if (!timer.ticking && timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::sort(due.begin(), due.end());
  for (const auto& [when, id] : due) {
    auto found = timers_.find(id);
    if (found == timers_.end() || found->second.ticking) continue;
    Running& timer = found->second;
    timer.due += timer.period;
    // A tick that comes late starts the period again from now, rather than
    // running the missed ones back to back.
    if (timer.due <= now) timer.due = now + timer.period;
    timer.ticking = true;
    std::function<void()> tick = timer.tick;
    tick();
    found = timers_.find(id);
    if (found != timers_.end()) found->second.ticking = false;
  }
  Rearm();
}

void EventLoop::Readable(int fd) {
  auto found = watches_.find(fd);
  if (found == watches_.end()) return;
  // The action may unwatch its own descriptor.
  std::function<void()> action = found->second;
  action();
}

void EventLoop::BeforeWait() {
  for (const auto& action : beforeWait_) action();
}

void EventLoop::SetDispatcher(LoopDispatcher* dispatcher) {
  dispatcher_ = dispatcher;
  if (dispatcher_ == nullptr) return;
  for (const auto& [fd, action] : watches_) dispatcher_->Watch(fd);
  Rearm();
}

void EventLoop::WaitOnce(std::optional<Clock::time_point> until) {
  if (dispatcher_ != nullptr) {
    dispatcher_->WaitOnce();
    return;
  }
  BeforeWait();
  // The work before the wait may end the loop.
  if (quit_) return;
  std::optional<Clock::time_point> wake = NextDue();
  if (until && (!wake || *until < *wake)) wake = until;
  int timeout = -1;
  if (wake) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now());
    timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 24 * 3600 * 1000));
  }
  std::vector<pollfd> fds;
  fds.reserve(watches_.size() + writable_.size());
  for (const auto& [fd, action] : watches_) fds.push_back({fd, POLLIN, 0});
  for (int fd : writable_) {
    auto same = std::find_if(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; });
    if (same != fds.end()) {
      same->events |= POLLOUT;
    } else {
      fds.push_back({fd, POLLOUT, 0});
    }
  }
  // Once written to, a descriptor is asked about again only when its
  // owner finds it full again.
  writable_.clear();
  const int ready = ::poll(fds.data(), fds.size(), timeout);
  if (ready < 0 && errno != EINTR) {
    // Nothing the loop could do would make the next wait succeed where this
    // one failed; going round again would only spin.
    std::fprintf(stderr, "vexlar: waiting for events failed: %s\n", std::strerror(errno));
    failed_ = true;
    return;
  }
  for (const pollfd& p : fds) {
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        watches_.contains(p.fd)) {
      Readable(p.fd);
    }
  }
  TimersDue();
}

bool EventLoop::Run() {
  quit_ = false;
  while (!quit_ && !failed_) WaitOnce(std::nullopt);
  return !failed_;
}

bool EventLoop::RunFor(int milliseconds) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    WaitOnce(end);
  } while (Clock::now() < end && !quit_ && !failed_);
  return !failed_;
}

}  // namespace vx::platform
