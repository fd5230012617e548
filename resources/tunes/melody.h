// The melody: bars invented note by note under a few rules of good voice
// leading, and eight-bar phrases built from them by repetition, sequence and
// ornament, closing on a cadence.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "resources/tunes/rng.h"
#include "resources/tunes/theory.h"
#include "resources/tunes/tune_book.h"

namespace vx::tunes {

struct MelodyNote {
  int slot;
  int length;
  int step;  // scale step from the melody's tonic
};
using MelodyBar = std::vector<MelodyNote>;

struct MelodyRange {
  int lowest;
  int highest;
};

class MelodyWriter {
 public:
  MelodyWriter(Key key, Meter meter, MelodyRange range, Rng rng);

  // Pitches for `rhythm` over `chords`, drawn towards `center`. With a
  // `goal`, the last note lands on it and the ones before lead there.
  MelodyBar Invent(std::string_view rhythm, const BarChords& chords, int center,
                   std::optional<int> goal);
  // `model` moved by `shift` steps, its notes on strong beats bent to tones of
  // the new chords.
  MelodyBar Echo(const MelodyBar& model, int shift, const BarChords& chords);
  // Splits some long notes of `bar` in two, the second half a passing or
  // neighbour tone on the way to `next_step`.
  MelodyBar Ornament(const MelodyBar& bar, const BarChords& chords, int next_step, int percent);

  // Carries on from `step`, as after a bar that was copied rather than written.
  void Resume(int step);
  // Where a phrase over `chord` comes to rest: the tonic over the tonic
  // chord, otherwise the chord tone nearest the last note.
  int CadenceGoal(const Chord& chord) const;
  // The tone of `chord` nearest to, but not on, the tonic: the last step
  // before the final note.
  int ApproachGoal(const Chord& chord) const;
  int NearestTonic() const;

  Rng& rng() { return rng_; }
  const Meter& meter() const { return meter_; }

 private:
  enum class Weight { kWeak, kBeat, kStrong };

  Weight WeightOf(int slot, int length) const;
  const Chord& ChordAt(const BarChords& chords, int slot) const;
  int Choose(const Chord& chord, Weight weight, int center, std::optional<int> pull);
  int Cost(int candidate, const Chord& chord, Weight weight, int center) const;
  int NearestFitting(int step, const Chord& chord) const;
  // The nearest step within three of `step` that is in range, not avoided
  // and (when needed) a chord tone, trying `direction` first; else `step`.
  int MoveOn(int step, const Chord& chord, int direction, bool needs_chord_tone) const;
  int IntoRange(int step) const;
  void Accept(int step);

  Key key_;
  Meter meter_;
  MelodyRange range_;
  Rng rng_;
  int last_step_ = 2;
  int step_before_last_ = 2;
  int last_interval_ = 0;
};

// An eight-bar theme as first stated, with what its variations need.
struct Theme {
  std::vector<MelodyBar> bars;
  std::string_view climb_rhythm;  // the seventh bar's rhythm
  int center;
};

Theme InventTheme(MelodyWriter& writer, const Family& family,
                  const std::vector<BarChords>& progression, int center);

// The theme stated again. Variation 0 repeats it; higher variations ornament
// the repeated bars and write a new, higher climb to the cadence.
std::vector<MelodyBar> StateTheme(MelodyWriter& writer, const Family& family, const Theme& theme,
                                  const std::vector<BarChords>& progression, int variation);

// The closing bars: an echo of the theme's opening, a step onto the tonic,
// and the tonic held through the final bar.
std::vector<MelodyBar> OutroMelody(MelodyWriter& writer, const Family& family, const Theme& theme,
                                   const std::vector<BarChords>& outro);

}  // namespace vx::tunes
