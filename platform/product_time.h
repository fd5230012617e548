// The program's own long waits, as it waits them: the idle watcher's
// minutes and the music's look every ten seconds.
#pragma once

namespace vx::platform {

// The wait of that many milliseconds: whoever sets up one of those waits
// asks here first. A build without the tests always answers the wait
// itself. A build with them (VEXLAR_TESTS) lets the end-to-end tests
// shorten every such wait alike, so that no test sleeps through a minute:
// VEXLAR_TEST_TIME_DIVISOR=N in the environment divides each by N. Only a
// build with the tests reads that variable; the program users build and
// install (./run, the package, the Windows zip) builds without them.
int ProductWait(int milliseconds);

}  // namespace vx::platform
