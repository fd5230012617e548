// Reading a tune file back in the terms the tests ask about.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/tunes/midi_reader.h"

namespace vx::tunes::testing {

// A file that cannot be opened gives an empty vector, not an error, so callers must check for
// emptiness.
inline std::vector<uint8_t> LoadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string DataPath(const std::string& file) {
  return std::string(VEXLAR_TEST_DATA_DIR) + "/" + file;
}

// A named track and what it plays.
struct TrackContent {
  std::vector<int> channels;  // every channel its channel messages use
  // Unlike the channels, repeated programs are kept, so the size counts the program changes.
  std::vector<int> programs;
  std::vector<midi::SoundedNote> notes;  // in order of release
  std::string pairing_error;
};

inline std::string TrackName(const midi::ParsedTrack& track) {
  for (const midi::ParsedEvent& event : track.events) {
    // Meta type 0x03 is the track name; the first one wins.
    if (event.IsMeta(0x03)) return std::string(event.payload.begin(), event.payload.end());
  }
  return "";
}

inline TrackContent ReadTrackContent(const midi::ParsedTrack& track) {
  TrackContent content;
  for (const midi::ParsedEvent& event : track.events) {
    if (!event.IsChannelMessage()) continue;
    if (std::find(content.channels.begin(), content.channels.end(), event.Channel()) ==
        content.channels.end()) {
      content.channels.push_back(event.Channel());
    }
    if (event.Kind() == 0xC0) content.programs.push_back(event.data1);
  }
  auto notes = midi::PairNotes(track, &content.pairing_error);
  // When pairing fails, the notes stay empty and pairing_error holds the reason.
  if (notes) content.notes = *notes;
  return content;
}

inline std::map<std::string, TrackContent> TracksByName(const midi::ParsedFile& file) {
  // Tracks with the same name share one entry, and the last one read fills it.
  std::map<std::string, TrackContent> voices;
  for (const midi::ParsedTrack& track : file.tracks)
    voices[TrackName(track)] = ReadTrackContent(track);
  return voices;
}

// The result points into `file`, so it is valid only while that file lives unchanged; it is null
// when no track has the event.
inline const midi::ParsedEvent* FirstMeta(const midi::ParsedFile& file, uint8_t type) {
  for (const midi::ParsedTrack& track : file.tracks) {
    for (const midi::ParsedEvent& event : track.events) {
      if (event.IsMeta(type)) return &event;
    }
  }
  return nullptr;
}

// The tonic's pitch class according to the key signature.
inline std::optional<int> TonicFromKeySignature(const midi::ParsedFile& file) {
  const midi::ParsedEvent* key = FirstMeta(file, 0x59);
  if (key == nullptr || key->payload.size() != 2) return std::nullopt;
  // The byte is signed, because flats are stored as negative numbers.
  const int sharps = static_cast<int8_t>(key->payload[0]);
  // Each sharp raises the tonic by a fifth, 7 semitones. The remainder of a negative number is
  // negative in C++, hence the added 12: three flats give -21, then -9, then 3, E flat. The
  // relative minor lies 9 semitones above the major tonic, so C (0) leads to A (9).
  const int major_tonic = ((sharps * 7) % 12 + 12) % 12;
  return key->payload[1] == 1 ? (major_tonic + 9) % 12 : major_tonic;
}

inline std::optional<double> FirstTempo(const midi::ParsedFile& file) {
  const midi::ParsedEvent* tempo = FirstMeta(file, 0x51);
  if (tempo == nullptr || tempo->payload.size() != 3) return std::nullopt;
  const auto& p = tempo->payload;
  // The payload is microseconds per quarter, highest byte first: 500000 gives 120 quarters a
  // minute.
  return 60e6 / ((p[0] << 16) | (p[1] << 8) | p[2]);
}

}  // namespace vx::tunes::testing
