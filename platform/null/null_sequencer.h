#pragma once
#include "platform/sequencer.h"
namespace vx::platform {
class NullSequencer : public Sequencer {
 public:
  TuneOpen Open(const std::filesystem::path&) override { return {0, SequencerError::kDeviceNotReady}; }
  SequencerError Play(TuneId) override { return SequencerError::kNoSuchTune; }
  TuneStatus Status(TuneId) override { return {false, SequencerError::kNoSuchTune}; }
  SequencerError Stop(TuneId) override { return SequencerError::kNoSuchTune; }
  SequencerError Close(TuneId) override { return SequencerError::kNoSuchTune; }
};
}
