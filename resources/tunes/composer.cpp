/*
 * Composes a whole tune from one catalogue entry and returns it as the bytes of a MIDI file.
 * PlanBars must run first: it lays intro, themes and outro end to end in bars_, and each track is
 * then built by walking that list. Melody, harmony and bass follow the chords of the planned bars,
 * while the drums follow their place in the form. Entry data that does not fit the plan or uses an
 * unknown symbol ends in std::invalid_argument, so no partial file is returned.
 */
#include "resources/tunes/composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "resources/tunes/accompaniment.h"
#include "resources/tunes/melody.h"
#include "resources/tunes/midi_writer.h"
#include "resources/tunes/pattern.h"
#include "resources/tunes/rng.h"

namespace vx::tunes {
namespace {

constexpr int kDivision = 480;
// A slot is a sixteenth note, 120 ticks; patterns and note lengths are counted in slots.
constexpr int kTicksPerSlot = kDivision / 4;
constexpr int kThemeBars = 8;

constexpr int kMelodyChannel = 0;
constexpr int kHarmonyChannel = 1;
constexpr int kBassChannel = 2;
constexpr int kDrumChannel = 9;  // channel 10, the General MIDI percussion channel
constexpr int kBassDrum = 36;

constexpr int kVolumeController = 7;
constexpr int kFullVolume = 127;
constexpr int kPanController = 10;
constexpr int kReverbController = 91;
constexpr int kChorusController = 93;

// The outro slows down to this share of the tempo before the final bar.
constexpr int kRitardandoPercent = 88;
// Each note of a rolled final chord enters this long after the one below.
constexpr uint32_t kRollTicks = 60;
// A MIDI note-on with velocity 0 means note off, so the lower limit also keeps quiet notes from
// vanishing.
constexpr int kLowestVelocity = 20;
constexpr int kHighestVelocity = 120;

enum class Role { kIntro, kTheme, kOutro, kFinal };

// One bar of the finished tune. The intro and outro leave `theme` at 0, which makes IsContrast
// false and gives them the main patterns.
struct PlannedBar {
  BarChords chords;
  Role role;
  char theme = 0;
  int variation = 0;
  int index = 0;  // within its section
  int loudness = 1;
  bool section_start = false;
  bool section_end = false;
};

// Keeps references into the entry and its family, so both must outlive it and the family pointer
// must not be null. Compose is meant to run once per object, because PlanBars appends to bars_ and
// the generators move on with each draw.
class Composer {
 public:
  // The seed is mixed with a different constant for each part. Each part then draws from its own
  // generator, so an extra draw in the bass, say, leaves the melody and drums as they were.
  explicit Composer(const TuneEntry& entry)
      : entry_(entry),
        family_(*entry.family),
        meter_(entry.family->meter),
        melody_rng_(entry.seed ^ 0x6D656C6F6479ULL),
        harmony_rng_(entry.seed ^ 0x6861726D6F6EULL),
        bass_rng_(entry.seed ^ 0x62617373ULL),
        drum_rng_(entry.seed ^ 0x6472756D73ULL) {}

  std::vector<uint8_t> Compose() {
    PlanBars();
    // The tempo and meter track comes first, where a multi-track MIDI file keeps its tempo map.
    // The parts share no generator, so their order here affects only the order of the tracks.
    std::vector<midi::Track> tracks = {Conductor(), Melody(), Harmony(), Bass()};
    if (!family_.groove.empty()) tracks.push_back(Drums());
    // The end lies one beat past the last bar, which is 480 ticks when a beat has 4 slots.
    const uint32_t end = BarTick(bars_.size()) + meter_.slots_per_beat * kTicksPerSlot;
    return midi::EncodeFile(tracks, kDivision, end);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::invalid_argument(std::string(entry_.file_name) + ": " + what);
  }

  void AddSection(std::string_view progression, Role role, char theme, int variation,
                  int loudness) {
    const std::vector<BarChords> chords = ParseProgression(progression);
    // Only themes are held to a fixed length; the intro and outro may be as long as their
    // progressions.
    if (role == Role::kTheme && chords.size() != kThemeBars) {
      Fail(std::string("theme ") + theme + " is not eight bars long");
    }
    for (size_t i = 0; i < chords.size(); ++i) {
      bars_.push_back({chords[i], role, theme, variation, static_cast<int>(i), loudness, i == 0,
                       i + 1 == chords.size()});
    }
  }

