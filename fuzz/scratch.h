// A private folder for the files a harness writes, made once per fuzzing
// process under $TMPDIR (tools/fuzz.sh points that at a memory file system)
// and removed when the process ends.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::fuzz {

inline const std::string& ScratchDir() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string& dir = *new std::string([] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlar-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return pattern;
  }());
  return dir;
}

inline void WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Stops the run with a message that names the broken promise; libFuzzer
// saves the input that led here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  ::abort();
}

#define VX_FUZZ_CHECK(condition)                    \
  do {                                              \
    if (!(condition)) ::vx::fuzz::Fail(#condition); \
  } while (0)

}  // namespace vx::fuzz
