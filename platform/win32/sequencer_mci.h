// Music on Windows: the system's MIDI sequencer device, one device opened
// per tune.
#pragma once

#include <map>
#include <string>

#include "platform/sequencer.h"

namespace vx::platform {

class MciSequencer : public Sequencer {
 public:
  MciSequencer() = default;
  ~MciSequencer() override;
  MciSequencer(const MciSequencer&) = delete;
  MciSequencer& operator=(const MciSequencer&) = delete;

  TuneOpen Open(const std::filesystem::path& file) override;
  SequencerError Play(TuneId tune) override;
  TuneStatus Status(TuneId tune) override;
  SequencerError Stop(TuneId tune) override;
  SequencerError Close(TuneId tune) override;

 private:
  // The device's alias for each open tune.
  std::map<TuneId, std::string> aliases_;
  TuneId nextId_ = 1;
  TuneId playing_ = 0;
};

}  // namespace vx::platform
