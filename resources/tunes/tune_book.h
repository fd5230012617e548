// What each tune is made of: the shared character of a music (its meter,
// rhythms, drums, form and loudness) and the choices that make each of its
// tunes its own (key, tempo, instruments, progressions, accompaniment).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "resources/tunes/theory.h"

namespace vx::tunes {

// Time is counted in slots of a sixteenth note.
struct Meter {
  int slots_per_bar;
  int slots_per_beat;     // 4 in simple time, 6 (a dotted quarter) in compound time
  int numerator;          // of the time signature
  int denominator_power;  // of the time signature: 2 for quarters, 3 for eighths
  int clocks_per_click;   // MIDI clocks in one felt beat
};

// One drum over one bar: 'X' accented, 'x' plain, 'o' soft, '.' silent.
struct DrumLine {
  int note;
  std::string_view pattern;
};

// A section of the form: which eight-bar theme it plays, how far its melody
// strays from the theme's first statement, and how loud it is (0 to 3).
struct Section {
  char theme;  // 'A', 'B' or 'C'
  int variation;
  int loudness;
};

struct VoiceLevels {
  int melody;
  int harmony;
  int bass;
  int drums;
};

struct Family {
  std::string_view title;
  Meter meter;
  // Melody bar rhythms on the slot grid: 'x' a new note, '-' held, '.' rest.
  std::vector<std::string_view> rhythms;
  std::string_view half_cadence_rhythm;  // the fourth bar of a phrase
  std::string_view cadence_rhythm;       // the eighth bar of a phrase
  std::vector<Section> form;
  VoiceLevels velocity;               // note-on velocity around which each part moves
  VoiceLevels legato_percent;         // how much of its written length a note sounds
  VoiceLevels volume;                 // channel volume
  std::vector<DrumLine> groove;       // under theme A, the intro and the outro
  std::vector<DrumLine> busy_groove;  // under themes B and C
  std::vector<DrumLine> fill;         // the last bar of a section; empty for none
  int cymbal;                         // struck at each section start; 0 for none
  int reverb;
  int chorus;
  int final_tempo_percent;  // how far the held final bar slows down
};

struct Programs {
  int melody;
  int harmony;
  int bass;
};

// Decibels by which each part's channel volume is raised (negative: lowered)
// from its music's setting. The instruments of a General MIDI soundfont are
// far from equally loud: a xylophone's short notes carry a fraction of the
// sound of a held horn at the same volume and velocity. These corrections,
// found by playing the tunes through a General MIDI soundfont and measuring,
// bring each part near the balance its music sets and make all twelve tunes
// about equally loud, whether the player adds chorus or not.
struct PartLevels {
  int melody;
  int harmony;
  int bass;
};

struct TuneEntry {
  std::string_view file_name;
  const Family* family;
  Key key;
  int tempo;  // quarter notes per minute
  Programs programs;
  PartLevels levels;
  int melody_tonic;  // MIDI note of step 0 of the melody
  int lowest_step;   // the melody's range in scale steps
  int highest_step;
  int harmony_floor;  // lowest note a chord voicing starts on
  // Progressions. The themes have eight bars; the outro ends on the tonic,
  // held as the final chord.
  std::string_view intro;
  std::string_view theme_a;
  std::string_view theme_b;
  std::string_view theme_c;
  std::string_view outro;
  // Accompaniment bars. Harmony: 'x' the whole chord, a digit one chord note
  // counted from the bottom (past the top it continues an octave up). Bass:
  // 'R' root, 'F' fifth, 'O' octave, 'T' third, 'A' the scale step leading
  // to the next chord's root. Both: '-' held, '.' rest. The contrast bars
  // go under themes B and C.
  std::string_view harmony_main;
  std::string_view harmony_contrast;
  std::string_view bass_main;
  std::string_view bass_contrast;
  uint64_t seed;
};

// All twelve tunes.
std::span<const TuneEntry> TuneBook();

}  // namespace vx::tunes
