// The MIDI writer and reader against the file format itself, and the reader
// against broken files, so that a file the tune tests accept is truly sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/tunes/midi_reader.h"
#include "resources/tunes/midi_writer.h"

namespace vx::midi {
namespace {

using Bytes = std::vector<uint8_t>;

// The last argument of AppendBigEndian is the width in bytes, which makes a header of 14 bytes.
// Nothing is checked here, so that tests can ask for formats, track counts and divisions the
// reader must refuse.
Bytes Header(int format, int tracks, int division) {
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  AppendBigEndian(out, format, 2);
  AppendBigEndian(out, tracks, 2);
  AppendBigEndian(out, division, 2);
  return out;
}

// The length field always matches the body; a test that wants a wrong length cuts bytes off
// afterwards. The id must have at least four characters.
Bytes Chunk(const Bytes& body, const char* id = "MTrk") {
  Bytes out(id, id + 4);
  AppendBigEndian(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes OneTrackFile(const Bytes& body) { return Concat(Header(0, 1, 96), Chunk(body)); }

// A delta time of 0, then meta event 0x2F with a payload of length 0.
const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

TEST(MidiVarLen, EncodesAndDecodesTheFormatsExamples) {
  // Seven bits go into each byte, highest first, with the top bit set on all but the last: 0x80
  // splits into 1 and 0 and becomes 0x81 0x00. Neighbours such as 0x3FFF and 0x4000 sit on either
  // side of a change in the number of bytes.
  const std::vector<std::pair<uint32_t, Bytes>> table = {
      {0x00, {0x00}},
      {0x40, {0x40}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x100000, {0xC0, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x8000000, {0xC0, 0x80, 0x80, 0x00}},
      {0xFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, bytes] : table) {
    SCOPED_TRACE(value);
    Bytes encoded;
    AppendVarLen(encoded, value);
    EXPECT_EQ(encoded, bytes);
    ByteCursor cursor(bytes);
    uint32_t decoded = 0;
    ASSERT_TRUE(cursor.VarLen(&decoded));
    EXPECT_EQ(decoded, value);
    // The decoder must also stop at the right byte, or whatever follows a delta time would be
    // misread.
    EXPECT_TRUE(cursor.AtEnd());
  }
  Bytes unused;
  EXPECT_THROW(AppendVarLen(unused, kMaxVarLen + 1), std::out_of_range);
}

TEST(MidiWriter, WritesAChordWithRunningStatusByteForByte) {
  Track track;
  // The arguments are start tick, length, channel, pitch and velocity. The length of 96 comes back
  // below as the delta time 0x60 before the first release.
  track.AddNote(0, 96, 0, 60, 64);
  track.AddNote(0, 96, 0, 64, 64);
  const Bytes expected =
      Concat(Header(0, 1, 96),
             Chunk({0x00, 0x90, 60, 64, 0x00, 64, 64,  // both struck, the second by running status
                    0x60, 0x80, 60, 64, 0x00, 64, 64,  // both released a quarter later
                    0x00, 0xFF, 0x2F, 0x00}));
  EXPECT_EQ(EncodeFile({track}, 96), expected);
}

TEST(MidiWriter, ReleasesBeforeStrikingAgainAndCutsOverlappingNotes) {
  Track track;
  track.AddNote(0, 480, 3, 60, 90);
  track.AddNote(240, 480, 3, 60, 80);  // starts while the first still sounds
  track.AddNote(720, 100, 3, 60, 70);  // starts as the second ends
  track.AddNote(720, 50, 3, 60, 60);   // struck together with the third: the longer stays
  // The notes come out as 0 to 240 (cut by the second), 240 to 720 and 720 to 820; the fourth, 720
  // to 770, gives way to the third. The last argument puts end-of-track at tick 1000, well after
  // the last release.
  const ParseResult read = ParseSmf(EncodeFile({track}, 480, 1000));
  ASSERT_TRUE(read.ok()) << read.error;
  std::string error;
  const auto notes = PairNotes(read.file.tracks[0], &error);
  ASSERT_TRUE(notes) << error;
  ASSERT_EQ(notes->size(), 3u);
  EXPECT_EQ((*notes)[0].start, 0u);
  EXPECT_EQ((*notes)[0].end, 240u);
  EXPECT_EQ((*notes)[1].end, 720u);
  EXPECT_EQ((*notes)[2].end, 820u);
  EXPECT_EQ(read.file.tracks[0].events.back().tick, 1000u);
}

TEST(MidiWriter, RefusesValuesTheFormatCannotHold) {
  // Velocity 0 is refused because a note-on carrying it reads as a release. Channels end at 15,
  // pitches and programs at 127, and key signatures at 7 sharps.
  const std::vector<std::pair<const char*, std::function<void(Track&)>>> table = {
      {"channel 16", [](Track& t) { t.AddNote(0, 1, 16, 60, 64); }},
      {"pitch 128", [](Track& t) { t.AddNote(0, 1, 0, 128, 64); }},
      {"velocity 0", [](Track& t) { t.AddNote(0, 1, 0, 60, 0); }},
      {"no length", [](Track& t) { t.AddNote(0, 0, 0, 60, 64); }},
      {"program 128", [](Track& t) { t.AddProgram(0, 0, 128); }},
      {"tempo 0", [](Track& t) { t.AddTempo(0, 0); }},
      {"8 sharps", [](Track& t) { t.AddKeySignature(0, 8, false); }},
  };
  for (const auto& [name, add] : table) {
    Track track;
    EXPECT_THROW(add(track), std::invalid_argument) << name;
  }
  EXPECT_THROW(EncodeFile({}, 480), std::invalid_argument);
  // A division with its top bit set would mean time code instead of ticks per quarter.
  EXPECT_THROW(EncodeFile({Track()}, 0x8000), std::invalid_argument);
}

TEST(MidiReader, ReadsMetaAndRunningStatusAndWalksTempoChanges) {
  Track conductor;
  conductor.AddTempo(0, 500000);     // 120 a minute: 0.5 s a quarter
  conductor.AddTempo(960, 1000000);  // 60 a minute from the third quarter
  // The name belongs to tick 0 but is added after the tempo at 960, so calls need not come in
  // order of time.
  conductor.AddName(0, "tempo");
  Track part;
  part.AddProgram(0, 2, 33);
  part.AddNote(0, 480, 2, 40, 100);
  part.AddNote(0, 480, 2, 47, 100);
  const ParseResult read = ParseSmf(EncodeFile({conductor, part}, 480, 1920));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.file.format, 1);
  EXPECT_EQ(read.file.division, 480);
  ASSERT_EQ(read.file.tracks.size(), 2u);
  const auto& events = read.file.tracks[1].events;
  // One program change, two strikes, two releases and the end-of-track.
  ASSERT_EQ(events.size(), 6u);
  // The kind is in the high half of the status and the channel in the low half: 0xC0 for a program
  // change plus channel 2.
  EXPECT_EQ(events[0].status, 0xC2);
  EXPECT_EQ(events[0].data1, 33);
  // The second strike shares its status with the first, so this also checks that the reader fills
  // in a status left out by running status.
  EXPECT_TRUE(events[2].IsNoteOn());
  EXPECT_EQ(events[2].data1, 47);
  EXPECT_TRUE(events[4].IsNoteOff());
  EXPECT_EQ(events[4].tick, 480u);
  EXPECT_EQ(EndTick(read.file), 1920u);
  // 960 ticks are two quarters at 0.5 s, which makes 1.0 s; the next 960 are two quarters at 1 s
  // and bring the total to 3.0 s.
  EXPECT_DOUBLE_EQ(SecondsAt(read.file, 960), 1.0);
  EXPECT_DOUBLE_EQ(SecondsAt(read.file, 1920), 3.0);
}

TEST(MidiReader, RejectsBrokenFiles) {
  const Bytes good = OneTrackFile(kEndOfTrack);
  // The file most cases are built from must itself be accepted, or their rejection would prove
  // nothing.
  ASSERT_TRUE(ParseSmf(good).ok());
  // Each entry aims at one defect and keeps the rest well formed. The header of length 7 really
  // carries seven bytes, so the length itself must be refused, and the events after end-of-track
  // lie inside the chunk's stated length.
  const std::vector<std::pair<const char*, Bytes>> table = {
      {"empty", {}},
      {"not a header", Concat({'M', 'T', 'h', 'x'}, Bytes(good.begin() + 4, good.end()))},
      {"header length 7",
       Concat({'M', 'T', 'h', 'd', 0, 0, 0, 7, 0, 0, 0, 1, 0, 96, 0}, Chunk(kEndOfTrack))},
      {"header cut off", Bytes(good.begin(), good.begin() + 12)},
      {"format 3", Concat(Header(3, 1, 96), Chunk(kEndOfTrack))},
      {"format 0 with two tracks",
       Concat(Header(0, 2, 96), Concat(Chunk(kEndOfTrack), Chunk(kEndOfTrack)))},
      {"time code division", Concat(Header(0, 1, 0xE728), Chunk(kEndOfTrack))},
      {"fewer tracks than announced", Concat(Header(1, 2, 96), Chunk(kEndOfTrack))},
      {"another chunk in place of a track", Concat(Header(0, 1, 96), Chunk(kEndOfTrack, "XTrk"))},
      {"chunk longer than the file", Bytes(good.begin(), good.end() - 1)},
      {"bytes after the last track", Concat(good, {0})},
      {"no end-of-track", OneTrackFile({0x00, 0xC0, 0x05})},
      {"events after end-of-track", OneTrackFile({0x00, 0xFF, 0x2F, 0x00, 0x00, 0xC0, 0x05})},
      {"data byte first", OneTrackFile(Concat({0x00, 0x3C, 0x40}, kEndOfTrack))},
      {"running status after a meta event",
       OneTrackFile(Concat({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00},
                           kEndOfTrack))},
      {"data byte with its top bit set",
       OneTrackFile(Concat({0x00, 0x90, 0x3C, 0x80}, kEndOfTrack))},
      {"delta time of five bytes",
       OneTrackFile(Concat({0x81, 0x80, 0x80, 0x80, 0x00, 0xC0, 0x05}, kEndOfTrack))},
      {"meta event past its track", OneTrackFile({0x00, 0xFF, 0x03, 0x10, 'a'})},
      {"real-time status", OneTrackFile(Concat({0x00, 0xF8}, kEndOfTrack))},
  };
  for (const auto& [name, bytes] : table) {
    const ParseResult read = ParseSmf(bytes);
    EXPECT_FALSE(read.ok()) << name;
  }
}

TEST(MidiReader, PairingCatchesNotesThatAreNotReleasedOnce) {
  // "Struck twice" has as many releases as strikes, yet must fail because the second strike comes
  // while the first still sounds. In "released while silent" the velocity 0 at tick 16 already
  // ends the note, so the note-off at tick 32 finds nothing to release.
  const std::vector<std::pair<const char*, Bytes>> table = {
      {"never released", {0x00, 0x90, 60, 64, 0x00, 0xFF, 0x2F, 0x00}},
      {"struck twice",
       {0x00, 0x90, 60, 64, 0x10, 60, 64, 0x10, 0x80, 60, 0, 0x00, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
      {"released while silent",
       {0x00, 0x90, 60, 64, 0x10, 60, 0, 0x10, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
  };
  for (const auto& [name, body] : table) {
    const ParseResult read = ParseSmf(OneTrackFile(body));
    // These bodies are well formed as files; only the pairing step may object to them.
    ASSERT_TRUE(read.ok()) << name << ": " << read.error;
    std::string error;
    EXPECT_FALSE(PairNotes(read.file.tracks[0], &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // The same pitch on two channels is two notes, and a note-on with velocity
  // 0 is a release.
  const ParseResult read =
      ParseSmf(OneTrackFile({0x00, 0x90, 60,   64,   0x00, 0x91, 60,   64,   0x10, 0x90,
                             60,   0,    0x00, 0x81, 60,   0,    0x00, 0xFF, 0x2F, 0x00}));
  ASSERT_TRUE(read.ok()) << read.error;
  std::string error;
  const auto notes = PairNotes(read.file.tracks[0], &error);
  ASSERT_TRUE(notes) << error;
  // Both notes end at tick 16, channel 0 by a note-on with velocity 0 and channel 1 by a true
  // note-off.
  EXPECT_EQ(notes->size(), 2u);
}

}  // namespace
}  // namespace vx::midi
