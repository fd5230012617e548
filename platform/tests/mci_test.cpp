// The command-string music layer, rendered offline: the parser on its own,
// files refused at open, and tunes heard (or not) through the synth's output.
#include "platform/mci.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/midi.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

// Render turns seconds into frames with this rate; the tests measure time by the amount rendered,
// not by a clock.
constexpr int kSampleRate = 44100;
constexpr double kAudible = 1e-3;  // the test tunes sit around 1e-2
// A hundred times below kAudible, so a level between the two fails a check for sound as well as a
// check for silence.
constexpr double kSilent = 1e-5;

using vx::testing::MakeTune;
using vx::testing::PutChunk;

// MalformedFilesAreRefusedAtOpen patches copies of these bytes by offset, so their layout matters:
// a 14-byte header chunk, then the track's tag at byte 14 and its big-endian length at bytes 18 to
// 21.
const std::vector<uint8_t> kPiano = MakeTune(0, {60, 64, 67, 72});  // two seconds
const std::vector<uint8_t> kOrgan = MakeTune(19, {55, 62, 67, 74});
// Lower bound for how long a tune must stay audible, and the base of the upper bound for when its
// mode must turn to stopped.
constexpr double kTuneSeconds = 2.0;

// --- Fixture ----------------------------------------------------------------