  std::string_view ThemeProgression(char theme) const {
    switch (theme) {
      case 'A':
        return entry_.theme_a;
      case 'B':
        return entry_.theme_b;
      case 'C':
        return entry_.theme_c;
    }
    Fail(std::string("unknown theme ") + theme);
  }

  void PlanBars() {
    AddSection(entry_.intro, Role::kIntro, 0, 0, 0);
    for (const Section& section : family_.form) {
      AddSection(ThemeProgression(section.theme), Role::kTheme, section.theme, section.variation,
                 section.loudness);
    }
    const auto& form = family_.form;
    // MelodyLines looks up theme A for the outro with at(), so a form without it is refused here,
    // with the tune's file name in the message.
    if (std::none_of(form.begin(), form.end(), [](const Section& s) { return s.theme == 'A'; })) {
      Fail("the form never states theme A, which the outro echoes");
    }
    AddSection(entry_.outro, Role::kOutro, 0, 0, 1);
    PlannedBar& last = bars_.back();
    // The bar before the last gives the slowing down room to happen, and the single chord is what
    // FinalChord and the final bass note rely on.
    if (last.index < 1 || last.chords != BarChords{Chord{}}) {
      Fail("the outro must have at least two bars and end on the tonic alone");
    }
    // Only the role changes. The bar keeps its index and section_end, which Conductor uses to find
    // the start of the outro and MelodyLines to find its end.
    last.role = Role::kFinal;
  }

  // Also called with bars_.size(), which gives the end of the tune. With 16 slots a bar, bar 2
  // starts at tick 3840.
  uint32_t BarTick(size_t bar) const {
    return static_cast<uint32_t>(bar * meter_.slots_per_bar * kTicksPerSlot);
  }
  uint32_t SlotTick(size_t bar, int slot) const { return BarTick(bar) + slot * kTicksPerSlot; }
  // Two slots at 85 percent sound for 204 ticks. One slot at 20 percent would give 24 and is
  // raised to the minimum of 30, so a very short note is still heard.
  static uint32_t Sounding(int slots, int legato_percent) {
    return std::max<uint32_t>(kTicksPerSlot / 4, slots * kTicksPerSlot * legato_percent / 100);
  }
  const Chord& ChordAt(const PlannedBar& bar, int slot) const {
    const int count = static_cast<int>(bar.chords.size());
    return bar.chords[ChordIndexAt(slot, meter_.slots_per_bar, count)];
  }
  static bool IsContrast(const PlannedBar& bar) { return bar.theme == 'B' || bar.theme == 'C'; }

  // Louder sections, a swell towards the end of each phrase, accents on the
  // strong beats, a fading outro, and a little unevenness as a player's.
  int Velocity(int base, const PlannedBar& bar, int slot, Rng& rng) const {
    static constexpr std::array<int, kThemeBars> kPhraseSwell = {0, 1, 3, 1, 2, 4, 6, -2};
    // The intro keeps this -4. In a theme the seventh bar peaks at +6 and the eighth drops to -2;
    // in the outro each bar is 3 softer than the one before, the final bar included.
    int swell = -4;
    if (bar.role == Role::kTheme) swell = kPhraseSwell[bar.index % kThemeBars];
    if (bar.role == Role::kOutro || bar.role == Role::kFinal) swell = -3 * bar.index;
    // Later tests override earlier ones, so they must run from weak to strong. With 4 slots a
    // beat, slot 1 gets -6, slot 2 gets -3, slot 4 gets 2 and slot 0 gets 6.
    int accent = -6;
    if (slot % 2 == 0) accent = -3;
    if (slot % meter_.slots_per_beat == 0) accent = 2;
    if (slot == 0) accent = 6;
    const int velocity = base + 6 * bar.loudness + swell + accent + rng.Below(7) - 3;
    return std::clamp(velocity, kLowestVelocity, kHighestVelocity);
  }

  // General MIDI gives a channel volume v a gain of 40 log10(v / 127)
  // decibels, so a level correction of d decibels multiplies v by 10^(d/40).
  int ChannelVolume(int volume, int level_db) const {
    // Volume 100 at -6 dB gives 71. At +6 dB it would give 141, beyond what a MIDI controller can
    // hold, so the tune is refused rather than quietly clipped.
    const long scaled = std::lround(volume * std::pow(10.0, level_db / 40.0));
    if (scaled > kFullVolume) Fail("a level correction raises a part beyond full volume");
    return static_cast<int>(scaled);
  }

