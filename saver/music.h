#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include "platform/platform.h"
namespace vx {
class Music {
 public:
  Music(platform::Platform& platform, std::array<std::filesystem::path, 4> musicFiles);
  void MusicStart();
  bool MusicTimer_Timer();
  void MusicStop();
  int16_t songIndex = 0;
 private:
  platform::Platform& platform_;
  std::array<std::filesystem::path, 4> files_;
};
}