class MciTest : public ::testing::Test {
 protected:
  // Offline rendering has to be chosen before a test's first open or play, because the layer
  // refuses the switch once the synth runs.
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("vx_mci_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    ASSERT_TRUE(MciUseOfflineRendering(true));
    // The small GM font keeps each test's start quick; the system's choice
    // may be a far larger one.
    const char* small_font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (fs::exists(small_font)) MciUseSoundFont(small_font);
  }
  // The shutdown comes first, so the synth is gone before its font choice is reset and its files
  // are deleted. The reset keeps a missing or broken font named by one test from reaching the
  // next.
  void TearDown() override {
    MciShutdown();
    MciUseSoundFont("");
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // path can be opened as soon as it is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // For commands where just the error code matters: there is no return buffer, and its size is
  // given as 0.
  static int32_t Send(const std::string& command) { return mciSendStringA(command, nullptr, 0, 0); }
  // The path goes in quotes because the parser refuses a bare one; the alias must be a bare word.
  static int32_t Open(const std::string& path, const std::string& alias) {
    return Send("open \"" + path + "\" type sequencer alias " + alias);
  }
  // Folds answer and error into one string, so a single comparison covers both. The buffer starts
  // as "untouched", which shows up in the result if a successful call wrote nothing.
  static std::string Mode(const std::string& alias) {
    std::string mode = "untouched";
    int32_t error = mciSendStringA("status " + alias + " mode", &mode, 64, 0);
    return error == 0 ? mode : "error " + std::to_string(error);
  }
  // Renders the given time and returns the RMS level of both channels. Whole
  // 64-frame blocks, as the audio output asks for: the synth renders a block
  // at a time, so a cut in mid-block would still hear that block's remainder.
  static double Render(double seconds) {
    // The integer division rounds down to whole blocks: 0.1 s is 4410 frames, which gives 68
    // blocks or 4352 frames. The time must cover at least one block, since the mean below divides
    // by the frame count.
    int frames = static_cast<int>(seconds * kSampleRate) / 64 * 64;
    std::vector<float> left(frames), right(frames);
    EXPECT_TRUE(MciRenderForTest(frames, left.data(), right.data()));
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += left[i] * left[i] + right[i] * right[i];
    // Divides by two samples per frame, so levels from renders of different length can be held
    // against the same thresholds.
    return std::sqrt(sum / (2.0 * frames));
  }

  fs::path dir_;
};

// --- The parser ---------------------------------------------------------------

struct ParseCase {
  std::string text;
  int32_t error;
  // The fields from here on count just for accepted commands; refused ones leave them at their
  // defaults.
  MciVerb verb = MciVerb::kPlay;
  std::string alias = "";
  std::string path = "";
};

TEST(MciParseTest, ReadsTheFiveCommandsAndRefusesEverythingElse) {
  // The longest alias the parser takes; a row below adds one more letter and expects a refusal.
  const std::string alias32(32, 'a');
  // Verbs, keywords and aliases are matched without regard to case and the alias comes back in
  // lower case, while the path keeps its case and has its backslashes turned into slashes. The row
  // with an embedded zero byte passes its length of 12, as the string would otherwise end at
  // "song1".
  const std::vector<ParseCase> cases = {
      {R"(open "C:\tunes\a b.Mid" type sequencer alias Song1)", 0, MciVerb::kOpen, "song1",
       "C:/tunes/a b.Mid"},
      {R"(  OPEN   "x.mid"   TYPE Sequencer   ALIAS  s_2  )", 0, MciVerb::kOpen, "s_2", "x.mid"},
      {"play song1", 0, MciVerb::kPlay, "song1"},
      {"PLAY   SONG1 ", 0, MciVerb::kPlay, "song1"},
      {"Status Song4 MODE", 0, MciVerb::kStatusMode, "song4"},
      {"stop a", 0, MciVerb::kStop, "a"},
      {"close " + alias32, 0, MciVerb::kClose, alias32},
      {"", MCIERR_MISSING_COMMAND_STRING},
      {"    ", MCIERR_MISSING_COMMAND_STRING},
      {"pause song1", MCIERR_UNRECOGNIZED_COMMAND},
      {"play\tsong1", MCIERR_UNRECOGNIZED_COMMAND},  // a tab is no blank
      {"\"play\" song1", MCIERR_UNRECOGNIZED_COMMAND},
      {"play", MCIERR_MISSING_PARAMETER},
      {"status song1", MCIERR_MISSING_PARAMETER},
      {"play song1 now", MCIERR_EXTRA_CHARACTERS},
      {"status song1 mode mode", MCIERR_EXTRA_CHARACTERS},
      {"status song1 length", MCIERR_UNRECOGNIZED_KEYWORD},
      {"play so#ng", MCIERR_INVALID_DEVICE_NAME},
      {"play caf\xC3\xA9", MCIERR_INVALID_DEVICE_NAME},
      {"play " + alias32 + "b", MCIERR_INVALID_DEVICE_NAME},
      {std::string("play song1\0x", 12), MCIERR_INVALID_DEVICE_NAME},
      {"open", MCIERR_MISSING_PARAMETER},
      {R"(open "x.mid")", MCIERR_MISSING_PARAMETER},
      {R"(open "x.mid" type sequencer)", MCIERR_MISSING_PARAMETER},
      {R"(open "x.mid" type sequencer alias)", MCIERR_MISSING_PARAMETER},
      {R"(open "" type sequencer alias s)", MCIERR_MISSING_PARAMETER},
      {R"(open x.mid type sequencer alias s)", MCIERR_MISSING_STRING_ARGUMENT},
      {R"(open "x.mid type sequencer alias s)", MCIERR_NO_CLOSING_QUOTE},
      {R"(open "x.mid"type sequencer alias s)", MCIERR_EXTRA_CHARACTERS},
      {R"(open "x.mid" type sequencer alias s more)", MCIERR_EXTRA_CHARACTERS},
      {R"(open "x.mid" typ sequencer alias s)", MCIERR_UNRECOGNIZED_KEYWORD},
      {R"(open "x.mid" type sequencer name s)", MCIERR_UNRECOGNIZED_KEYWORD},
      {R"(open "x.mid" type waveaudio alias s)", MCIERR_INVALID_DEVICE_NAME},
      {R"(open "x.mid" alias s type sequencer)", MCIERR_UNRECOGNIZED_KEYWORD},
      {"open \"a\nb.mid\" type sequencer alias s", MCIERR_INVALID_FILE},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("command: [" + c.text + "]");
    MciParse parse = ParseMciCommand(c.text);
    EXPECT_EQ(parse.error, c.error);
    // After a refusal there is no command to compare, and a mismatch of the codes has been
    // reported already.
    if (c.error != 0 || parse.error != 0) continue;
    EXPECT_EQ(parse.command.verb, c.verb);
    EXPECT_EQ(parse.command.alias, c.alias);
    EXPECT_EQ(parse.command.path, c.path);
  }
}

// The buffer is filled with "stale" before each call, so an answer left over from an earlier
// command cannot pass for an empty one.
TEST_F(MciTest, CommandsOnUnknownAliasesFailAndEmptyTheReturnBuffer) {
  for (const std::string command :
       {"play nothing", "status nothing mode", "stop nothing", "close nothing"}) {
    std::string buffer = "stale";
    EXPECT_EQ(mciSendStringA(command, &buffer, 64, 0), MCIERR_INVALID_DEVICE_NAME) << command;
    EXPECT_EQ(buffer, "") << command;
  }
  std::string buffer = "stale";
  // Here the parser refuses the command before an alias comes into play, and the buffer must be
  // emptied all the same.
  EXPECT_EQ(mciSendStringA("bogus", &buffer, 64, 0), MCIERR_UNRECOGNIZED_COMMAND);
  EXPECT_EQ(buffer, "");
}

// --- Files refused at open --------------------------------------------------

TEST_F(MciTest, MalformedFilesAreRefusedAtOpen) {
  // The track keeps its stated length but loses its last five bytes.
  std::vector<uint8_t> truncated(kPiano.begin(), kPiano.end() - 5);
  std::vector<uint8_t> too_long = kPiano;
  // Byte 21 is the lowest byte of the track's length.
  too_long[21] += 1;  // the track's length now runs past the end of the file
  std::vector<uint8_t> too_short = kPiano;
  too_short[21] -= 1;  // one stray byte follows the track
  std::vector<uint8_t> short_header = kPiano;
  // Byte 7 is the lowest byte of the header's length, which is 6 in a standard MIDI file; 5 cannot
  // hold its three 16-bit fields.
  short_header[7] = 5;
  std::vector<uint8_t> no_track = kPiano;
  // Overwrites the track's tag, which leaves a well-formed chunk of unknown type and no track at
  // all.
  std::copy_n("MJnk", 4, no_track.begin() + 14);
  std::vector<uint8_t> no_division = kPiano;
  // Bytes 12 and 13 hold the time division; with zero ticks to a beat the tune would have no
  // tempo.
  no_division[12] = no_division[13] = 0;
  // Well formed but over 1 MiB: a private chunk pads the file.
  std::vector<uint8_t> huge = kPiano;
  // The padding alone is 1,048,576 bytes, so the tune and the chunk headers push the file over the
  // limit. A private chunk as such is accepted, as the end of this test shows, so the size must be
  // what is refused.
  PutChunk(huge, "XPad", std::vector<uint8_t>(1 << 20));
  fs::create_directory(dir_ / "folder.mid");

  // Just the path that does not exist gets MCIERR_FILE_NOT_FOUND. What exists but is no usable
  // tune, be it a folder, a device or damaged bytes, gets MCIERR_INVALID_FILE.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {(dir_ / "missing.mid").string(), MCIERR_FILE_NOT_FOUND},
      {Write("empty.mid", {}), MCIERR_INVALID_FILE},
      {(dir_ / "folder.mid").string(), MCIERR_INVALID_FILE},
      {"/dev/null", MCIERR_INVALID_FILE},
      {Write("text.mid", {'h', 'e', 'l', 'l', 'o', '\n'}), MCIERR_INVALID_FILE},
      {Write("truncated.mid", truncated), MCIERR_INVALID_FILE},
      {Write("too_long.mid", too_long), MCIERR_INVALID_FILE},
      {Write("too_short.mid", too_short), MCIERR_INVALID_FILE},
      {Write("short_header.mid", short_header), MCIERR_INVALID_FILE},
      {Write("no_track.mid", no_track), MCIERR_INVALID_FILE},
      {Write("no_division.mid", no_division), MCIERR_INVALID_FILE},
      {Write("huge.mid", huge), MCIERR_INVALID_FILE},
  };
  for (const auto& [path, error] : cases) {
    // The same alias is used for each file, so a refused open that kept it would make the next one
    // fail with a different code.
    EXPECT_EQ(Open(path, "song"), error) << path;
  }
  // None of them took the alias; a sound file (with a private chunk of its
  // own, which readers skip) does.
  std::vector<uint8_t> with_extra_chunk = kPiano;
  PutChunk(with_extra_chunk, "XPad", {1, 2, 3});
  EXPECT_EQ(Open(Write("good.mid", with_extra_chunk), "song"), 0);
}

