// The loop's wait on a connection whose socket is full: it wakes once the
// socket can take more (so the rest is sent then, not at the next timer),
// and asks no more after that (a writable socket must not spin the loop).
#include "platform/posix/event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vx::platform {
namespace {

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
