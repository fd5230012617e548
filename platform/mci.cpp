// The command-string music layer over FluidSynth: one process-wide synth, one
// MIDI player per alias, and the audio output or silent pump that drives them.
//
// Locking: every player is created, started, stopped and deleted under
// mutex_, and whatever renders (the audio driver's callback, the silent pump
// or a test) holds mutex_ too, because FluidSynth's players hook into the
// synth's rendering and must not change while it runs. Player callbacks run
// inside rendering, so they find mutex_ already held and read current_ freely.
// The soundfont loads without mutex_: nothing renders before it is in, and
// the synth guards its own soundfont list.
#include "platform/mci.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vx::platform {

namespace {

constexpr size_t kMaxTuneBytes = 1 << 20;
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

void SilenceLibraries() {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
    fluid_set_log_function(level, IgnoreFluidMessage, nullptr);
  }
  snd_lib_error_set_handler(IgnoreAlsaMessage);
}

uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A soundfont worth handing to FluidSynth: a regular file whose RIFF "sfbk"
// form spans the whole file. Judging the outside here means a truncated or
// foreign file fails at the first open rather than later in the background.
bool LooksLikeSoundFont(const std::string& path) {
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

std::string ChooseSoundFont(const std::string& override_path) {
  if (!override_path.empty()) return LooksLikeSoundFont(override_path) ? override_path : "";
  for (const char* path : kSystemSoundFonts) {
    if (LooksLikeSoundFont(path)) return path;
  }
  return "";
}

// Reads the whole file at path into bytes and checks it is a tune we accept.
// The file is judged by the descriptor we read from, and opened without
// blocking, so a path swapped for a pipe after the first look cannot hang us.
int32_t ReadTune(const std::string& path, std::vector<uint8_t>* bytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return MCIERR_FILE_NOT_FOUND;
  if (!S_ISREG(st.st_mode)) return MCIERR_INVALID_FILE;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MCIERR_FILE_NOT_FOUND;
  int32_t error = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kMaxTuneBytes) {
    error = MCIERR_INVALID_FILE;
  } else {
    // Read to the end rather than trusting the size: the file may grow.
    uint8_t chunk[16384];
    ssize_t n = 0;
    while (bytes->size() <= kMaxTuneBytes && (n = read(fd, chunk, sizeof chunk)) > 0) {
      bytes->insert(bytes->end(), chunk, chunk + n);
    }
    if (n < 0 || bytes->size() > kMaxTuneBytes) error = MCIERR_INVALID_FILE;
    bytes->shrink_to_fit();
  }
  close(fd);
  return error != 0 ? error : CheckMidiBytes(*bytes);
}

class Engine {
 public:
  int32_t Open(const std::string& alias, const std::string& path);
  int32_t Play(const std::string& alias);
  int32_t Status(const std::string& alias, std::string* mode);
  int32_t Stop(const std::string& alias);
  int32_t Close(const std::string& alias);
  void Shutdown();
  void ShutdownForExit();

  bool UseOffline(bool offline);
  void UseSoundFont(const std::string& path);
  bool Render(int frames, float* left, float* right);

 private:
  enum class Font { kNone, kLoading, kReady, kFailed };
  struct Tune {
    std::vector<uint8_t> bytes;  // kept to give a stopped tune a fresh player
    fluid_player_t* player = nullptr;
  };

  static int ForwardIfCurrent(void* player, fluid_midi_event_t* event);
  static int RenderForDriver(void* engine, int len, int nfx, float* fx[], int nout, float* out[]);

  int32_t StartLocked();
  void LoadInBackground(std::string font_path);
  bool LoadFontQuietly(const std::string& font_path);
  bool StartOutput();
  void PumpLoop();

  Tune* FindLocked(const std::string& alias);
  fluid_player_t* NewPlayerLocked(const std::vector<uint8_t>& bytes);
  bool IsPlayingLocked(const Tune& tune) const;
  void ReleaseCurrentLocked(const Tune& tune);
  void StopLocked(Tune& tune);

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
  std::map<std::string, Tune> tunes_;
  // The player whose events reach the synth; a play before the soundfont is in
  // sets current_ and pending_, and the loader starts it.
  fluid_player_t* current_ = nullptr;
  bool pending_ = false;
  bool offline_ = false;
  std::string font_override_;
};

// Never destroyed: code running at exit may still send commands, and the
// audio threads may still run if MciShutdown was skipped.
Engine& TheEngine() {
  static Engine* engine = new Engine;
  return *engine;
}

// Every player's events pass through here, and only the current player's
// reach the synth. Playing a tune already stops the others, so this is the
// second guard: a player that is no longer current, whatever state FluidSynth
// left it in, can never sound over the current tune or release its notes.
int Engine::ForwardIfCurrent(void* player, fluid_midi_event_t* event) {
  Engine& engine = TheEngine();
  if (player != engine.current_) return FLUID_OK;
  return fluid_synth_handle_midi_event(engine.synth_, event);
}

