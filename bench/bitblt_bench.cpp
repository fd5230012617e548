// How BitBlt compares with the C library moving the same bytes.
//
// Each comparison times, in turn and many times over, a batch of memcpy or
// memset calls over exactly the rows BitBlt would touch, the same batch of
// BitBlt calls with the fast loops, and again with the plain per-pixel loops.
// The counters fast_x and plain_x are the medians of the paired ratios, which
// other work on a shared machine disturbs far less than separate runs would.
// A table at the end repeats them next to their goals.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/blit.h"
#include "platform/drawing/surface.h"

namespace {

using namespace vx::platform;

constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kSheetW = 2021, kSheetH = 400;
constexpr int kSpriteW = 101, kSpriteH = 100;
constexpr int kStripW = 240, kStripH = 20;
// Arbitrary spots, so that rows start at no particular alignment.
constexpr int kSpriteX = 333, kSpriteY = 517, kSheetX = 707, kSheetY = 150;
constexpr int kStripX = 97, kStripY = 800;

// Something other than black, so AND and OR do real work.
Surface Patterned(int width, int height) {
  PixelBuffer pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 2654435761u) & 0x00FFFFFF;
  return Surface::FromPixels(width, height, std::move(pixels));
}

struct Surfaces {
  Surface frame = Patterned(kScreenW, kScreenH);
  Surface window = Surface::Blank(kScreenW, kScreenH);
  Surface sheet = Patterned(kSheetW, kSheetH);
};

Surfaces& TheSurfaces() {
  static Surfaces surfaces;
  return surfaces;
}

// With the sizes known, g++ would replace the library calls in the baselines
// by inline string instructions, which are slower here for rows of a few
// hundred bytes; the baselines are meant to be the library routines.
template <typename T>
T Opaque(T value) {
  benchmark::DoNotOptimize(value);
  return value;
}

// The C library writes straight into the surfaces' own pixels, behind their
// backs, so that both sides of a comparison meet the same memory: buffers
// of their own would measure where the pages happened to land as well.
uint32_t* Row(const Surface& surface, int x, int y) {
  return const_cast<uint32_t*>(surface.Bits()) + static_cast<size_t>(y) * surface.Width() + x;
}

// memcpy of the rows BitBlt would touch, with the same strides.
auto MemcpyRows(const Surface& dest, int x, int y, int w, int h, const Surface& src, int sx,
                int sy) {
  uint32_t* d = Row(dest, x, y);
  const uint32_t* s = Row(src, sx, sy);
  const ptrdiff_t ds = dest.Width(), ss = src.Width();
  const size_t bytes = Opaque(static_cast<size_t>(w) * 4);
  return [=] {
    for (int r = 0; r < h; ++r) memcpy(d + r * ds, s + r * ss, bytes);
  };
}

// One memcpy of a whole picture, the way the C library copies a frame.
auto MemcpyBlock(const Surface& dest, const Surface& src) {
  uint32_t* d = Row(dest, 0, 0);
  const uint32_t* s = src.Bits();
  const size_t bytes = Opaque(static_cast<size_t>(src.Width()) * src.Height() * 4);
  return [=] { memcpy(d, s, bytes); };
}

auto MemsetRows(const Surface& dest, int x, int y, int w, int h) {
  uint32_t* d = Row(dest, x, y);
  const ptrdiff_t ds = dest.Width();
  const size_t bytes = Opaque(static_cast<size_t>(w) * 4);
  return [=] {
    for (int r = 0; r < h; ++r) memset(d + r * ds, 0, bytes);
  };
}

// The same BitBlt with the fast loops or the plain ones.
auto Blit(Surface& dest, int x, int y, int w, int h, const Surface& src, int sx, int sy,
          RasterOp rop) {
  Surface* d = &dest;
  const Surface* s = &src;
  return [=](blit::Loops loops) {
    benchmark::DoNotOptimize(blit::BitBltWith(loops, *d, x, y, w, h, *s, sx, sy, rop));
  };
}

