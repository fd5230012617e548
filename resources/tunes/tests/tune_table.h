// The twelve tunes the build must deliver, and what each must be like.
#pragma once

#include <string>
#include <vector>

namespace vx::tunes::testing {

struct TuneCase {
  const char* file;
  const char* music;
  bool drums;
  // The music's tempo range in quarter notes a minute. Tumbleweir is in
  // six-eight, so its felt beat of a dotted quarter is two thirds of this.
  int slowest;
  int fastest;
};

inline const std::vector<TuneCase>& TuneCases() {
  static const std::vector<TuneCase> cases = {
      {"lanfa1.Mid", "Lanternfall", false, 56, 80}, {"lanfa2.Mid", "Lanternfall", false, 56, 80},
      {"lanfa3.Mid", "Lanternfall", false, 56, 80}, {"lanfa4.Mid", "Lanternfall", false, 56, 80},
      {"tumwe1.Mid", "Tumbleweir", true, 140, 175}, {"tumwe2.Mid", "Tumbleweir", true, 140, 175},
      {"tumwe3.Mid", "Tumbleweir", true, 140, 175}, {"tumwe4.Mid", "Tumbleweir", true, 140, 175},
      {"kesto1.Mid", "Kestoni", true, 130, 165},    {"kesto2.Mid", "Kestoni", true, 130, 165},
      {"kesto3.Mid", "Kestoni", true, 130, 165},    {"kesto4.Mid", "Kestoni", true, 130, 165},
  };
  return cases;
}

}  // namespace vx::tunes::testing
