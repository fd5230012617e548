// The signals that end a run (SIGTERM, SIGINT, SIGHUP), turned into an event
// of the loop: a handler may do almost nothing, so it only wakes the loop.
#pragma once

#include <functional>

#include "platform/posix/event_loop.h"

namespace vx::platform {

// From now on each of the three signals ends the program at once with
// status 0: nothing is on the screen yet and nothing needs undoing. The
// first thing the program does, so that a signal in its first moments ends
// it as one later does, never by the signal's default action.
void CatchEndSignals();

// From now on each of the three signals runs the action on the loop's
// thread, between two events, instead. Called once, before the program
// shows or starts anything.
void RouteEndSignals(EventLoop& loop, std::function<void()> action);

}  // namespace vx::platform
