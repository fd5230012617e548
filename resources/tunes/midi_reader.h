// A strict reader for Standard MIDI Files with ticks-per-quarter timing, and
// the few questions asked of a file once read: which notes sound when, and
// how long it plays. Malformed input is reported as an error message, never
// read past its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vx::midi {

struct ParsedEvent {
  uint32_t tick = 0;   // from the start of the track
  uint8_t status = 0;  // 0x80..0xEF channel message, 0xF0/0xF7 system exclusive, 0xFF meta
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint8_t meta_type = 0;
  std::vector<uint8_t> payload;  // meta or system exclusive data

  int Kind() const { return status & 0xF0; }
  int Channel() const { return status & 0x0F; }
  bool IsChannelMessage() const { return status >= 0x80 && status < 0xF0; }
  bool IsNoteOn() const { return Kind() == 0x90 && data2 > 0; }
  bool IsNoteOff() const { return Kind() == 0x80 || (Kind() == 0x90 && data2 == 0); }
  bool IsMeta(uint8_t type) const { return status == 0xFF && meta_type == type; }
};

struct ParsedTrack {
  std::vector<ParsedEvent> events;  // the last one is always the end-of-track
};

struct ParsedFile {
  int format = 0;
  int division = 0;  // ticks per quarter note
  std::vector<ParsedTrack> tracks;
};

struct ParseResult {
  ParsedFile file;
  std::string error;  // empty when the file is well formed
  bool ok() const { return error.empty(); }
};

