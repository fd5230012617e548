#include "platform/music/music_module.h"

#include <dlfcn.h>

#include "platform/posix/modules.h"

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

}  // namespace

LoadedSequencer::LoadedSequencer() {
  module_ = OpenProgramModule(kModuleName);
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
