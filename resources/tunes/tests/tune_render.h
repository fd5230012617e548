// Plays a tune file through FluidSynth offline, as fast as it renders, and
// measures how loud the result is.
#pragma once

#include <fluidsynth.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::tunes::testing {

inline constexpr const char* kSystemSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Loudness {
  double seconds = 0;  // how much sound the player produced
  double rms = 0;      // over both channels and the whole rendering
  double peak = 0;     // the largest sample magnitude on either channel
  std::string error;   // why nothing could be rendered; empty on success
};

// FluidSynth reports a missing instrument or a quirk of the font on the
// terminal; the measurement does not depend on any of that.
inline void SilenceFluidSynth() {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
}

// Renders `tune` from its first event until the player reports its end,
// always with reverb, with or without chorus.
inline Loudness RenderTune(const std::vector<uint8_t>& tune, const std::string& sound_font,
                           double sample_rate, bool chorus) {
  Loudness result;
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", sample_rate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setint(settings, "synth.chorus.active", chorus ? 1 : 0);
  // Without this the player would wait for a real clock instead of the
  // frames rendered.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = nullptr;
  if (synth == nullptr) {
    result.error = "FluidSynth could not make a synthesiser";
  } else if (fluid_synth_sfload(synth, sound_font.c_str(), 1) == FLUID_FAILED) {
    result.error = "FluidSynth could not load " + sound_font;
  } else if ((player = new_fluid_player(synth)) == nullptr ||
             fluid_player_add_mem(player, tune.data(), tune.size()) != FLUID_OK ||
             fluid_player_play(player) != FLUID_OK) {
    result.error = "FluidSynth could not play the tune";
  } else {
    constexpr int kFrames = 4096;
    std::vector<float> left(kFrames), right(kFrames);
    double sum_of_squares = 0;
    int64_t frames = 0;
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
      if (fluid_synth_write_float(synth, kFrames, left.data(), 0, 1, right.data(), 0, 1) !=
          FLUID_OK) {
        result.error = "FluidSynth failed while rendering";
        break;
      }
      for (int i = 0; i < kFrames; ++i) {
        sum_of_squares += double(left[i]) * left[i] + double(right[i]) * right[i];
        result.peak = std::fmax(result.peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
      }
      frames += kFrames;
    }
    result.seconds = frames / sample_rate;
    if (frames > 0) result.rms = std::sqrt(sum_of_squares / (2.0 * frames));
  }
  if (player != nullptr) {
    fluid_player_stop(player);
    delete_fluid_player(player);
  }
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return result;
}

}  // namespace vx::tunes::testing