int Engine::RenderForDriver(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
  auto* engine = static_cast<Engine*>(data);
  std::lock_guard lock(engine->mutex_);
  if (nfx == 0 && nout >= 2) {
    // Our drivers hand over no effect buffers: mix reverb into the dry output.
    float* mix[4] = {out[0], out[1], out[0], out[1]};
    return fluid_synth_process(engine->synth_, len, 4, mix, nout, out);
  }
  return fluid_synth_process(engine->synth_, len, nfx, fx, nout, out);
}

int32_t Engine::StartLocked() {
  if (font_ == Font::kFailed) return MCIERR_DEVICE_NOT_READY;
  if (synth_ != nullptr) return 0;
  SilenceLibraries();
  std::string font_path = ChooseSoundFont(font_override_);
  settings_ = font_path.empty() ? nullptr : new_fluid_settings();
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
  if (synth_ == nullptr) {
    if (settings_ != nullptr) delete_fluid_settings(settings_);
    settings_ = nullptr;
    font_ = Font::kFailed;
    return MCIERR_DEVICE_NOT_READY;
  }
  font_ = Font::kLoading;
  loader_ = std::thread(&Engine::LoadInBackground, this, std::move(font_path));
  return 0;
}

void Engine::LoadInBackground(std::string font_path) {
  bool ready = LoadFontQuietly(font_path) && (offline_ || StartOutput());
  std::lock_guard lock(mutex_);
  font_ = ready ? Font::kReady : Font::kFailed;
  if (ready && pending_) fluid_player_play(current_);
  if (!ready) current_ = nullptr;
  pending_ = false;
  font_settled_.notify_all();
}

bool Engine::LoadFontQuietly(const std::string& font_path) {
  // FluidSynth passes a font its own loader rejects on to libinstpatch, which
  // reports through GLib; keep that off the terminal while we load.
  GLogFunc previous = g_log_set_default_handler(IgnoreGlibMessage, nullptr);
  int id = fluid_synth_sfload(synth_, font_path.c_str(), 1);
  g_log_set_default_handler(previous, nullptr);
  return id != FLUID_FAILED;
}

