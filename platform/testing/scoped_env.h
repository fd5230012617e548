// For tests: sets or clears an environment variable for the life of the
// object and puts back what was there.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vx::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Put(name, value);
  }
  ~ScopedEnv() { Put(name_, old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Put(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace vx::testing
