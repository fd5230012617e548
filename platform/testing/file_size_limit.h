// For tests: a full disk, as far as one process can tell. While an object
// lives, no file of the process can grow past the given size; a write past
// it fails with EFBIG instead of raising SIGXFSZ. Windows has no such limit
// for one process: there the object does nothing and Supported() says so.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstddef>

namespace vx::testing {

#ifdef _WIN32
class FileSizeLimit {
 public:
  static constexpr bool Supported() { return false; }
  explicit FileSizeLimit(size_t) {}
};
#else
class FileSizeLimit {
 public:
  static constexpr bool Supported() { return true; }
  explicit FileSizeLimit(size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};
#endif

}  // namespace vx::testing
