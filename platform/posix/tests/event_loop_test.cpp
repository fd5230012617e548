// The loop's timers, its watched descriptors, its wait on a connection whose
// socket is full (it wakes once the socket can take more, so the rest is
// sent then, not at the next timer, and asks no more after that: a writable
// socket must not spin the loop), and a wait that fails.
#include "platform/posix/event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace vx::platform {
namespace {

using namespace std::chrono_literals;

// Runs the loop in short turns until the condition holds or a deadline a
// loaded machine keeps passes.
template <typename Condition>
bool RunUntil(EventLoop& loop, Condition done) {
  const auto deadline = EventLoop::Clock::now() + 20s;
  while (!done() && EventLoop::Clock::now() < deadline) loop.RunFor(5);
  return done();
}

TEST(EventLoop, ALateTimerTicksOnceInsteadOfMakingUpWhatItMissed) {
  EventLoop loop;
  int ticks = 0;
  loop.StartTimer(5, [&] { ++ticks; });
  // Forty periods pass without the loop running: one tick is due, not forty.
  std::this_thread::sleep_for(200ms);
  loop.RunFor(0);
  EXPECT_EQ(ticks, 1);
}

TEST(EventLoop, ATickThatRunsTheLoopIsNotEnteredAgainWhileOthersGoOn) {
  // A modal box runs a loop of its own from inside a tick: the timer whose
  // tick that is must not tick inside it, every other timer must.
  EventLoop loop;
  int outerTicks = 0;
  int innerTicks = 0;
  bool reentered = false;
  bool running = false;
  loop.StartTimer(1, [&] { ++innerTicks; });
  loop.StartTimer(1, [&] {
    if (running) reentered = true;
    if (++outerTicks > 1) return;
    running = true;
    const int before = innerTicks;
    EXPECT_TRUE(RunUntil(loop, [&] { return innerTicks >= before + 3; }));
    running = false;
  });
  ASSERT_TRUE(RunUntil(loop, [&] { return outerTicks >= 2; }));
  EXPECT_FALSE(reentered);
}

TEST(EventLoop, ATimerStartedByATickWaitsItsWholePeriod) {
  EventLoop loop;
  EventLoop::Clock::time_point started{};
  EventLoop::Clock::duration waited{};
  bool startedOne = false;
  bool ticked = false;
  loop.StartTimer(1, [&] {
    if (std::exchange(startedOne, true)) return;
    started = EventLoop::Clock::now();
    loop.StartTimer(60, [&] {
      if (!ticked) waited = EventLoop::Clock::now() - started;
      ticked = true;
    });
  });
  ASSERT_TRUE(RunUntil(loop, [&] { return ticked; }));
  EXPECT_GE(waited, 60ms);
}

TEST(EventLoop, ATickThatStopsAnotherDueTimerKeepsItFromTicking) {
  EventLoop loop;
  int secondTicks = 0;
  EventLoop::TimerId second = 0;
  int firstTicks = 0;
  loop.StartTimer(5, [&] {
    ++firstTicks;
    loop.StopTimer(second);
  });
  second = loop.StartTimer(5, [&] { ++secondTicks; });
  // Both are due when the loop next runs; the first, due earlier, ticks
  // first and stops the second.
  std::this_thread::sleep_for(50ms);
  loop.RunFor(0);
  EXPECT_EQ(firstTicks, 1);
  EXPECT_EQ(secondTicks, 0);
}

TEST(EventLoop, AWatchedDescriptorRunsItsActionUntilItUnwatchesItself) {
  EventLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int reads = 0;
  loop.Watch(fds[0], [&] {
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    if (++reads == 2) loop.Unwatch(fds[0]);
  });
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  ASSERT_TRUE(RunUntil(loop, [&] { return reads == 2; }));
  // The third byte is still there, but nobody watches any more.
  loop.RunFor(20);
  EXPECT_EQ(reads, 2);
  close(fds[0]);
  close(fds[1]);
}

// A loop watching more descriptors than the process may have open: poll
// refuses the wait itself, every time. Exits with 3 when Run says it failed.
[[noreturn]] void RunWithTooFewDescriptorsAllowed() {
  EventLoop loop;
  int fds[2];
  if (pipe(fds) != 0) std::_Exit(9);
  loop.Watch(fds[0], [] {});
  loop.Watch(fds[1], [] {});
  const rlimit one{1, 1};
  if (setrlimit(RLIMIT_NOFILE, &one) != 0) std::_Exit(9);
  loop.StartTimer(1000, [] {});
  std::_Exit(loop.Run() ? 0 : 3);
}

TEST(EventLoop, AWaitThatFailsEndsTheLoopWithItsReason) {
  // The loop must say so and end rather than spin.
  EXPECT_EXIT(RunWithTooFewDescriptorsAllowed(), ::testing::ExitedWithCode(3),
              "waiting for events failed: Invalid argument");
}

struct SocketPair {
  SocketPair() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  }
  ~SocketPair() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  // Writes to the first end until the socket takes no more.
  void Fill() {
    char chunk[4096] = {};
    while (::send(fds[0], chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
  }
  bool Writable() {
    char byte = 0;
    return ::send(fds[0], &byte, 1, MSG_DONTWAIT) == 1;
  }
  void Drain() {
    char chunk[65536];
    while (::recv(fds[1], chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
  }
  int fds[2] = {-1, -1};
};

TEST(EventLoopWritable, AFullSocketWakesTheLoopOnceItDrains) {
  SocketPair pair;
  pair.Fill();
  ASSERT_FALSE(pair.Writable());
  EventLoop loop;
  bool sent = false;
  loop.BeforeEachWait([&] {
    if (pair.Writable()) {
      sent = true;
      loop.Quit();
    } else {
      loop.WakeWhenWritable(pair.fds[0]);
    }
  });
  // Nothing else would wake the loop before this, a deadline for a test
  // that fails rather than hangs.
  bool gaveUp = false;
  loop.StartTimer(30000, [&] {
    gaveUp = true;
    loop.Quit();
  });
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pair.Drain();
  });
  loop.Run();
  reader.join();
  EXPECT_TRUE(sent);
  EXPECT_FALSE(gaveUp);
}

TEST(EventLoopWritable, AWritableSocketIsAskedAboutOnlyWhenWanted) {
  SocketPair pair;
  EventLoop loop;
  int waits = 0;
  loop.BeforeEachWait([&] { ++waits; });
  loop.WakeWhenWritable(pair.fds[0]);
  loop.RunFor(300);
  // One wait ends at once (the socket is writable); the next ones wait
  // for the end of the time, not for a socket that stays writable.
  EXPECT_LE(waits, 4);
}

TEST(EventLoopWritable, ReadingGoesOnBesideIt) {
  SocketPair pair;
  pair.Fill();
  EventLoop loop;
  int reads = 0;
  char byte = 1;
  ASSERT_EQ(::send(pair.fds[1], &byte, 1, 0), 1);
  loop.Watch(pair.fds[0], [&] {
    char in = 0;
    if (::recv(pair.fds[0], &in, 1, MSG_DONTWAIT) == 1) ++reads;
    loop.Quit();
  });
  loop.WakeWhenWritable(pair.fds[0]);
  loop.StartTimer(30000, [&] { loop.Quit(); });
  loop.Run();
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace vx::platform
