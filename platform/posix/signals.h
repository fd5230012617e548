// The signals that end a run (SIGTERM, SIGINT, SIGHUP), turned into an event
// of the loop: a handler may do almost nothing, so it only wakes the loop.
#pragma once

#include <functional>

#include "platform/posix/event_loop.h"

namespace vx::platform {

// From now on each of the three signals runs the action on the loop's
// thread, between two events. Called once, at the program's start.
void RouteEndSignals(EventLoop& loop, std::function<void()> action);

}  // namespace vx::platform
