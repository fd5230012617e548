// For tests: BMP files made from 0x00RRGGBB pixels, whole or damaged on
// purpose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vx::testing {

// A colour that tells where it was drawn: x in the red and y in the green
// byte, and a tag of the test's own in the blue one, so that a pixel read
// back shows which pixel of its source it came from.
inline uint32_t PlaceColour(int x, int y, uint8_t tag) {
  return (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | tag;
}

inline void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The file and info headers of an uncompressed BMP whose pixel data of
// data_bytes starts right after them. The sizes are stored as given, so a
// test can write impossible ones.
inline std::string BmpHeader(int width, int height, int bits, uint32_t data_bytes) {
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittleEndian(bytes, 2, 54 + data_bytes, 4);
  PutLittleEndian(bytes, 10, 54, 4);
  PutLittleEndian(bytes, 14, 40, 4);
  PutLittleEndian(bytes, 18, static_cast<uint32_t>(width), 4);
  PutLittleEndian(bytes, 22, static_cast<uint32_t>(height), 4);
  PutLittleEndian(bytes, 26, 1, 2);
  PutLittleEndian(bytes, 28, static_cast<uint32_t>(bits), 2);
  PutLittleEndian(bytes, 34, data_bytes, 4);
  return bytes;
}

// A whole 24- or 32-bit BMP. Rows are stored bottom-up unless top_down asks
// for the other order, which the file tells by a negative height. The fourth
// byte of every 32-bit pixel holds 0x80, which no reader may pass on.
inline std::string BmpBytes(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                            bool top_down = false) {
  const int row_bytes = (width * bits + 31) / 32 * 4;
  std::string rows(static_cast<size_t>(row_bytes) * height, '\0');
  for (int y = 0; y < height; ++y) {
    const int stored = top_down ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x] | (bits == 32 ? 0x80000000 : 0);
      PutLittleEndian(rows, static_cast<size_t>(stored) * row_bytes + x * bits / 8, p, bits / 8);
    }
  }
  return BmpHeader(width, top_down ? -height : height, bits, static_cast<uint32_t>(rows.size())) +
         rows;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 24-bit BMP, as the program's own pictures are.
inline void WriteBmp(const std::filesystem::path& path, int width, int height,
                     const std::vector<uint32_t>& pixels) {
  WriteBytes(path, BmpBytes(width, height, 24, pixels));
}

inline void WriteSolidBmp(const std::filesystem::path& path, int width, int height,
                          uint32_t colour) {
  WriteBmp(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour));
}

}  // namespace vx::testing