// Bounds-checked reading from a byte span.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t offset() const { return offset_; }
  size_t remaining() const { return bytes_.size() - offset_; }
  bool AtEnd() const { return offset_ == bytes_.size(); }

  bool Peek(uint8_t* out) const {
    if (AtEnd()) return false;
    *out = bytes_[offset_];
    return true;
  }
  bool Byte(uint8_t* out) {
    if (!Peek(out)) return false;
    ++offset_;
    return true;
  }
  bool BigEndian(int count, uint32_t* out) {
    if (remaining() < static_cast<size_t>(count)) return false;
    *out = 0;
    for (int i = 0; i < count; ++i) *out = (*out << 8) | bytes_[offset_++];
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool VarLen(uint32_t* out) {
    *out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t byte;
      if (!Byte(&byte)) return false;
      *out = (*out << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool Take(size_t count, std::span<const uint8_t>* out) {
    if (remaining() < count) return false;
    *out = bytes_.subspan(offset_, count);
    offset_ += count;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

namespace reader_detail {

// The number of data bytes after each channel status, by its high nibble.
inline int DataBytes(uint8_t status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

inline bool ReadChannelData(ByteCursor& in, ParsedEvent& event) {
  uint8_t* targets[2] = {&event.data1, &event.data2};
  for (int i = 0; i < DataBytes(event.status); ++i) {
    if (!in.Byte(targets[i]) || *targets[i] >= 0x80) return false;
  }
  return true;
}

inline bool ReadPayload(ByteCursor& in, ParsedEvent& event) {
  uint32_t length;
  std::span<const uint8_t> data;
  if (!in.VarLen(&length) || !in.Take(length, &data)) return false;
  event.payload.assign(data.begin(), data.end());
  return true;
}

// Reads one event after its delta time. Meta and system exclusive events
// cancel running status, as the file format requires.
inline std::string ReadEvent(ByteCursor& in, uint8_t& running, ParsedEvent& event) {
  uint8_t first;
  if (!in.Peek(&first)) return "event cut off";
  if (first < 0x80) {
    if (running == 0) return "data byte without a running status";
    event.status = running;
  } else {
    in.Byte(&event.status);
  }
  if (event.IsChannelMessage()) {
    running = event.status;
    return ReadChannelData(in, event) ? "" : "channel message cut off or malformed";
  }
  running = 0;
  if (event.status == 0xFF) {
    if (!in.Byte(&event.meta_type) || event.meta_type >= 0x80) return "meta event malformed";
    return ReadPayload(in, event) ? "" : "meta event runs past its track";
  }
  if (event.status == 0xF0 || event.status == 0xF7) {
    return ReadPayload(in, event) ? "" : "system exclusive event runs past its track";
  }
  return "status byte not allowed in a file";
}

inline std::string ReadTrack(std::span<const uint8_t> body, ParsedTrack& track) {
  ByteCursor in(body);
  uint8_t running = 0;
  uint32_t tick = 0;
  while (!in.AtEnd()) {
    uint32_t delta;
    if (!in.VarLen(&delta)) return "delta time malformed";
    tick += delta;
    ParsedEvent event;
    event.tick = tick;
    const std::string error = ReadEvent(in, running, event);
    if (!error.empty()) return error + " at byte " + std::to_string(in.offset());
    const bool end = event.IsMeta(0x2F);
    track.events.push_back(std::move(event));
    if (end) return in.AtEnd() ? "" : "events after the end-of-track";
  }
  return "no end-of-track event";
}

inline std::string ReadHeader(ByteCursor& in, ParsedFile& file, uint32_t* track_count) {
  std::span<const uint8_t> id;
  uint32_t length, format, division;
  if (!in.Take(4, &id) || !std::equal(id.begin(), id.end(), "MThd")) return "no MThd header";
  if (!in.BigEndian(4, &length) || length != 6) return "header length is not 6";
  if (!in.BigEndian(2, &format) || !in.BigEndian(2, track_count) || !in.BigEndian(2, &division)) {
    return "header cut off";
  }
  if (format > 2) return "unknown format " + std::to_string(format);
  if (format == 0 && *track_count != 1) return "format 0 with other than one track";
  if (*track_count == 0) return "no tracks";
  if (division == 0 || (division & 0x8000) != 0) return "division is not ticks per quarter";
  file.format = static_cast<int>(format);
  file.division = static_cast<int>(division);
  return "";
}

}  // namespace reader_detail

// Reads a whole file: the header, then exactly as many track chunks as it
// announces, ending exactly at the end of the bytes.
inline ParseResult ParseSmf(std::span<const uint8_t> bytes) {
  ParseResult result;
  ByteCursor in(bytes);
  uint32_t track_count = 0;
  result.error = reader_detail::ReadHeader(in, result.file, &track_count);
  for (uint32_t i = 0; result.ok() && i < track_count; ++i) {
    std::span<const uint8_t> id, body;
    uint32_t length;
    const std::string where = "track " + std::to_string(i) + ": ";
    if (!in.Take(4, &id) || !std::equal(id.begin(), id.end(), "MTrk")) {
      result.error = where + "no MTrk chunk";
    } else if (!in.BigEndian(4, &length) || !in.Take(length, &body)) {
      result.error = where + "chunk runs past the end of the file";
    } else {
      result.file.tracks.emplace_back();
      const std::string error = reader_detail::ReadTrack(body, result.file.tracks.back());
      if (!error.empty()) result.error = where + error;
    }
  }
  if (result.ok() && !in.AtEnd()) result.error = "bytes after the last track";
  return result;
}

struct SoundedNote {
  int channel = 0;
  int pitch = 0;
  int velocity = 0;
  uint32_t start = 0;
  uint32_t end = 0;
};

// Pairs every note-on with the note-off that releases it. A note struck
// again while still sounding, a release of a silent note, and a note still
// sounding when the track ends are errors.
inline std::optional<std::vector<SoundedNote>> PairNotes(const ParsedTrack& track,
                                                         std::string* error) {
  std::vector<SoundedNote> notes;
  std::map<std::pair<int, int>, SoundedNote> sounding;
  auto fail = [error](const char* what, int channel, int pitch) {
    *error = std::string(what) + " (channel " + std::to_string(channel + 1) + ", pitch " +
             std::to_string(pitch) + ")";
    return std::nullopt;
  };
  for (const ParsedEvent& event : track.events) {
    const std::pair<int, int> key{event.Channel(), event.data1};
    if (event.IsNoteOn()) {
      if (sounding.count(key) != 0)
        return fail("note struck while sounding", key.first, key.second);
      sounding[key] = {key.first, key.second, event.data2, event.tick, event.tick};
    } else if (event.IsNoteOff()) {
      auto found = sounding.find(key);
      if (found == sounding.end()) return fail("release of a silent note", key.first, key.second);
      found->second.end = event.tick;
      notes.push_back(found->second);
      sounding.erase(found);
    }
  }
  if (!sounding.empty()) {
    const SoundedNote& left = sounding.begin()->second;
    return fail("note never released", left.channel, left.pitch);
  }
  return notes;
}

// The tick of the last event in any track.
inline uint32_t EndTick(const ParsedFile& file) {
  uint32_t end = 0;
  for (const ParsedTrack& track : file.tracks) {
    if (!track.events.empty()) end = std::max(end, track.events.back().tick);
  }
  return end;
}

// Seconds from the start to `tick`, walking the tempo changes of every track
// (a file without any plays at 120 quarter notes a minute).
inline double SecondsAt(const ParsedFile& file, uint32_t tick) {
  std::vector<std::pair<uint32_t, uint32_t>> tempos;  // tick, microseconds per quarter
  for (const ParsedTrack& track : file.tracks) {
    for (const ParsedEvent& event : track.events) {
      if (event.IsMeta(0x51) && event.payload.size() == 3) {
        const auto& p = event.payload;
        tempos.push_back({event.tick, (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]});
      }
    }
  }
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  double seconds = 0;
  uint32_t at = 0;
  uint32_t micros = 500000;
  for (const auto& [change, value] : tempos) {
    if (change >= tick) break;
    seconds += double(change - at) * micros / (1e6 * file.division);
    at = change;
    micros = value;
  }
  return seconds + double(tick - at) * micros / (1e6 * file.division);
}

}  // namespace vx::midi