bool Engine::StartOutput() {
  // Only drivers that play through the machine's own sound service or card:
  // JACK may start a server, "file" writes into the current folder, and
  // ALSA's "null" device races through tunes unpaced.
  for (const char* name : {"pulseaudio", "alsa"}) {
    fluid_settings_setstr(settings_, "audio.driver", name);
    driver_ = new_fluid_audio_driver2(settings_, &Engine::RenderForDriver, this);
    if (driver_ != nullptr) {
      fluid_synth_reverb_on(synth_, -1, 1);
      return true;
    }
  }
  try {
    pump_ = std::thread(&Engine::PumpLoop, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Engine::PumpLoop() {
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

Engine::Tune* Engine::FindLocked(const std::string& alias) {
  auto it = tunes_.find(alias);
  return it == tunes_.end() ? nullptr : &it->second;
}

fluid_player_t* Engine::NewPlayerLocked(const std::vector<uint8_t>& bytes) {
  fluid_player_t* player = new_fluid_player(synth_);
  if (player == nullptr) return nullptr;
  fluid_player_set_playback_callback(player, &Engine::ForwardIfCurrent, player);
  if (fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK) {
    delete_fluid_player(player);
    return nullptr;
  }
  return player;
}

bool Engine::IsPlayingLocked(const Tune& tune) const {
  if (tune.player == nullptr) return false;
  if (tune.player == current_ && pending_) return true;
  return fluid_player_get_status(tune.player) == FLUID_PLAYER_PLAYING;
}

void Engine::ReleaseCurrentLocked(const Tune& tune) {
  if (tune.player == nullptr || tune.player != current_) return;
  current_ = nullptr;
  pending_ = false;
  if (font_ == Font::kReady) fluid_synth_all_sounds_off(synth_, -1);
}

void Engine::StopLocked(Tune& tune) {
  ReleaseCurrentLocked(tune);
  if (tune.player == nullptr || fluid_player_get_status(tune.player) != FLUID_PLAYER_PLAYING) {
    return;
  }
  // fluid_player_stop would leave the player mid-tune with a note release
  // queued for the synth's next block, where it would cut the next tune's
  // first notes. A fresh player has neither.
  delete_fluid_player(tune.player);
  tune.player = NewPlayerLocked(tune.bytes);
}

int32_t Engine::Open(const std::string& alias, const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (FindLocked(alias) != nullptr) return MCIERR_DUPLICATE_ALIAS;
  }
  std::vector<uint8_t> bytes;
  if (int32_t error = ReadTune(path, &bytes)) return error;
  std::lock_guard lock(mutex_);
  if (int32_t error = StartLocked()) return error;
  fluid_player_t* player = NewPlayerLocked(bytes);
  if (player == nullptr) return MCIERR_DEVICE_NOT_READY;
  tunes_.emplace(alias, Tune{std::move(bytes), player});
  return 0;
}

int32_t Engine::Play(const std::string& alias) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(alias);
  if (tune == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  if (font_ != Font::kReady && font_ != Font::kLoading) return MCIERR_DEVICE_NOT_READY;
  if (tune->player == nullptr) return MCIERR_DEVICE_NOT_READY;
  if (IsPlayingLocked(*tune)) return 0;
  for (auto& [name, other] : tunes_) {
    if (&other != tune) StopLocked(other);
  }
  ReleaseCurrentLocked(*tune);
  current_ = tune->player;
  if (font_ == Font::kReady) {
    // A tune that ended by itself starts again from its beginning here.
    fluid_player_play(current_);
  } else {
    pending_ = true;
  }
  return 0;
}

int32_t Engine::Status(const std::string& alias, std::string* mode) {
  std::lock_guard lock(mutex_);
  const Tune* tune = FindLocked(alias);
  if (tune == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  *mode = IsPlayingLocked(*tune) ? "playing" : "stopped";
  return 0;
}

int32_t Engine::Stop(const std::string& alias) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(alias);
  if (tune == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  StopLocked(*tune);
  return 0;
}

int32_t Engine::Close(const std::string& alias) {
  std::lock_guard lock(mutex_);
  Tune* tune = FindLocked(alias);
  if (tune == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  ReleaseCurrentLocked(*tune);
  if (tune->player != nullptr) delete_fluid_player(tune->player);
  tunes_.erase(alias);
  return 0;
}

void Engine::Shutdown() {
  if (loader_.joinable()) loader_.join();
  {
    std::lock_guard lock(mutex_);
    pump_quit_ = true;
  }
  pump_wake_.notify_all();
  if (pump_.joinable()) pump_.join();
  // The driver's thread takes mutex_ in its callback, so it goes unlocked.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  std::lock_guard lock(mutex_);
  for (auto& [alias, tune] : tunes_) {
    if (tune.player != nullptr) delete_fluid_player(tune.player);
  }
  tunes_.clear();
  current_ = nullptr;
  pending_ = false;
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
  synth_ = nullptr;
  settings_ = nullptr;
  font_ = Font::kNone;
  pump_quit_ = false;
}

void Engine::ShutdownForExit() {
  std::lock_guard lock(mutex_);
  current_ = nullptr;
  pending_ = false;  // a tune queued while the font loads stays unplayed
  if (font_ == Font::kReady) fluid_synth_all_sounds_off(synth_, -1);
}

bool Engine::UseOffline(bool offline) {
  std::lock_guard lock(mutex_);
  if (synth_ != nullptr) return false;
  offline_ = offline;
  return true;
}

void Engine::UseSoundFont(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (synth_ == nullptr) font_override_ = path;
}

bool Engine::Render(int frames, float* left, float* right) {
  std::unique_lock lock(mutex_);
  if (!offline_ || synth_ == nullptr || frames < 0) return false;
  font_settled_.wait(lock, [this] { return font_ != Font::kLoading; });
  return fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

}  // namespace

int32_t mciSendStringA(const std::string& command, std::string* returnBuffer, int returnSize,
                       int32_t /*callbackWindow*/) {
  if (returnBuffer != nullptr) returnBuffer->clear();
  MciParse parse = ParseMciCommand(command);
  if (parse.error != 0) return parse.error;
  Engine& engine = TheEngine();
  const std::string& alias = parse.command.alias;
  switch (parse.command.verb) {
    case MciVerb::kOpen:
      return engine.Open(alias, parse.command.path);
    case MciVerb::kPlay:
      return engine.Play(alias);
    case MciVerb::kStop:
      return engine.Stop(alias);
    case MciVerb::kClose:
      return engine.Close(alias);
    case MciVerb::kStatusMode:
      break;
  }
  std::string mode;
  int32_t error = engine.Status(alias, &mode);
  if (error == 0 && returnBuffer != nullptr && returnSize > 0) {
    *returnBuffer = mode.substr(0, static_cast<size_t>(returnSize) - 1);
  }
  return error;
}

void MciShutdown() { TheEngine().Shutdown(); }
void MciShutdownForExit() { TheEngine().ShutdownForExit(); }

bool MciUseOfflineRendering(bool offline) { return TheEngine().UseOffline(offline); }

bool MciRenderForTest(int frames, float* left, float* right) {
  return TheEngine().Render(frames, left, right);
}

void MciUseSoundFont(const std::string& path) { TheEngine().UseSoundFont(path); }

}  // namespace vx::platform
