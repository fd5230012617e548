// The Linux sequencer: Standard MIDI Files played through FluidSynth.
//
// Start-up: the first Open creates the synth and starts a background thread
// that loads the soundfont and then the audio output, so the calling thread
// pays only for creating the synth and reading each tune, never for the
// soundfont. A Play that arrives while the soundfont is still loading is
// queued: the tune counts as playing at once and sounds once the font is in.
// Should the font then fail to load, the queued tune counts as stopped and
// later plays and opens fail with kDeviceNotReady; the run stays silent.
//
// Audio goes to PulseAudio, else to ALSA's default device. Without either, a
// silent pump renders in real time and throws the sound away, so tunes still
// end on time. Only one tune sounds at a time. Nothing from FluidSynth, ALSA
// or GLib is printed. Calls come from one thread; each sequencer has its own
// synth, threads and tunes, so two of them never disturb each other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sequencer.h"

// FluidSynth's own types, kept out of every includer.
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;
typedef struct _fluid_player_t fluid_player_t;
typedef struct _fluid_midi_event_t fluid_midi_event_t;

namespace vx::platform {

class FluidSequencer : public Sequencer {
 public:
  struct Options {
    // No audio output and no pump: time passes only through RenderForTest.
    bool offline = false;
    // The soundfont to load; empty for the system's General MIDI font.
    std::filesystem::path soundFont;
  };

  FluidSequencer();
  explicit FluidSequencer(Options options);
  // Stops all sound, waits for the loading and audio threads and frees the
  // synth. Can take as long as the soundfont still needs to load.
  ~FluidSequencer() override;
  FluidSequencer(const FluidSequencer&) = delete;
  FluidSequencer& operator=(const FluidSequencer&) = delete;

  TuneOpen Open(const std::filesystem::path& file) override;
  SequencerError Play(TuneId tune) override;
  TuneStatus Status(TuneId tune) override;
  SequencerError Stop(TuneId tune) override;
  SequencerError Close(TuneId tune) override;

  // For the end of the program, right before the process exits without
  // destroying this object: silences every tune at once and waits for
  // nothing. The exit takes the loading and audio threads along and the
  // sound server drops what they had queued, while the destructor can wait
  // seconds for a soundfont still loading or for the sound server to take
  // the last buffer. Afterwards every open and play fails with
  // kDeviceNotReady.
  void ShutdownForExit();

  // Offline only: waits for the soundfont, then advances the synth and its
  // players by `frames` frames, written to left and right (`frames` floats
  // each). False, writing nothing, when not offline or before the first
  // Open has made the synth.
  bool RenderForTest(int frames, float* left, float* right);

 private:
  enum class Font { kNone, kLoading, kReady, kFailed };
  struct Tune {
    FluidSequencer* owner = nullptr;
    std::vector<uint8_t> bytes;  // kept to give a stopped tune a fresh player
    fluid_player_t* player = nullptr;
  };

  static int ForwardIfCurrent(void* tune, fluid_midi_event_t* event);
  static int RenderForDriver(void* sequencer, int len, int nfx, float* fx[], int nout,
                             float* out[]);

  SequencerError StartLocked();
  void LoadInBackground(std::filesystem::path font);
  bool LoadFontQuietly(const std::filesystem::path& font);
  bool StartOutput();
  void PumpLoop();

  Tune* FindLocked(TuneId id);
  fluid_player_t* NewPlayerLocked(Tune& tune);
  bool IsPlayingLocked(const Tune& tune) const;
  void ReleaseCurrentLocked(const Tune& tune);
  void StopLocked(Tune& tune);

  const Options options_;
  std::mutex mutex_;
  std::condition_variable font_settled_;
  std::condition_variable pump_wake_;
  bool pump_quit_ = false;
  Font font_ = Font::kNone;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;  // written by the loader, read after joining it
  std::thread loader_;
  std::thread pump_;
  // Map nodes stay put, so a player's callback can hold its Tune's address.
  std::map<TuneId, Tune> tunes_;
  TuneId last_id_ = 0;
  // The player whose events reach the synth; a play before the soundfont is
  // in sets current_ and pending_, and the loader starts it.
  fluid_player_t* current_ = nullptr;
  bool pending_ = false;
  bool exiting_ = false;
};

}  // namespace vx::platform
