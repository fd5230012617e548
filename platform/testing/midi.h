// For tests: tiny Standard MIDI Files, one instrument playing keys one after
// another, each for half a second (480 ticks a quarter at 120 beats a minute).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vx::testing {

inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
  }
}

// Seven bits a byte, high group first, with the top bit set on all but the last. Groups are
// gathered low first and appended reversed: 480 gives 0x60, then 0x83, and is stored as 0x83 0x60.
inline void PutVarLen(std::vector<uint8_t>& out, uint32_t value) {
  std::vector<uint8_t> groups{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) groups.push_back(static_cast<uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.rbegin(), groups.rend());
}

// The id must have at least four characters; the stored length counts the body alone.
inline void PutChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body) {
  file.insert(file.end(), id, id + 4);
  PutBigEndian(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
}

inline std::vector<uint8_t> MakeTune(uint8_t program, const std::vector<uint8_t>& keys) {
  std::vector<uint8_t> track{0x00, 0xC0, program};
  for (uint8_t key : keys) {
    track.insert(track.end(), {0x00, 0x90, key, 100});
    // This is the delta time of the key release below, so those bytes carry none of their own.
    PutVarLen(track, 480);
    track.insert(track.end(), {0x80, key, 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file;
  // Format 0, one track, 0x01E0 = 480 ticks a quarter. No tempo event is written, so the MIDI
  // default of 120 beats a minute applies.
  PutChunk(file, "MThd", {0, 0, 0, 1, 0x01, 0xE0});
  PutChunk(file, "MTrk", track);
  return file;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx::testing
