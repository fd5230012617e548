/*
 * Plays tunes as bookkeeping: Open stores a tune under a fresh id, Play marks it as playing, and
 * Advance moves its position until the length is used up. Planned failures are looked up by path
 * at the time of the call, but a length is copied at Open, so SetLength has no effect on a tune
 * already open. Calls are recorded before they are checked, so failed ones show up too.
 */
#include "platform/null/null_sequencer.h"

#include <algorithm>

namespace vx::platform {

TuneOpen NullSequencer::Open(const std::filesystem::path& file) {
  calls_.push_back("open " + file.filename().string());
  // A planned failure comes first: it is returned even for an empty path or while the device is
  // not ready.
  if (auto failed = failed_opens_.find(file); failed != failed_opens_.end()) {
    return {0, failed->second};
  }
  if (file.empty()) return {0, SequencerError::kFileNotFound};
  if (!ready_) return {0, SequencerError::kDeviceNotReady};
  auto length = lengths_.find(file);
  // Ids start at 1 and are not reused after Close, so the 0 returned with an error names no tune.
  TuneId id = ++last_id_;
  tunes_[id] = Tune{file, length == lengths_.end() ? kDefaultLength : length->second};
  return {id, SequencerError::kNone};
}

SequencerError NullSequencer::Play(TuneId id) {
  Record("play", id);
  Tune* tune = Find(id);
  if (tune == nullptr) return SequencerError::kNoSuchTune;
  if (!ready_) return SequencerError::kDeviceNotReady;
  if (auto failed = failed_plays_.find(tune->file); failed != failed_plays_.end()) {
    return failed->second;
  }
  // One tune plays at a time. The others keep their position, so a tune halted 30 seconds into 120
  // has 90 left at its next Play.
  for (auto& [other_id, other] : tunes_) other.playing = false;
  tune->playing = true;
  return SequencerError::kNone;
}

TuneStatus NullSequencer::Status(TuneId id) {
  Record("status", id);
  const Tune* tune = Find(id);
  if (tune == nullptr) return {false, SequencerError::kNoSuchTune};
  return {tune->playing, SequencerError::kNone};
}

SequencerError NullSequencer::Stop(TuneId id) {
  Record("stop", id);
  Tune* tune = Find(id);
  if (tune == nullptr) return SequencerError::kNoSuchTune;
  tune->playing = false;
  return SequencerError::kNone;
}

SequencerError NullSequencer::Close(TuneId id) {
  // Must come before the erase: Record gets the file name from the open tune and would otherwise
  // write "#" and the id.
  Record("close", id);
  if (tunes_.erase(id) == 0) return SequencerError::kNoSuchTune;
  return SequencerError::kNone;
}

void NullSequencer::SetLength(const std::filesystem::path& file, std::chrono::milliseconds length) {
  lengths_[file] = length;
}

void NullSequencer::FailOpen(const std::filesystem::path& file, SequencerError error) {
  failed_opens_[file] = error;
}

void NullSequencer::FailPlay(const std::filesystem::path& file, SequencerError error) {
  failed_plays_[file] = error;
}

void NullSequencer::Advance(std::chrono::milliseconds elapsed) {
  for (auto& [id, tune] : tunes_) {
    if (!tune.playing) continue;
    tune.position += elapsed;
    if (tune.position >= tune.length) {
      tune.playing = false;
      // Time beyond the end is dropped: a tune of 1000 ms at 900, advanced by 200, stops at
      // position 0.
      tune.position = {};
    }
  }
}

std::filesystem::path NullSequencer::Playing() const {
  auto playing = std::find_if(tunes_.begin(), tunes_.end(),
                              [](const auto& entry) { return entry.second.playing; });
  return playing == tunes_.end() ? std::filesystem::path() : playing->second.file;
}

NullSequencer::Tune* NullSequencer::Find(TuneId id) {
  auto it = tunes_.find(id);
  return it == tunes_.end() ? nullptr : &it->second;
}

void NullSequencer::Record(const char* verb, TuneId id) {
  const Tune* tune = Find(id);
  calls_.push_back(std::string(verb) + " " +
                   (tune != nullptr ? tune->file.filename().string() : "#" + std::to_string(id)));
}

}  // namespace vx::platform