  // Everything is set at tick 0 and before the caller adds notes, so that the first note already
  // has its program, volume and effects.
  midi::Track InstrumentTrack(std::string_view name, int channel, int program, int volume,
                              int pan) const {
    midi::Track track;
    track.AddName(0, name);
    track.AddProgram(0, channel, program);
    track.AddControl(0, channel, kVolumeController, volume);
    track.AddControl(0, channel, kPanController, pan);
    track.AddControl(0, channel, kReverbController, family_.reverb);
    track.AddControl(0, channel, kChorusController, family_.chorus);
    return track;
  }

  static uint32_t MicrosPerQuarter(int tempo, int percent) {
    // The constant is the 60,000,000 microseconds of a minute times 100, to cancel the percent.
    // Tempo 120 gives 500000 at 100 percent and 568181 at 88. Neither argument may be 0.
    return static_cast<uint32_t>(6'000'000'000ULL / (uint64_t(tempo) * percent));
  }

  // Tempo, meter and key, and the slowing down at the end.
  midi::Track Conductor() const {
    midi::Track track;
    track.AddName(0, std::string(family_.title) + " (" + std::string(entry_.file_name) + ")");
    track.AddTimeSignature(0, meter_.numerator, meter_.denominator_power, meter_.clocks_per_click);
    track.AddKeySignature(0, KeySignatureSharps(entry_.key), entry_.key.mode == Mode::kMinor);
    track.AddTempo(0, MicrosPerQuarter(entry_.tempo, 100));
    // The last bar's index is its distance from the first outro bar: with 40 bars and a last index
    // of 3, the outro starts at bar 36.
    const size_t first_outro = bars_.size() - 1 - bars_.back().index;
    const int beats_per_bar = meter_.slots_per_bar / meter_.slots_per_beat;
    const int beats = bars_.back().index * beats_per_bar;
    for (int beat = 0; beat < beats; ++beat) {
      // The tempo falls once a beat. Over 12 beats it goes from 99 percent on the first to 88 on
      // the last, after which the final bar sets its own tempo.
      const int percent = 100 - (100 - kRitardandoPercent) * (beat + 1) / beats;
      const uint32_t tick = BarTick(first_outro) + beat * meter_.slots_per_beat * kTicksPerSlot;
      track.AddTempo(tick, MicrosPerQuarter(entry_.tempo, percent));
    }
    track.AddTempo(BarTick(bars_.size() - 1),
                   MicrosPerQuarter(entry_.tempo, family_.final_tempo_percent));
    return track;
  }

  // The scale step a theme's melody circles around: the contrasting theme B
  // lies higher than the main theme, the episode C lower.
  static int ThemeCenter(char theme) { return theme == 'B' ? 5 : theme == 'C' ? 2 : 3; }

  // Returns one line per planned bar. Work is done only at the first bar of a section, for the
  // section as a whole; intro bars keep an empty line, so the melody is silent there.
  std::vector<MelodyBar> MelodyLines() {
    MelodyWriter writer(entry_.key, meter_, {entry_.lowest_step, entry_.highest_step},
                        melody_rng_.Fork(1));
    std::map<char, Theme> themes;
    std::vector<MelodyBar> lines(bars_.size());
    for (size_t b = 0; b < bars_.size(); ++b) {
      const PlannedBar& bar = bars_[b];
      if (!bar.section_start || bar.role == Role::kIntro) continue;
      std::vector<BarChords> progression;
      for (size_t i = b; i < bars_.size(); ++i) {
        progression.push_back(bars_[i].chords);
        if (bars_[i].section_end) break;
      }
      // A theme is invented the first time it appears and kept by its letter. Later statements
      // vary that same theme, which is what makes them recognisable.
      if (bar.role == Role::kTheme && themes.count(bar.theme) == 0) {
        themes[bar.theme] = InventTheme(writer, family_, progression, ThemeCenter(bar.theme));
      }
      const std::vector<MelodyBar> section =
          bar.role == Role::kTheme
              ? StateTheme(writer, family_, themes[bar.theme], progression, bar.variation)
              : OutroMelody(writer, family_, themes.at('A'), progression);
      // The copy goes over the section's own bars, so a section must not hold more bars than the
      // progression it was written for.
      std::copy(section.begin(), section.end(), lines.begin() + b);
    }
    return lines;
  }

  midi::Track Melody() {
    midi::Track track =
        InstrumentTrack("Melody", kMelodyChannel, entry_.programs.melody,
                        ChannelVolume(family_.volume.melody, entry_.levels.melody), 64);
    const std::vector<MelodyBar> lines = MelodyLines();
    for (size_t b = 0; b < bars_.size(); ++b) {
      const PlannedBar& bar = bars_[b];
      const int legato = bar.role == Role::kFinal ? 100 : family_.legato_percent.melody;
      for (const MelodyNote& note : lines[b]) {
        const int pitch =
            StepPitch(entry_.key, entry_.melody_tonic, note.step, ChordAt(bar, note.slot));
        track.AddNote(SlotTick(b, note.slot), Sounding(note.length, legato), kMelodyChannel, pitch,
                      Velocity(family_.velocity.melody, bar, note.slot, melody_rng_));
      }
    }
    return track;
  }

  // The last chord is held through the final bar; a broken-chord part rolls
  // it from the bottom up instead of striking it.
  void FinalChord(midi::Track& track, size_t b, const std::vector<int>& voicing) {
    // A digit in the main pattern marks a broken-chord part, as ChordNoteIndex reads digits as
    // chord notes.
    const bool rolled = entry_.harmony_main.find_first_of("0123456789") != std::string_view::npos;
    const uint32_t end = BarTick(b + 1);
    for (size_t i = 0; i < voicing.size(); ++i) {
      // Rolled notes start 60 ticks apart but end together at the bar line, so the third note
      // starts 120 ticks late and is that much shorter.
      const uint32_t start = BarTick(b) + (rolled ? i * kRollTicks : 0);
      track.AddNote(start, end - start, kHarmonyChannel, voicing[i],
                    Velocity(family_.velocity.harmony, bars_[b], 0, harmony_rng_));
    }
  }

  // Digits may reach past the chord: on a three-note voicing '4' is the second note an octave
  // higher, as BrokenChordNote wraps round.
  int ChordNoteIndex(char symbol) const {
    if (symbol < '0' || symbol > '9') Fail(std::string("unknown harmony symbol ") + symbol);
    return symbol - '0';
  }

  midi::Track Harmony() {
    midi::Track track =
        InstrumentTrack("Harmony", kHarmonyChannel, entry_.programs.harmony,
                        ChannelVolume(family_.volume.harmony, entry_.levels.harmony), 44);
    // Lives outside the bar loop so that each chord is voiced from the one before it, across bar
    // lines too. It is empty only for the very first chord.
    std::vector<int> voicing;
    for (size_t b = 0; b < bars_.size(); ++b) {
      const PlannedBar& bar = bars_[b];
      std::vector<std::vector<int>> voicings;
      for (const Chord& chord : bar.chords) {
        voicing = VoiceChord(entry_.key, chord, voicing, entry_.harmony_floor);
        voicings.push_back(voicing);
      }
      if (bar.role == Role::kFinal) {
        FinalChord(track, b, voicing);
        continue;
      }
      const std::string_view pattern =
          IsContrast(bar) ? entry_.harmony_contrast : entry_.harmony_main;
      const int count = static_cast<int>(bar.chords.size());
      for (const Hit& hit : ReadPatternOverChords(pattern, meter_.slots_per_bar, count)) {
        const std::vector<int>& chord =
            voicings[ChordIndexAt(hit.slot, meter_.slots_per_bar, count)];
        std::vector<int> notes = chord;
        // An 'x' strikes the whole chord; another symbol must be a digit and picks a single note
        // from it.
        if (hit.symbol != 'x') notes = {BrokenChordNote(chord, ChordNoteIndex(hit.symbol))};
        for (int note : notes) {
          track.AddNote(SlotTick(b, hit.slot), Sounding(hit.length, family_.legato_percent.harmony),
                        kHarmonyChannel, note,
                        Velocity(family_.velocity.harmony, bar, hit.slot, harmony_rng_));
        }
      }
    }
    return track;
  }

  // The chord a bass approach note leads to: the next in this bar, else the first of the next bar.
  // After the last bar there is none, so the last chord stands in for it.
  const Chord& NextChord(size_t b, int chord_index) const {
    const BarChords& chords = bars_[b].chords;
    if (chord_index + 1 < static_cast<int>(chords.size())) return chords[chord_index + 1];
    return b + 1 < bars_.size() ? bars_[b + 1].chords.front() : chords.back();
  }

  midi::Track Bass() {
    midi::Track track = InstrumentTrack("Bass", kBassChannel, entry_.programs.bass,
                                        ChannelVolume(family_.volume.bass, entry_.levels.bass), 64);
    int root = 0;
    int previous_root = 40;
    for (size_t b = 0; b < bars_.size(); ++b) {
      const PlannedBar& bar = bars_[b];
      const bool final = bar.role == Role::kFinal;
      const std::string_view pattern = IsContrast(bar) ? entry_.bass_contrast : entry_.bass_main;
      const int count = static_cast<int>(bar.chords.size());
      // The final bar ignores the pattern and holds the root for its full length.
      const std::vector<Hit> hits =
          final ? std::vector<Hit>{{0, meter_.slots_per_bar, 'R'}}
                : ReadPatternOverChords(pattern, meter_.slots_per_bar, count);
      int placed_for = -1;
      for (const Hit& hit : hits) {
        const int index = ChordIndexAt(hit.slot, meter_.slots_per_bar, count);
        // The root is placed once per chord, at its first hit, and again in each new bar because
        // placed_for is reset. The hits that follow on the same chord share that root.
        if (index != placed_for) {
          root = PlaceRoot(entry_.key, bar.chords[index], previous_root);
          previous_root = root;
          placed_for = index;
        }
        const int note =
            BassNote(entry_.key, hit.symbol, bar.chords[index], root, NextChord(b, index));
        track.AddNote(SlotTick(b, hit.slot),
                      Sounding(hit.length, final ? 100 : family_.legato_percent.bass), kBassChannel,
                      note, Velocity(family_.velocity.bass, bar, hit.slot, bass_rng_));
      }
    }
    return track;
  }

  const std::vector<DrumLine>& GrooveFor(const PlannedBar& bar) const {
    // The fill takes over the last bar of the intro and of each theme, if the family has one. The
    // final bar never gets here, since Drums handles it first.
    if (bar.section_end && bar.role != Role::kOutro && !family_.fill.empty()) return family_.fill;
    return IsContrast(bar) ? family_.busy_groove : family_.groove;
  }

  int DrumVelocity(char symbol, const PlannedBar& bar) {
    if (symbol != 'X' && symbol != 'x' && symbol != 'o') {
      Fail(std::string("unknown drum symbol ") + symbol);
    }
    // Drums take their accents from the symbol, not from the slot as Velocity does: 'X' is 18
    // louder than 'x' and 'o' 22 softer.
    const int lift = symbol == 'X' ? 18 : symbol == 'o' ? -22 : 0;
    const int velocity = family_.velocity.drums + lift + 4 * bar.loudness + drum_rng_.Below(7) - 3;
    return std::clamp(velocity, kLowestVelocity, kHighestVelocity);
  }

  void Strike(midi::Track& track, uint32_t tick, int note, int slots, int velocity) {
    track.AddNote(tick, slots * kTicksPerSlot, kDrumChannel, note, velocity);
  }

  midi::Track Drums() {
    midi::Track track = InstrumentTrack("Drums", kDrumChannel, 0, family_.volume.drums, 72);
    for (size_t b = 0; b < bars_.size(); ++b) {
      const PlannedBar& bar = bars_[b];
      if (bar.role == Role::kFinal) {
        // A cymbal of 0 means the family has none; the bass drum still marks the final bar.
        if (family_.cymbal != 0) {
          Strike(track, BarTick(b), family_.cymbal, meter_.slots_per_bar, DrumVelocity('X', bar));
        }
        Strike(track, BarTick(b), kBassDrum, 1, DrumVelocity('X', bar));
        continue;
      }
      // The cymbal at the start of a theme is added on top of the groove, not in place of it.
      if (bar.role == Role::kTheme && bar.section_start && family_.cymbal != 0) {
        Strike(track, BarTick(b), family_.cymbal, meter_.slots_per_beat, DrumVelocity('x', bar));
      }
      for (const DrumLine& line : GrooveFor(bar)) {
        for (const Hit& hit : ReadPattern(line.pattern, meter_.slots_per_bar)) {
          Strike(track, SlotTick(b, hit.slot), line.note, 1, DrumVelocity(hit.symbol, bar));
        }
      }
    }
    return track;
  }

  const TuneEntry& entry_;
  const Family& family_;
  const Meter& meter_;
  std::vector<PlannedBar> bars_;
  Rng melody_rng_;
  Rng harmony_rng_;
  Rng bass_rng_;
  Rng drum_rng_;
};

}  // namespace

// Each call uses a new Composer, so the bar plan and the generators start afresh from the entry.
std::vector<uint8_t> ComposeTune(const TuneEntry& entry) { return Composer(entry).Compose(); }

}  // namespace vx::tunes
