// The sequencer over FluidSynth: one synth per sequencer, one MIDI player per
// open tune, and the audio output or silent pump that drives them.
//
// Locking: every player is created, started, stopped and deleted under
// mutex_, and whatever renders (the audio driver's callback, the silent pump
// or a test) holds mutex_ too, because FluidSynth's players hook into the
// synth's rendering and must not change while it runs. Player callbacks run
// inside rendering, so they find mutex_ already held and read current_ freely.
// The soundfont loads without mutex_: nothing renders before it is in, and
// the synth guards its own soundfont list.
#include "platform/music/sequencer_fluidsynth.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace vx::platform {

namespace {

constexpr int kSampleRate = 44100;
// The pump wakes this often and renders the frames that elapsed meanwhile.
constexpr auto kPumpPeriod = std::chrono::milliseconds(15);
// After a long stall (a suspended machine) the pump catches up at most this
// much, rather than burning a core on minutes of discarded sound.
constexpr int64_t kPumpMaxCatchUpFrames = 2 * kSampleRate;
constexpr int kPumpChunkFrames = 4096;

constexpr const char* kSystemSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

void IgnoreFluidMessage(int, const char*, void*) {}
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreGlibMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// FluidSynth's log and ALSA's error handler are one per process: every
// sequencer wants them quiet, so they are set once for all.
void SilenceLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, IgnoreFluidMessage, nullptr);
    }
    snd_lib_error_set_handler(IgnoreAlsaMessage);
  });
}

uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A soundfont worth handing to FluidSynth: a regular file whose RIFF "sfbk"
// form spans the whole file. Judging the outside here means a truncated or
// foreign file fails at the first open rather than later in the background.
bool LooksLikeSoundFont(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[12];
  bool whole = read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
  close(fd);
  return whole && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0 &&
         LittleEndian32(head + 4) + uint64_t{8} == static_cast<uint64_t>(st.st_size) &&
         fluid_is_soundfont(path.c_str());
}

std::filesystem::path ChooseSoundFont(const std::filesystem::path& chosen) {
  if (!chosen.empty()) return LooksLikeSoundFont(chosen) ? chosen : std::filesystem::path();
  for (const char* path : kSystemSoundFonts) {
    if (LooksLikeSoundFont(path)) return path;
  }
  return {};
}

// Reads the whole file at path into bytes and checks it is a tune we accept.
// The file is judged by the descriptor we read from, and opened without
// blocking, so a path swapped for a pipe after the first look cannot hang us.
SequencerError ReadTune(const std::filesystem::path& path, std::vector<uint8_t>* bytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return SequencerError::kFileNotFound;
  if (!S_ISREG(st.st_mode)) return SequencerError::kInvalidFile;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SequencerError::kFileNotFound;
  bool readable = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) <= kMaxTuneBytes) {
    // Read to the end rather than trusting the size: the file may grow.
    uint8_t chunk[16384];
    ssize_t n = 0;
    while (bytes->size() <= kMaxTuneBytes && (n = read(fd, chunk, sizeof chunk)) > 0) {
      bytes->insert(bytes->end(), chunk, chunk + n);
    }
    readable = n >= 0 && bytes->size() <= kMaxTuneBytes;
    bytes->shrink_to_fit();
  }
  close(fd);
  return readable && CheckMidiBytes(*bytes) ? SequencerError::kNone : SequencerError::kInvalidFile;
}

// The GLib default handler is one per process: two sequencers loading at the
// same time take turns, so neither restores the other's silencer for good.
std::mutex& GlibHandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

FluidSequencer::FluidSequencer() : FluidSequencer(Options{}) {}

FluidSequencer::FluidSequencer(Options options) : options_(std::move(options)) {}

