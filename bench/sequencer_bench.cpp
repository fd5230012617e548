// What the music costs: the calling thread's time for the first four opens
// (the soundfont loads behind them), and the memory and CPU of a tune playing
// through the real output path (on a machine without sound, the silent pump).
//
// Argument 0 uses the system's soundfont choice, 1 the small TimGM6mb font.
// bench/music_cost.sh runs each case in a fresh process, as RSS needs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/music/sequencer_fluidsynth.h"

namespace {

namespace fs = std::filesystem;
using vx::platform::FluidSequencer;
using vx::platform::SequencerError;
using vx::platform::TuneOpen;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

// A piano tune of `beats` half-second beats: a three-note chord under a
// melody note on every beat, so some eight voices sound with their tails.
std::vector<uint8_t> MakeTune(int beats) {
  std::vector<uint8_t> track{0x00, 0xC0, 0x00};
  const uint8_t chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
  for (int beat = 0; beat < beats; ++beat) {
    const uint8_t* chord = chords[(beat / 4) % 4];
    uint8_t melody = static_cast<uint8_t>(67 + (beat * 5) % 12);
    for (uint8_t key : {chord[0], chord[1], chord[2], melody}) {
      track.insert(track.end(), {0x00, 0x90, key, 90});
    }
    track.insert(track.end(), {0x83, 0x60, 0x80, chord[0], 0});  // 480 ticks later
    for (uint8_t key : {chord[1], chord[2], melody})
      track.insert(track.end(), {0x00, 0x80, key, 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                               0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

fs::path TuneDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vx_sequencer_bench_" + std::to_string(getpid()));
    fs::create_directories(d);
    std::vector<uint8_t> tune = MakeTune(60);  // thirty seconds
    for (int n = 1; n <= 4; ++n) {
      std::ofstream(d / ("tune" + std::to_string(n) + ".mid"), std::ios::binary)
          .write(reinterpret_cast<const char*>(tune.data()),
                 static_cast<std::streamsize>(tune.size()));
    }
    return d;
  }();
  return dir;
}

FluidSequencer::Options ChooseFont(int64_t which) {
  FluidSequencer::Options options;
  if (which == 1) options.soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  return options;
}

// Opens the four tunes as the run does, last first; returns the first tune,
// or 0 when any open failed.
vx::platform::TuneId OpenFour(FluidSequencer& sequencer) {
  vx::platform::TuneId first = 0;
  bool ok = true;
  for (int n = 4; n >= 1; --n) {
    TuneOpen open = sequencer.Open(TuneDir() / ("tune" + std::to_string(n) + ".mid"));
    ok = open.error == SequencerError::kNone && ok;
    first = open.tune;
  }
  return ok ? first : 0;
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double RssMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Wall and CPU time on the calling thread for the first four opens, which
// create the synth and start the soundfont loading behind them; then how long
// the background load still took to finish (the destructor waits for it).
void BM_FirstFourOpens(benchmark::State& state) {
  double cpu_ms = 0, wall_ms = 0, settle_ms = 0;
  for (auto _ : state) {
    auto sequencer = std::make_unique<FluidSequencer>(ChooseFont(state.range(0)));
    double cpu_start = ThreadCpuMs();
    auto start = std::chrono::steady_clock::now();
    if (OpenFour(*sequencer) == 0) state.SkipWithError("an open failed");
    auto opened = std::chrono::steady_clock::now();
    cpu_ms += ThreadCpuMs() - cpu_start;
    state.PauseTiming();
    sequencer.reset();
    auto settled = std::chrono::steady_clock::now();
    wall_ms += std::chrono::duration<double, std::milli>(opened - start).count();
    settle_ms += std::chrono::duration<double, std::milli>(settled - start).count();
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["caller_wall_ms"] = wall_ms / n;
  state.counters["caller_cpu_ms"] = cpu_ms / n;
  state.counters["until_font_loaded_ms"] = settle_ms / n;
}
BENCHMARK(BM_FirstFourOpens)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// Memory added by the music and CPU used while a tune plays, measured over
// ten seconds of playing after a second to settle.
void BM_PlayingCost(benchmark::State& state) {
  for (auto _ : state) {
    double rss_before = RssMb();
    auto sequencer = std::make_unique<FluidSequencer>(ChooseFont(state.range(0)));
    vx::platform::TuneId first = OpenFour(*sequencer);
    if (first == 0 || sequencer->Play(first) != SequencerError::kNone) {
      state.SkipWithError("could not start the music");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu_start = ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double cpu = ProcessCpuSeconds() - cpu_start;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["rss_added_mb"] = RssMb() - rss_before;
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    state.counters["still_playing"] = sequencer->Status(first).playing ? 1 : 0;
  }
}
BENCHMARK(BM_PlayingCost)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
