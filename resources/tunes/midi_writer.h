// A small writer for Standard MIDI Files: tracks collect timed events in any
// order, and encoding sorts them, applies running status and closes each
// track with its end-of-track event.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::midi {

// The largest number a four-byte variable-length quantity can carry.
inline constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

// Appends `value` seven bits to a byte, most significant group first; every
// byte but the last has its top bit set.
inline void AppendVarLen(std::vector<uint8_t>& out, uint32_t value) {
  if (value > kMaxVarLen) {
    throw std::out_of_range("MIDI variable-length quantity above 0x0FFFFFFF");
  }
  uint8_t groups[4];
  int count = 0;
  do {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

inline void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
  }
}

class Track {
 public:
  // Adds a note as one unit, so that its note-off can never be forgotten.
  void AddNote(uint32_t tick, uint32_t length, int channel, int pitch, int velocity) {
    CheckChannel(channel);
    CheckData(pitch, "pitch");
    if (velocity < 1 || velocity > 127) throw std::invalid_argument("MIDI velocity outside 1..127");
    if (length == 0) throw std::invalid_argument("MIDI note without length");
    notes_.push_back({tick, tick + length, channel, pitch, velocity});
  }

  void AddProgram(uint32_t tick, int channel, int program) {
    CheckChannel(channel);
    CheckData(program, "program");
    AddEvent(tick, kSetupRank, {Status(0xC0, channel), Byte(program)});
  }

  void AddControl(uint32_t tick, int channel, int controller, int value) {
    CheckChannel(channel);
    CheckData(controller, "controller");
    CheckData(value, "controller value");
    AddEvent(tick, kSetupRank, {Status(0xB0, channel), Byte(controller), Byte(value)});
  }

  void AddTempo(uint32_t tick, uint32_t micros_per_quarter) {
    if (micros_per_quarter == 0 || micros_per_quarter > 0xFFFFFF) {
      throw std::invalid_argument("MIDI tempo outside one microsecond to 16.7 seconds");
    }
    std::vector<uint8_t> data;
    AppendBigEndian(data, micros_per_quarter, 3);
    AddMeta(tick, 0x51, data);
  }

  // `denominator_power` is the power of two of the note value that counts
  // (2 for quarters, 3 for eighths); `clocks_per_click` the metronome click in
  // MIDI clocks, 24 to a quarter note.
  void AddTimeSignature(uint32_t tick, int numerator, int denominator_power, int clocks_per_click) {
    AddMeta(tick, 0x58,
            {Byte(numerator), Byte(denominator_power), Byte(clocks_per_click), uint8_t{8}});
  }

  // `sharps` is negative for flats.
  void AddKeySignature(uint32_t tick, int sharps, bool minor) {
    if (sharps < -7 || sharps > 7) throw std::invalid_argument("MIDI key signature beyond 7");
    AddMeta(tick, 0x59, {static_cast<uint8_t>(static_cast<int8_t>(sharps)), uint8_t{minor}});
  }

  void AddName(uint32_t tick, std::string_view name) {
    AddMeta(tick, 0x03, std::vector<uint8_t>(name.begin(), name.end()));
  }

  // The tick just after the last note or event.
  uint32_t LastTick() const {
    uint32_t last = 0;
    for (const Note& note : notes_) last = std::max(last, note.end);
    for (const Event& event : events_) last = std::max(last, event.tick);
    return last;
  }