TEST_F(MciTest, AliasesAreUniqueUntilClosed) {
  std::string path = Write("piano.mid", kPiano);
  ASSERT_EQ(Open(path, "song1"), 0);
  // Aliases are compared without regard to case, so this is the same name as song1.
  EXPECT_EQ(Open(path, "SONG1"), MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(Send("status nosuch mode"), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(Send("close song1"), 0);
  EXPECT_EQ(Mode("song1"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
  EXPECT_EQ(Send("close song1"), MCIERR_INVALID_DEVICE_NAME);
  // The close released the name, so the same file can be opened under it again.
  EXPECT_EQ(Open(path, "song1"), 0);
}

// --- Tunes heard ----------------------------------------------------------

TEST_F(MciTest, TuneSoundsForItsLengthThenEndsInSilence) {
  ASSERT_EQ(Open(Write("piano.mid", kPiano), "song1"), 0);
  EXPECT_EQ(Mode("song1"), "stopped");
  // Exactly zero is expected before the first note, whereas the check after the tune allows a
  // trace up to kSilent.
  EXPECT_EQ(Render(0.5), 0.0) << "nothing plays before play";
  ASSERT_EQ(Send("play song1"), 0);
  EXPECT_EQ(Mode("song1"), "playing");

  double played = 0;
  // Makes 20 rounds, the last starting at 1.9 s. As each render is 4352 frames, about 98.7 ms,
  // they add up to roughly 1.97 s and stay inside the two-second tune.
  for (; played < kTuneSeconds - 0.05; played += 0.1) {
    EXPECT_GT(Render(0.1), kAudible) << "at " << played << " s";
    EXPECT_EQ(Mode("song1"), "playing") << "at " << played << " s";
  }
  // The limit of 10 s ends the loop if the mode never changes, so the test fails below instead of
  // hanging.
  while (Mode("song1") == "playing" && played < 10) {
    Render(0.1);
    played += 0.1;
  }
  EXPECT_EQ(Mode("song1"), "stopped");
  // FluidSynth holds a tune for two seconds after its last voice fell silent.
  EXPECT_LT(played, kTuneSeconds + 4);
  EXPECT_LT(Render(0.5), kSilent);

  // Played again after its natural end, it starts over from the beginning.
  ASSERT_EQ(Send("play song1"), 0);
  EXPECT_EQ(Mode("song1"), "playing");
  EXPECT_GT(Render(0.3), kAudible);
}

TEST_F(MciTest, StopSilencesAtOnceAndTheNextTuneStartsWhole) {
  ASSERT_EQ(Open(Write("piano.mid", kPiano), "song1"), 0);
  ASSERT_EQ(Open(Write("organ.mid", kOrgan), "song2"), 0);
  // The organ on its own, for comparison.
  ASSERT_EQ(Send("play song2"), 0);
  // The reference level, taken while no other tune has played yet.
  double organ_alone = Render(0.4);
  ASSERT_GT(organ_alone, kAudible);
  ASSERT_EQ(Send("stop song2"), 0);

  ASSERT_EQ(Send("play song1"), 0);
  ASSERT_GT(Render(0.7), kAudible);
  ASSERT_EQ(Send("stop song1"), 0);
  EXPECT_EQ(Mode("song1"), "stopped");
  // The window is short, 34 blocks or about 49 ms, so a note that merely fades out after the stop
  // would be heard here.
  EXPECT_LT(Render(0.05), kSilent);

  // Nothing left over from the piano cuts the organ's first notes short.
  ASSERT_EQ(Send("play song2"), 0);
  // Covers the same stretch of the tune as the reference. Missing notes would lower the level and
  // leftover piano would raise it; a tenth either way is tolerated.
  EXPECT_NEAR(Render(0.4), organ_alone, organ_alone * 0.1);

  // Playing one tune stops the other; a stopped tune restarts from the top.
  ASSERT_EQ(Send("play song1"), 0);
  // No stop was sent for song2; the play of song1 alone must have ended it.
  EXPECT_EQ(Mode("song2"), "stopped");
  EXPECT_EQ(Mode("song1"), "playing");
  EXPECT_GT(Render(0.3), kAudible);
}

TEST_F(MciTest, StatusAnswerIsCutToTheBuffer) {
  ASSERT_EQ(Open(Write("piano.mid", kPiano), "song1"), 0);
  ASSERT_EQ(Send("play song1"), 0);
  // The size includes the terminator: 8 just holds "playing", 4 leaves room for "pla", and both 1
  // and 0 leave nothing.
  for (const auto& [size, expected] : std::vector<std::pair<int, std::string>>{
           {64, "playing"}, {8, "playing"}, {4, "pla"}, {1, ""}, {0, ""}}) {
    std::string buffer = "stale";
    // A cut answer still counts as success, so callers cannot learn of the cut from the return
    // value.
    EXPECT_EQ(mciSendStringA("status song1 mode", &buffer, size, 0), 0);
    EXPECT_EQ(buffer, expected) << "size " << size;
  }
  std::string buffer = "stale";
  // A successful command that has no answer empties the buffer too.
  EXPECT_EQ(mciSendStringA("stop song1", &buffer, 64, 0), 0);
  EXPECT_EQ(buffer, "");
}

// --- No soundfont -----------------------------------------------------------

TEST_F(MciTest, WithoutASoundFontOpensFailQuietly) {
  // Replaces the font chosen in SetUp, which works because no open has started the synth yet.
  MciUseSoundFont((dir_ / "missing.sf2").string());
  std::string path = Write("piano.mid", kPiano);
  EXPECT_EQ(Open(path, "song1"), MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(Open(path, "song2"), MCIERR_DEVICE_NOT_READY);
  // The refused opens left no alias behind, so this is an unknown name rather than a device that
  // is not ready.
  EXPECT_EQ(Send("play song1"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MciTest, ASoundFontThatFailsToLoadStopsTheQueuedTune) {
  // Shaped like a soundfont on the outside, garbage inside.
  std::vector<uint8_t> font = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 's', 'f', 'b', 'k'};
  // 44 bytes in all match the outer RIFF size of 36 plus its 8-byte header, so the damage shows up
  // first when the inside is read.
  font.resize(44, 0x55);
  MciUseSoundFont(Write("broken.sf2", font));
  std::string path = Write("piano.mid", kPiano);
  ASSERT_EQ(Open(path, "song1"), 0) << "the font is only known bad once loaded";
  int32_t play = Send("play song1");
  // The play races the loader: it is queued with 0 while the font still loads, and refused if the
  // load has already failed.
  EXPECT_TRUE(play == 0 || play == MCIERR_DEVICE_NOT_READY) << play;
  EXPECT_EQ(Render(0.1), 0.0);  // waits for the loader to give up
  EXPECT_EQ(Mode("song1"), "stopped");
  // The alias outlives the failure, so the answer is about the device and not the name.
  EXPECT_EQ(Send("play song1"), MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(Open(path, "song2"), MCIERR_DEVICE_NOT_READY);
}

// --- Life cycle -------------------------------------------------------------

TEST_F(MciTest, ShutdownIsRepeatableAndALaterOpenStartsAfresh) {
  std::string path = Write("piano.mid", kPiano);
  ASSERT_EQ(Open(path, "song1"), 0);
  ASSERT_EQ(Send("play song1"), 0);
  EXPECT_FALSE(MciUseOfflineRendering(true)) << "too late while the synth runs";
  MciShutdown();
  // The second call finds nothing running and must do no harm.
  MciShutdown();
  EXPECT_EQ(Send("status song1 mode"), MCIERR_INVALID_DEVICE_NAME);
  // With no synth left the render must be refused, so the null buffers are not written to.
  EXPECT_FALSE(MciRenderForTest(16, nullptr, nullptr));
  // Asked for again before the next open, which starts a new synth.
  ASSERT_TRUE(MciUseOfflineRendering(true));
  ASSERT_EQ(Open(path, "song1"), 0);
  ASSERT_EQ(Send("play song1"), 0);
  EXPECT_GT(Render(0.3), kAudible);
}

}  // namespace
}  // namespace vx::platform
