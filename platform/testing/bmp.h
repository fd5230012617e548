// For tests: writes small uncompressed 24-bit BMP files from 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vx::testing {

inline void WriteBmp(const std::string& path, int width, int height,
                     const std::vector<uint32_t>& pixels) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> file(54 + imageBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, imageBytes);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &file[54 + static_cast<size_t>(rowBytes) * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y * width + x)];
      row[x * 3 + 0] = static_cast<uint8_t>(p);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

inline void WriteSolidBmp(const std::string& path, int width, int height, uint32_t colour) {
  WriteBmp(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), colour));
}

}  // namespace vx::testing
