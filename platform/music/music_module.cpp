#include "platform/music/music_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vx::platform {

namespace {

// Opens nothing: the run without a synthesiser.
class SilentSequencer : public Sequencer {
 public:
  TuneOpen Open(const std::filesystem::path&) override { return {0, SequencerError::kDeviceNotReady}; }
  SequencerError Play(TuneId) override { return SequencerError::kNoSuchTune; }
  TuneStatus Status(TuneId) override { return {false, SequencerError::kNoSuchTune}; }
  SequencerError Stop(TuneId) override { return SequencerError::kNoSuchTune; }
  SequencerError Close(TuneId) override { return SequencerError::kNoSuchTune; }
};

constexpr const char* kModuleName = "vexlar-music.so";

void* OpenModule() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  const std::filesystem::path dir = exe.parent_path();
  for (const std::filesystem::path& place :
       {dir / kModuleName, dir.parent_path() / "libexec" / "vexlar" / kModuleName}) {
    if (void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  return nullptr;
}

}  // namespace

LoadedSequencer::LoadedSequencer() {
  module_ = OpenModule();
  if (module_ != nullptr) {
    auto make = reinterpret_cast<MakeSequencerFunction>(::dlsym(module_, kMakeSequencer));
    silence_ = reinterpret_cast<SilenceForExitFunction>(::dlsym(module_, kSilenceForExit));
    if (make != nullptr) sequencer_.reset(make());
  }
  if (!sequencer_) sequencer_ = std::make_unique<SilentSequencer>();
}

// The module stays loaded: its threads may still be running code of it
// while the process goes.
LoadedSequencer::~LoadedSequencer() = default;

void LoadedSequencer::SilenceForExit() {
  if (silence_ != nullptr) silence_(sequencer_.get());
}

}  // namespace vx::platform
