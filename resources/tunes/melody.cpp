/*
 * Composes a melody as bars of slot, length and scale step, from rhythm patterns and a chord
 * progression. Invent picks pitches one at a time by lowest cost, Echo reuses an earlier bar over
 * new chords, and Ornament splits long notes of a finished one. InventTheme, StateTheme and
 * OutroMelody join such bars into phrases. They share one MelodyWriter, whose last notes and
 * random generator carry over from bar to bar, so bars are written in playing order, and after
 * copied bars Resume must set the place to go on from.
 */
#include "resources/tunes/melody.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <utility>

#include "resources/tunes/pattern.h"

namespace vx::tunes {
namespace {

// Costs of moving by 0 to 5 scale steps. Steps are the easiest to sing and
// thirds nearly so; repeated notes and wide leaps are kept for effect.
constexpr std::array<int, 6> kIntervalCost = {24, 0, 4, 12, 18, 26};
// Also the last index of kIntervalCost, so a wider reach needs a longer table.
constexpr int kReach = 5;
constexpr int kCenterPull = 3;
constexpr int kStrongClash = 60;
constexpr int kBeatClash = 15;
constexpr int kUnpreparedClash = 25;
constexpr int kLeapNotRecovered = 20;
// A high price rather than a ban: Choose can still take an avoided step if the others cost more,
// while MoveOn rejects it outright.
constexpr int kAvoided = 100;
constexpr int kTritone = 40;
constexpr int kGoalPull = 8;
constexpr int kPendulum = 10;
constexpr int kGoalAnticipated = 40;
constexpr int kNoise = 12;

int Sign(int value) { return (value > 0) - (value < 0); }

// Draws again only once when the pick equals `unlike`, so a repeat is less likely but still
// possible.
std::string_view PickRhythm(Rng& rng, const Family& family, std::string_view unlike) {
  const auto& rhythms = family.rhythms;
  std::string_view pick = rhythms[rng.Below(static_cast<int>(rhythms.size()))];
  if (pick == unlike) pick = rhythms[rng.Below(static_cast<int>(rhythms.size()))];
  return pick;
}

// A sequence moves the opening bar by the distance between the chord roots,
// up or down, whichever way joins it more closely to the note before.
int SequenceShift(const BarChords& from, const BarChords& to, int first_step, int last_step) {
  // `up` is 0 to 6 and `down` the same degree an octave lower. With roots 0 and 4, a first step of
  // 2 and a last step of 1, up is 4 (gap 5) and down is -3 (gap 2), so the bar moves down 3. A tie
  // goes up.
  const int up = FloorMod(to.front().degree - from.front().degree, 7);
  const int down = up - 7;
  const int up_gap = std::abs(first_step + up - last_step);
  const int down_gap = std::abs(first_step + down - last_step);
  return up_gap <= down_gap ? up : down;
}

// The seventh and eighth bars: a climb to the phrase's high point, then the
// cadence.
void Close(MelodyWriter& writer, const Family& family, std::string_view climb,
           const std::vector<BarChords>& progression, int center, int lift,
           std::vector<MelodyBar>& bars) {
  bars[6] = writer.Invent(climb, progression[6], center + 2 + lift, std::nullopt);
  // Read only after the climb is written, because the goal is chosen near the writer's last note.
  const int goal = writer.CadenceGoal(progression[7].back());
  bars[7] = writer.Invent(family.cadence_rhythm, progression[7], center, goal);
}

}  // namespace

MelodyWriter::MelodyWriter(Key key, Meter meter, MelodyRange range, Rng rng)
    : key_(key), meter_(meter), range_(range), rng_(rng) {}

// Position or length alone can raise the weight. With 16 slots to the bar and 4 to the beat, slot
// 8 is strong, slot 4 is a beat, and slot 2 is weak unless its note lasts 4 slots (beat) or 8
// (strong).
MelodyWriter::Weight MelodyWriter::WeightOf(int slot, int length) const {
  const int half_bar = meter_.slots_per_bar / 2;
  if (slot % half_bar == 0 || length >= half_bar) return Weight::kStrong;
  if (slot % meter_.slots_per_beat == 0 || length >= meter_.slots_per_beat) return Weight::kBeat;
  return Weight::kWeak;
}

const Chord& MelodyWriter::ChordAt(const BarChords& chords, int slot) const {
  return chords[ChordIndexAt(slot, meter_.slots_per_bar, static_cast<int>(chords.size()))];
}

// Lower is better, and only differences between candidates matter. With the last step and the
// center both 4, candidate 6 costs 4 for the third plus 3 * 2 for the distance, 10 in all. Outside
// the chord on a strong beat it gains 60 and, being reached by more than a step, 25 more: 95.
int MelodyWriter::Cost(int candidate, const Chord& chord, Weight weight, int center) const {
  const int interval = candidate - last_step_;
  int cost = kIntervalCost[std::abs(interval)] + kCenterPull * std::abs(candidate - center);
  if (!IsChordTone(candidate, chord)) {
    if (weight == Weight::kStrong) cost += kStrongClash;
    if (weight == Weight::kBeat) cost += kBeatClash;
    if (std::abs(interval) > 1) cost += kUnpreparedClash;
  }
  // After a leap the line turns back, as a singer's would.
  if (std::abs(last_interval_) >= 3 && Sign(interval) == Sign(last_interval_)) {
    cost += kLeapNotRecovered;
  }
  // Swinging back and forth between two notes goes nowhere.
  if (interval != 0 && candidate == step_before_last_) cost += kPendulum;
  if (IsAvoided(key_, candidate, chord)) cost += kAvoided;
  // Scale steps differ in size, so a tritone shows only in semitones. Both pitches are taken under
  // the current chord.
  const int semitones =
      StepPitch(key_, 0, candidate, chord) - StepPitch(key_, 0, last_step_, chord);
  if (std::abs(semitones) == 6) cost += kTritone;
  return cost;
}

int MelodyWriter::Choose(const Chord& chord, Weight weight, int center, std::optional<int> pull) {
  int low = std::max(range_.lowest, last_step_ - kReach);
  int high = std::min(range_.highest, last_step_ + kReach);
  if (low > high) std::tie(low, high) = std::pair(range_.lowest, range_.highest);
  int best = low;
  int best_cost = std::numeric_limits<int>::max();
  for (int candidate = low; candidate <= high; ++candidate) {
    // The noise lets near-equal candidates win in turn. One number is drawn per candidate, so
    // changing the window or the order of calls changes every later choice.
    int cost = Cost(candidate, chord, weight, center) + rng_.Below(kNoise);
    if (pull) {
      // Prepares the goal without giving it away: for goal 7, steps 6 and 8 add nothing, 5 adds 8,
      // 4 adds 16, and 7 itself adds 40.
      cost += kGoalPull * std::max(0, std::abs(candidate - *pull) - 1);
      if (candidate == *pull) cost += kGoalAnticipated;
    }
    if (cost < best_cost) std::tie(best, best_cost) = std::pair(candidate, cost);
  }
  return best;
}

void MelodyWriter::Accept(int step) {
  step_before_last_ = last_step_;
  last_interval_ = step - last_step_;
  last_step_ = step;
}

// Clearing the interval keeps the jump to `step` from counting as a leap that the next note must
// recover from.
void MelodyWriter::Resume(int step) {
  step_before_last_ = last_step_;
  last_step_ = step;
  last_interval_ = 0;
}

MelodyBar MelodyWriter::Invent(std::string_view rhythm, const BarChords& chords, int center,
                               std::optional<int> goal) {
  const std::vector<Hit> hits = ReadPattern(rhythm, meter_.slots_per_bar);
  MelodyBar bar;
  for (size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    const bool last = i + 1 == hits.size();
    const bool before_last = i + 2 == hits.size();
    int step;
    if (goal && last) {
      step = *goal;
    } else {
      // The aim slides evenly from the center to the goal. For center 4, goal 0 and four hits, the
      // first three aim at 3, 2 and 1, and the last is set to 0. Multiplying before dividing keeps
      // the integer fraction from becoming zero.
      const int aim = goal ? center + (*goal - center) * int(i + 1) / int(hits.size()) : center;
      step = Choose(ChordAt(chords, hit.slot), WeightOf(hit.slot, hit.length), aim,
                    goal && before_last ? goal : std::nullopt);
    }
    bar.push_back({hit.slot, hit.length, step});
    Accept(step);
  }
  return bar;
}

// Moves by whole octaves, so the note keeps its scale degree. The range must span at least seven
// steps for the result to be sure to fit.
int MelodyWriter::IntoRange(int step) const {
  while (step > range_.highest) step -= 7;
  while (step < range_.lowest) step += 7;
  return step;
}

// The nearest step that is a chord tone and not avoided, preferring the one
// below, as a suspended note resolves downwards.
int MelodyWriter::NearestFitting(int step, const Chord& chord) const {
  // The search begins one step away, so a step that already fits is not considered. Echo and
  // CadenceGoal test for that first, and ApproachGoal relies on it to get off the tonic.
  return MoveOn(step, chord, -1, true);
}

MelodyBar MelodyWriter::Echo(const MelodyBar& model, int shift, const BarChords& chords) {
  MelodyBar bar;
  for (size_t i = 0; i < model.size(); ++i) {
    const MelodyNote& note = model[i];
    const Chord& chord = ChordAt(chords, note.slot);
    int step = IntoRange(note.step + shift);
    const bool needs_chord_tone = WeightOf(note.slot, note.length) == Weight::kStrong;
    // Weaker notes may stay outside the chord as passing tones, but an avoided step is replaced at
    // any weight.
    if ((needs_chord_tone && !IsChordTone(step, chord)) || IsAvoided(key_, step, chord)) {
      step = NearestFitting(step, chord);
    }
    // Bending notes to the new chord can flatten a moving line into one
    // repeated note; keep it moving the way the model moved.
    const int model_move = i > 0 ? note.step - model[i - 1].step : 0;
    if (i > 0 && step == last_step_ && model_move != 0) {
      step = MoveOn(step, chord, Sign(model_move), needs_chord_tone);
    }
    bar.push_back({note.slot, note.length, step});
    Accept(step);
  }
  return bar;
}

// From step 4 with direction -1 the order is 3, 5, 2, 6, 1, 7. If none of them passes, the caller
// gets back `step`, which may itself not fit.
int MelodyWriter::MoveOn(int step, const Chord& chord, int direction, bool needs_chord_tone) const {
  for (int distance = 1; distance <= 3; ++distance) {
    for (int candidate : {step + direction * distance, step - direction * distance}) {
      const bool in_range = candidate >= range_.lowest && candidate <= range_.highest;
      const bool fits = !needs_chord_tone || IsChordTone(candidate, chord);
      if (in_range && fits && !IsAvoided(key_, candidate, chord)) return candidate;
    }
  }
  return step;
}

MelodyBar MelodyWriter::Ornament(const MelodyBar& bar, const BarChords& chords, int next_step,
                                 int percent) {
  MelodyBar out;
  for (size_t i = 0; i < bar.size(); ++i) {
    const MelodyNote& note = bar[i];
    const int next = i + 1 < bar.size() ? bar[i + 1].step : next_step;
    // Short notes are passed over before the random draw, so they use up no numbers.
    if (note.length < 4 || !rng_.Percent(percent)) {
      out.push_back(note);
      continue;
    }
    // Lengths split as 8 into 4 and 4, 6 into 4 and 2, 4 into 2 and 2, so the bar's total length
    // is unchanged.
    const int tail = note.length >= 8 ? note.length / 2 : 2;
    // A passing tone towards a note further away, the next note itself
    // anticipated when it is a step away, else an upper neighbour.
    const int gap = next - note.step;
    int added = std::abs(gap) >= 2   ? note.step + Sign(gap)
                : std::abs(gap) == 1 ? next
                                     : note.step + 1;
    // The chord may change within the note, so the added tone is judged where it starts.
    const Chord& chord = ChordAt(chords, note.slot + note.length - tail);
    if (added > range_.highest || IsAvoided(key_, added, chord)) {
      out.push_back(note);
      continue;
    }
    out.push_back({note.slot, note.length - tail, note.step});
    out.push_back({note.slot + note.length - tail, tail, added});
  }
  // Needs a bar with at least one note.
  Resume(out.back().step);
  return out;
}

int MelodyWriter::NearestTonic() const {
  // Rounds to the nearer multiple of 7: step 10 is 3 above 7 and goes to 7, step 11 goes to 14. A
  // tonic out of range is then moved one octave.
  const int below = FloorDiv(last_step_, 7) * 7;
  int tonic = last_step_ - below <= 3 ? below : below + 7;
  return tonic > range_.highest ? tonic - 7 : tonic < range_.lowest ? tonic + 7 : tonic;
}

int MelodyWriter::CadenceGoal(const Chord& chord) const {
  if (chord.degree == 0) return NearestTonic();
  return IsChordTone(last_step_, chord) ? last_step_ : NearestFitting(last_step_, chord);
}

int MelodyWriter::ApproachGoal(const Chord& chord) const {
  return NearestFitting(NearestTonic(), chord);
}

// `progression` must hold at least eight bars. Rhythms and notes draw from the same generator, so
// the order of these calls is part of the result.
Theme InventTheme(MelodyWriter& writer, const Family& family,
                  const std::vector<BarChords>& progression, int center) {
  Rng& rng = writer.rng();
  const std::string_view opening = PickRhythm(rng, family, "");
  const std::string_view answer = PickRhythm(rng, family, opening);
  const std::string_view climb = PickRhythm(rng, family, opening);
  std::vector<MelodyBar> bars(8);
  bars[0] = writer.Invent(opening, progression[0], center, std::nullopt);
  bars[1] = writer.Invent(answer, progression[1], center + 1, std::nullopt);
  // Needs the second bar finished, since its last note decides which way the sequence goes.
  const int shift =
      SequenceShift(progression[0], progression[2], bars[0].front().step, bars[1].back().step);
  bars[2] = writer.Echo(bars[0], shift, progression[2]);
  const int half_close = writer.CadenceGoal(progression[3].back());
  bars[3] = writer.Invent(family.half_cadence_rhythm, progression[3], center, half_close);
  bars[4] = writer.Echo(bars[0], 0, progression[4]);
  bars[5] = writer.Echo(bars[1], 0, progression[5]);
  Close(writer, family, climb, progression, center, 0, bars);
  // The rhythm is only a view, so its text must outlive the theme.
  return {bars, climb, center};
}

std::vector<MelodyBar> StateTheme(MelodyWriter& writer, const Family& family, const Theme& theme,
                                  const std::vector<BarChords>& progression, int variation) {
  std::vector<MelodyBar> bars = theme.bars;
  // Nothing is drawn or written here, so the writer has to be told where the copied phrase ended.
  if (variation == 0) {
    writer.Resume(bars.back().back().step);
    return bars;
  }
  const std::vector<int> ornamented = variation == 1 ? std::vector{1, 5} : std::vector{0, 1, 4, 5};
  for (int i : ornamented) {
    // The chance per long note is 50 percent in variation 1 and 70 in variation 2.
    bars[i] =
        writer.Ornament(bars[i], progression[i], bars[i + 1].front().step, 30 + 20 * variation);
  }
  // The last two bars are written anew, so they must continue from the sixth.
  writer.Resume(bars[5].back().step);
  const std::string_view climb =
      variation >= 2 ? PickRhythm(writer.rng(), family, theme.climb_rhythm) : theme.climb_rhythm;
  Close(writer, family, climb, progression, theme.center, variation, bars);
  return bars;
}

std::vector<MelodyBar> OutroMelody(MelodyWriter& writer, const Family& family, const Theme& theme,
                                   const std::vector<BarChords>& outro) {
  const size_t count = outro.size();
  std::vector<MelodyBar> bars;
  // Written as k + 2 < count because count - 2 would wrap around for a shorter outro. The bars
  // after the loop still need at least two. With four, the first two echo the theme.
  for (size_t k = 0; k + 2 < count; ++k) {
    bars.push_back(writer.Echo(theme.bars[k % theme.bars.size()], 0, outro[k]));
  }
  const int approach = writer.ApproachGoal(outro[count - 2].back());
  bars.push_back(
      writer.Invent(family.half_cadence_rhythm, outro[count - 2], theme.center, approach));
  // Taken after the approach bar, so the tonic is the one nearest its last note. The final note is
  // added directly, leaving the writer on the approach note.
  const int tonic = writer.NearestTonic();
  bars.push_back({{0, writer.meter().slots_per_bar, tonic}});
  return bars;
}

}  // namespace vx::tunes