FluidSequencer::~FluidSequencer() {
  if (loader_.joinable()) loader_.join();
  {
    std::lock_guard lock(mutex_);
    pump_quit_ = true;
  }
  pump_wake_.notify_all();
  if (pump_.joinable()) pump_.join();
  // The driver's thread takes mutex_ in its callback, so it goes unlocked.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
  std::lock_guard lock(mutex_);
  current_ = nullptr;
  for (auto& [id, tune] : tunes_) {
    if (tune.player != nullptr) delete_fluid_player(tune.player);
  }
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

// Every player's events pass through here, and only the current player's
// reach the synth. Playing a tune already stops the others, so this is the
// second guard: a player that is no longer current, whatever state FluidSynth
// left it in, can never sound over the current tune or release its notes.
int FluidSequencer::ForwardIfCurrent(void* data, fluid_midi_event_t* event) {
  const Tune& tune = *static_cast<const Tune*>(data);
  if (tune.player == nullptr || tune.player != tune.owner->current_) return FLUID_OK;
  return fluid_synth_handle_midi_event(tune.owner->synth_, event);
}

int FluidSequencer::RenderForDriver(void* data, int len, int nfx, float* fx[], int nout,
                                    float* out[]) {
  auto* sequencer = static_cast<FluidSequencer*>(data);
  std::lock_guard lock(sequencer->mutex_);
  if (nfx == 0 && nout >= 2) {
    // Our drivers hand over no effect buffers: mix reverb into the dry output.
    float* mix[4] = {out[0], out[1], out[0], out[1]};
    return fluid_synth_process(sequencer->synth_, len, 4, mix, nout, out);
  }
  return fluid_synth_process(sequencer->synth_, len, nfx, fx, nout, out);
}

SequencerError FluidSequencer::StartLocked() {
  if (font_ == Font::kFailed || exiting_) return SequencerError::kDeviceNotReady;
  if (synth_ != nullptr) return SequencerError::kNone;
  SilenceLibraries();
  std::filesystem::path font = ChooseSoundFont(options_.soundFont);
  settings_ = font.empty() ? nullptr : new_fluid_settings();
  if (settings_ != nullptr) {
    fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setint(settings_, "audio.period-size", 1024);
    fluid_settings_setint(settings_, "audio.periods", 4);  // about 90 ms from stop to silence
    fluid_settings_setstr(settings_, "audio.alsa.device", "default");
    // A screen saver has no business pinning a soundfont's samples in RAM.
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    // Effects cost CPU; reverb is switched on only when sound can be heard.
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    synth_ = new_fluid_synth(settings_);
  }
  if (synth_ != nullptr) {
    try {
      loader_ = std::thread(&FluidSequencer::LoadInBackground, this, std::move(font));
      font_ = Font::kLoading;
      return SequencerError::kNone;
    } catch (const std::system_error&) {
      // No thread to load with: as silent as having no soundfont.
    }
  }
  font_ = Font::kFailed;
  return SequencerError::kDeviceNotReady;
}

void FluidSequencer::LoadInBackground(std::filesystem::path font) {
  bool ready = LoadFontQuietly(font) && (options_.offline || StartOutput());
  std::lock_guard lock(mutex_);
  font_ = ready ? Font::kReady : Font::kFailed;
  if (ready && pending_) fluid_player_play(current_);
  if (!ready) current_ = nullptr;
  pending_ = false;
  font_settled_.notify_all();
}

bool FluidSequencer::LoadFontQuietly(const std::filesystem::path& font) {
  // FluidSynth passes a font its own loader rejects on to libinstpatch, which
  // reports through GLib; keep that off the terminal while we load.
  std::lock_guard lock(GlibHandlerMutex());
  GLogFunc previous = g_log_set_default_handler(IgnoreGlibMessage, nullptr);
  int id = fluid_synth_sfload(synth_, font.c_str(), 1);
  g_log_set_default_handler(previous, nullptr);
  return id != FLUID_FAILED;
}

bool FluidSequencer::StartOutput() {
  // Only drivers that play through the machine's own sound service or card:
  // JACK may start a server, "file" writes into the current folder, and
  // ALSA's "null" device races through tunes unpaced.
  for (const char* name : {"pulseaudio", "alsa"}) {
    fluid_settings_setstr(settings_, "audio.driver", name);
    driver_ = new_fluid_audio_driver2(settings_, &FluidSequencer::RenderForDriver, this);
    if (driver_ != nullptr) {
      fluid_synth_reverb_on(synth_, -1, 1);
      return true;
    }
  }
  try {
    pump_ = std::thread(&FluidSequencer::PumpLoop, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void FluidSequencer::PumpLoop() {
  std::vector<float> left(kPumpChunkFrames), right(kPumpChunkFrames);
  const auto start = std::chrono::steady_clock::now();
  int64_t rendered = 0;
  std::unique_lock lock(mutex_);
  while (!pump_wake_.wait_for(lock, kPumpPeriod, [this] { return pump_quit_; })) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                  kSampleRate / 1000000;
    rendered = std::max(rendered, due - kPumpMaxCatchUpFrames);
    while (rendered < due) {
      int frames = static_cast<int>(std::min<int64_t>(due - rendered, kPumpChunkFrames));
      fluid_synth_write_float(synth_, frames, left.data(), 0, 1, right.data(), 0, 1);
      rendered += frames;
    }
  }
}

FluidSequencer::Tune* FluidSequencer::FindLocked(TuneId id) {
  auto it = tunes_.find(id);
  return it == tunes_.end() ? nullptr : &it->second;
}

fluid_player_t* FluidSequencer::NewPlayerLocked(Tune& tune) {
  fluid_player_t* player = new_fluid_player(synth_);
  if (player == nullptr) return nullptr;
  fluid_player_set_playback_callback(player, &FluidSequencer::ForwardIfCurrent, &tune);
  if (fluid_player_add_mem(player, tune.bytes.data(), tune.bytes.size()) != FLUID_OK) {
    delete_fluid_player(player);
    return nullptr;
  }
  return player;
}

bool FluidSequencer::IsPlayingLocked(const Tune& tune) const {
  if (tune.player == nullptr) return false;
  if (tune.player == current_ && pending_) return true;
  return fluid_player_get_status(tune.player) == FLUID_PLAYER_PLAYING;
}

void FluidSequencer::ReleaseCurrentLocked(const Tune& tune) {
  if (tune.player == nullptr || tune.player != current_) return;
  current_ = nullptr;
  pending_ = false;
  if (font_ == Font::kReady) fluid_synth_all_sounds_off(synth_, -1);
}

void FluidSequencer::StopLocked(Tune& tune) {
  ReleaseCurrentLocked(tune);
  if (tune.player == nullptr || fluid_player_get_status(tune.player) != FLUID_PLAYER_PLAYING) {
    return;
  }
  // fluid_player_stop would leave a release of every note queued for the
  // synth's next block, where it would cut the next tune's first notes. A
  // fresh player has nothing queued; set to where this one was, it resumes
  // there when played.
  int tick = fluid_player_get_current_tick(tune.player);
  delete_fluid_player(tune.player);
  tune.player = NewPlayerLocked(tune);
  if (tune.player != nullptr) fluid_player_seek(tune.player, tick);
}

TuneOpen FluidSequencer::Open(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  if (SequencerError error = ReadTune(file, &bytes); error != SequencerError::kNone) {
    return {0, error};
  }
  std::lock_guard lock(mutex_);
  if (SequencerError error = StartLocked(); error != SequencerError::kNone) return {0, error};
  TuneId id = ++last_id_;
  Tune& tune = tunes_[id];
  tune.owner = this;
  tune.bytes = std::move(bytes);
  tune.player = NewPlayerLocked(tune);
  if (tune.player == nullptr) {
    tunes_.erase(id);
    return {0, SequencerError::kDeviceNotReady};
  }
  return {id, SequencerError::kNone};
}

SequencerError FluidSequencer::Play(TuneId id) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(id);
  if (tune == nullptr) return SequencerError::kNoSuchTune;
  if ((font_ != Font::kReady && font_ != Font::kLoading) || exiting_ || tune->player == nullptr) {
    return SequencerError::kDeviceNotReady;
  }
  if (IsPlayingLocked(*tune)) return SequencerError::kNone;
  for (auto& [other_id, other] : tunes_) {
    if (&other != tune) StopLocked(other);
  }
  // Whatever still rings from this tune's last turn ends before it starts.
  ReleaseCurrentLocked(*tune);
  current_ = tune->player;
  if (font_ == Font::kReady) {
    // A tune that ended by itself starts again from its beginning here.
    fluid_player_play(current_);
  } else {
    pending_ = true;
  }
  return SequencerError::kNone;
}

TuneStatus FluidSequencer::Status(TuneId id) {
  std::lock_guard lock(mutex_);
  const Tune* tune = FindLocked(id);
  if (tune == nullptr) return {false, SequencerError::kNoSuchTune};
  return {IsPlayingLocked(*tune), SequencerError::kNone};
}

SequencerError FluidSequencer::Stop(TuneId id) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(id);
  if (tune == nullptr) return SequencerError::kNoSuchTune;
  StopLocked(*tune);
  return SequencerError::kNone;
}

SequencerError FluidSequencer::Close(TuneId id) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(id);
  if (tune == nullptr) return SequencerError::kNoSuchTune;
  ReleaseCurrentLocked(*tune);
  if (tune->player != nullptr) delete_fluid_player(tune->player);
  tunes_.erase(id);
  return SequencerError::kNone;
}

void FluidSequencer::ShutdownForExit() {
  std::lock_guard lock(mutex_);
  exiting_ = true;
  current_ = nullptr;
  pending_ = false;  // a tune queued while the font loads stays unplayed
  if (font_ == Font::kReady) fluid_synth_all_sounds_off(synth_, -1);
}

bool FluidSequencer::RenderForTest(int frames, float* left, float* right) {
  std::unique_lock lock(mutex_);
  if (!options_.offline || synth_ == nullptr || frames < 0) return false;
  font_settled_.wait(lock, [this] { return font_ != Font::kLoading; });
  return fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

}  // namespace vx::platform
