// Judging a tune file's bytes before any synthesiser sees them. Synthesisers
// take almost anything at open and fail later, out of sight, on their audio
// thread; a file they are handed here has a shape every one of them can read.
#include <string_view>

#include "platform/sequencer.h"

namespace vx::platform {

namespace {

uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         uint32_t{bytes[at + 3]};
}

bool ChunkIs(std::span<const uint8_t> bytes, size_t at, std::string_view id) {
  for (size_t i = 0; i < 4; ++i) {
    if (bytes[at + i] != static_cast<uint8_t>(id[i])) return false;
  }
  return true;
}

}  // namespace

bool CheckMidiBytes(std::span<const uint8_t> bytes) {
  // The header chunk: "MThd", its length, then format, track count and
  // division. A division of 0 would stall a player's clock forever and SMPTE
  // timing is something not every synthesiser can play, so both are refused.
  if (bytes.size() < 14 || !ChunkIs(bytes, 0, "MThd")) return false;
  uint32_t header_length = BigEndian32(bytes, 4);
  if (header_length < 6) return false;
  uint32_t tracks_declared = uint32_t{bytes[10]} << 8 | bytes[11];
  uint32_t division = uint32_t{bytes[12]} << 8 | bytes[13];
  if (tracks_declared == 0 || division == 0 || (division & 0x8000) != 0) return false;
  size_t at = 8;
  uint32_t tracks_found = 0;
  uint64_t length = header_length;
  for (;;) {
    if (length > bytes.size() - at) return false;
    at += length;
    if (at == bytes.size()) break;
    if (bytes.size() - at < 8) return false;
    // Chunks of other kinds are allowed; readers skip them.
    if (ChunkIs(bytes, at, "MTrk")) ++tracks_found;
    length = BigEndian32(bytes, at + 4);
    at += 8;
  }
  // A player reads as many tracks as the header declares.
  return tracks_found >= tracks_declared;
}

}  // namespace vx::platform