  // The chunk body. The end-of-track event comes at `end_tick`, or right after
  // the last event if that is later.
  std::vector<uint8_t> Encode(uint32_t end_tick = 0) const {
    std::vector<Event> events = events_;
    AddNoteEvents(events);
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
    });
    std::vector<uint8_t> out;
    uint32_t now = 0;
    uint8_t running = 0;
    for (const Event& event : events) {
      AppendVarLen(out, event.tick - now);
      now = event.tick;
      const bool channel_message = event.bytes[0] < 0xF0;
      const bool same_status = channel_message && event.bytes[0] == running;
      out.insert(out.end(), event.bytes.begin() + (same_status ? 1 : 0), event.bytes.end());
      running = channel_message ? event.bytes[0] : 0;
    }
    AppendVarLen(out, std::max(end_tick, now) - now);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    return out;
  }

 private:
  // At one tick, releases go first so that a note struck again sounds again;
  // then settings; then new notes.
  static constexpr int kReleaseRank = 0;
  static constexpr int kSetupRank = 1;
  static constexpr int kStrikeRank = 2;

  struct Note {
    uint32_t start;
    uint32_t end;
    int channel;
    int pitch;
    int velocity;
  };
  struct Event {
    uint32_t tick;
    int rank;
    std::vector<uint8_t> bytes;
  };

  static void CheckChannel(int channel) {
    if (channel < 0 || channel > 15) throw std::invalid_argument("MIDI channel outside 0..15");
  }
  static void CheckData(int value, const char* what) {
    if (value < 0 || value > 127) {
      throw std::invalid_argument(std::string("MIDI ") + what + " outside 0..127");
    }
  }
  static uint8_t Status(int kind, int channel) { return static_cast<uint8_t>(kind | channel); }
  static uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

  void AddEvent(uint32_t tick, int rank, std::vector<uint8_t> bytes) {
    events_.push_back({tick, rank, std::move(bytes)});
  }

  void AddMeta(uint32_t tick, uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {0xFF, type};
    AppendVarLen(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    AddEvent(tick, kSetupRank, std::move(bytes));
  }

  // A key cannot be struck twice without a release in between, so a note
  // that runs into the next one of the same pitch is cut where that one
  // starts, and of two notes struck together only the longer is kept.
  void AddNoteEvents(std::vector<Event>& events) const {
    std::map<std::pair<int, int>, std::vector<Note>> by_key;
    for (const Note& note : notes_) by_key[{note.channel, note.pitch}].push_back(note);
    for (auto& [key, notes] : by_key) {
      std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
      });
      const auto same_start = [](const Note& a, const Note& b) { return a.start == b.start; };
      notes.erase(std::unique(notes.begin(), notes.end(), same_start), notes.end());
      for (size_t i = 0; i < notes.size(); ++i) {
        Note note = notes[i];
        if (i + 1 < notes.size()) note.end = std::min(note.end, notes[i + 1].start);
        const uint8_t pitch = Byte(note.pitch);
        AddTo(events, note.start, kStrikeRank,
              {Status(0x90, note.channel), pitch, Byte(note.velocity)});
        AddTo(events, note.end, kReleaseRank, {Status(0x80, note.channel), pitch, uint8_t{64}});
      }
    }
  }

  static void AddTo(std::vector<Event>& events, uint32_t tick, int rank,
                    std::vector<uint8_t> bytes) {
    events.push_back({tick, rank, std::move(bytes)});
  }

  std::vector<Note> notes_;
  std::vector<Event> events_;
};

// A whole file: format 0 for a single track, format 1 otherwise, with
// `division` ticks to the quarter note. Every track ends at `end_tick` or
// after its own last event, whichever is later.
inline std::vector<uint8_t> EncodeFile(const std::vector<Track>& tracks, int division,
                                       uint32_t end_tick = 0) {
  if (tracks.empty() || tracks.size() > 0xFFFF) {
    throw std::invalid_argument("MIDI file needs 1 to 65535 tracks");
  }
  if (division < 1 || division > 0x7FFF) {
    throw std::invalid_argument("MIDI division outside 1..32767 ticks per quarter");
  }
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  AppendBigEndian(out, 6, 4);
  AppendBigEndian(out, tracks.size() == 1 ? 0 : 1, 2);
  AppendBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
  AppendBigEndian(out, static_cast<uint32_t>(division), 2);
  for (const Track& track : tracks) {
    const std::vector<uint8_t> body = track.Encode(end_tick);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    AppendBigEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace vx::midi
