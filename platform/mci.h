// Music by command strings: MIDI tunes played through one FluidSynth synth.
//
// Exactly five commands are understood, with case-insensitive keywords and one
// or more blanks (spaces) between words; blanks before and after are ignored:
//   open "<path>" type sequencer alias <alias>
//   play <alias>
//   status <alias> mode
//   stop <alias>
//   close <alias>
// The path sits in double quotes and may hold blanks; a backslash in it is a
// directory separator. An alias is 1 to 32 letters, digits or underscores and
// is compared without regard to case.
//
// Start-up: the first open creates the synth and starts a background thread
// that loads the soundfont and then the audio output, so the calling thread
// pays only for creating the synth and reading each tune, never for the
// soundfont. A play that arrives while the soundfont is still loading is
// queued: the tune reports "playing" at once and sounds once the font is in.
// Should the font then fail to load, the queued tune reports "stopped" and
// later plays and opens fail with MCIERR_DEVICE_NOT_READY.
//
// Audio goes to PulseAudio, else to ALSA's default device. Without either, a
// silent pump renders in real time and throws the sound away, so tunes still
// end on time. Only one tune sounds at a time: playing one stops any other.
// Nothing from FluidSynth or ALSA is printed. Commands come from one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vx::platform {

inline constexpr int32_t MCIERR_BASE = 256;
// A word where "type", "sequencer" or "alias" or "mode" belongs is another one.
inline constexpr int32_t MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
// The first word is none of the five commands.
inline constexpr int32_t MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
// The alias is malformed, names no open tune, or the device type is not
// "sequencer".
inline constexpr int32_t MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
// The command is empty or blank.
inline constexpr int32_t MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11;
// The path of an open does not start with a double quote.
inline constexpr int32_t MCIERR_MISSING_STRING_ARGUMENT = MCIERR_BASE + 13;
// The command ends before a word it needs, or the quoted path is empty.
inline constexpr int32_t MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
// The path names nothing that can be read.
inline constexpr int32_t MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
// No synth, soundfont or player can be had; the run stays silent.
inline constexpr int32_t MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
// The alias of an open is already in use.
inline constexpr int32_t MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
// The quoted path has no closing quote.
inline constexpr int32_t MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38;
// The file is not a regular file, is over 1 MiB, is not a well-formed
// Standard MIDI File, or the path holds control characters.
inline constexpr int32_t MCIERR_INVALID_FILE = MCIERR_BASE + 40;
// Words follow a complete command, or characters are glued to the quote.
inline constexpr int32_t MCIERR_EXTRA_CHARACTERS = MCIERR_BASE + 49;

// Runs one command; returns 0 or one of the MCIERR_ codes above. When
// returnBuffer is given it is emptied first; only "status <alias> mode" fills
// it, with "playing" or "stopped" cut to at most returnSize - 1 characters.
// A tune counts as playing until FluidSynth's player lets go of it, some two
// seconds after its last note has died away. play on a playing tune does
// nothing; play on a stopped one starts it from the beginning. stop and close
// silence a playing tune at once. callbackWindow is ignored: nothing notifies.
int32_t mciSendStringA(const std::string& command, std::string* returnBuffer, int returnSize,
                       int32_t callbackWindow);

// Stops all sound, closes every tune and frees the synth; safe to call twice.
// A later open starts afresh. The program's own end uses the one below.
void MciShutdown();

// For the end of the program, right before the process exits: silences
// every tune at once and waits for nothing. The exit takes the loading and
// audio threads along and the sound server drops what they had queued, while
// a full MciShutdown can wait seconds for a soundfont still loading or for
// the sound server to take the last buffer. Nothing may be sent afterwards.
void MciShutdownForExit();

// The parser behind mciSendStringA: a pure function of the text.
enum class MciVerb { kOpen, kPlay, kStatusMode, kStop, kClose };
struct MciCommand {
  MciVerb verb = MciVerb::kPlay;
  std::string path;   // open only, with '/' for every '\'
  std::string alias;  // lower case
};
struct MciParse {
  int32_t error = 0;  // 0, or why the text is no command
  MciCommand command;
};
MciParse ParseMciCommand(std::string_view text);

// 0 when bytes hold a Standard MIDI File whose chunks walk exactly to its end:
// an "MThd" header of at least 6 bytes declaring at least one track and a
// ticks-per-quarter-note division, then at least as many "MTrk" chunks as it
// declares. Otherwise MCIERR_INVALID_FILE.
int32_t CheckMidiBytes(std::span<const uint8_t> bytes);

// Test hooks, taking effect at the next start (the first open, or the first
// after MciShutdown); while the synth runs they change nothing.
// Offline, no audio output or pump starts; returns false when too late.
bool MciUseOfflineRendering(bool offline);
// Offline only: waits for the soundfont, then advances the synth and its
// players by `frames` frames, written to left and right (`frames` floats
// each). Returns false, writing nothing, when not offline or not started.
bool MciRenderForTest(int frames, float* left, float* right);
// Uses this soundfont instead of the system's; an empty path restores the
// system's choice.
void MciUseSoundFont(const std::string& path);

}  // namespace vx::platform