template <typename Fn>
double SecondsFor(int count, Fn& fn) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) fn();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Enough calls for a batch of some 20 microseconds, far above the clock's
// resolution.
template <typename Fn>
int BatchSize(Fn& fn) {
  int count = 1;
  while (count < (1 << 20) && SecondsFor(count, fn) < 20e-6) count *= 2;
  return count;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

template <typename Base, typename Blitter>
void Compare(benchmark::State& state, Base base, Blitter blitter) {
  const int batch = BatchSize(base);
  auto fast_blit = [&] { blitter(blit::RunFast); };
  auto plain_blit = [&] { blitter(blit::RunPlain); };
  std::vector<double> fast, plain;
  bool base_first = true;
  for (auto _ : state) {
    // Which of the two goes first alternates, since the first one meets the
    // caches as the previous batch left them.
    double base_time = 0, fast_time = 0;
    if (base_first) base_time = SecondsFor(batch, base);
    fast_time = SecondsFor(batch, fast_blit);
    if (!base_first) base_time = SecondsFor(batch, base);
    base_first = !base_first;
    const double plain_time = SecondsFor(batch, plain_blit);
    fast.push_back(fast_time / base_time);
    plain.push_back(plain_time / base_time);
    state.SetIterationTime(fast_time / batch);  // shown as the time of one fast BitBlt
  }
  state.counters["fast_x"] = Median(fast);
  state.counters["plain_x"] = Median(plain);
}

// Eight sprites (mask and picture) drawn into the frame, then the whole frame
// copied into a second screen-sized surface.
void RunFrames(benchmark::State& state) {
  Surfaces& s = TheSurfaces();
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      const int x = 100 + i * 211, y = 90 + i * 113;
      BitBlt(s.frame, x, y, kSpriteW, kSpriteH, s.sheet, kSheetX, 0, SRCAND);
      BitBlt(s.frame, x, y, kSpriteW, kSpriteH, s.sheet, kSheetX, 0, SRCPAINT);
    }
    BitBlt(s.window, 0, 0, kScreenW, kScreenH, s.frame, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

struct Goal {
  const char* name;
  const char* versus;
  double most;
};

constexpr Goal kGoals[] = {
    {"FullScreenCopy", "memcpy", 1.1},
    {"SpriteAnd", "memcpy", 5.0},
    {"SpritePaint", "memcpy", 5.0},
    {"StripBlackness", "memset", 1.0},
};

void Register() {
  Surfaces& s = TheSurfaces();
  auto compare = [](const char* name, auto base, auto blit) {
    benchmark::RegisterBenchmark(name, [=](benchmark::State& st) { Compare(st, base, blit); })
        ->Iterations(300)
        ->UseManualTime();
  };
  compare("FullScreenCopy", MemcpyBlock(s.window, s.frame),
          Blit(s.window, 0, 0, kScreenW, kScreenH, s.frame, 0, 0, SRCCOPY));
  const auto sprite_rows =
      MemcpyRows(s.frame, kSpriteX, kSpriteY, kSpriteW, kSpriteH, s.sheet, kSheetX, kSheetY);
  compare("SpriteAnd", sprite_rows,
          Blit(s.frame, kSpriteX, kSpriteY, kSpriteW, kSpriteH, s.sheet, kSheetX, kSheetY, SRCAND));
  compare(
      "SpritePaint", sprite_rows,
      Blit(s.frame, kSpriteX, kSpriteY, kSpriteW, kSpriteH, s.sheet, kSheetX, kSheetY, SRCPAINT));
  compare("StripBlackness", MemsetRows(s.frame, kStripX, kStripY, kStripW, kStripH),
          Blit(s.frame, kStripX, kStripY, kStripW, kStripH, NoSurface(), 0, 0, BLACKNESS));
  benchmark::RegisterBenchmark("Frame", RunFrames);
}

// Prints as usual and keeps what the table needs.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      Result& r = results_[run.run_name.function_name];
      r.cpu_ns = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const char* key : {"fast_x", "plain_x"}) {
        auto it = run.counters.find(key);
        if (it != run.counters.end()) r.counters[key] = it->second.value;
      }
    }
  }

  void PrintTable() const {
    std::printf("\nBitBlt's time as a multiple of the C library over the same rows (median):\n");
    std::printf("%-16s %-7s %8s %8s %7s\n", "operation", "versus", "fast", "plain", "goal");
    for (const Goal& g : kGoals) {
      auto it = results_.find(g.name);
      if (it == results_.end()) continue;  // filtered out of this run
      const double fast = it->second.counters.at("fast_x");
      std::printf("%-16s %-7s %7.2fx %7.2fx %6.1fx  %s\n", g.name, g.versus, fast,
                  it->second.counters.at("plain_x"), g.most, fast <= g.most ? "met" : "MISSED");
    }
    auto frame = results_.find("Frame");
    if (frame != results_.end()) {
      std::printf("8 sprites and a whole-screen copy: %.1f us\n", frame->second.cpu_ns / 1000);
    }
  }

 private:
  struct Result {
    double cpu_ns = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
