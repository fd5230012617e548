/*
 * A sequencer that holds no tunes: Open refuses any path with kDeviceNotReady and an id of 0, and
 * the calls that take an id answer kNoSuchTune whatever it is.
 */
#pragma once
#include "platform/sequencer.h"
namespace vx::platform {
class FluidSequencer : public Sequencer {
 public:
  struct Options { bool offline = false; };
  explicit FluidSequencer(Options) {}
  TuneOpen Open(const std::filesystem::path&) override { return {0, SequencerError::kDeviceNotReady}; }
  SequencerError Play(TuneId) override { return SequencerError::kNoSuchTune; }
  TuneStatus Status(TuneId) override { return {false, SequencerError::kNoSuchTune}; }
  SequencerError Stop(TuneId) override { return SequencerError::kNoSuchTune; }
  SequencerError Close(TuneId) override { return SequencerError::kNoSuchTune; }
  void ShutdownForExit() {}
};
}
