// The frame step with eight images against a plain memcpy of one whole
// frame, at 1920x1080 and 3840x2160: one scene draws a frame into its buffer
// and hands its changed rectangles to the window, as every tick does. The
// counter vs_memcpy is the frame step's time divided by the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/null/null_platform.h"
#include "platform/drawing/surface.h"
#include "saver/scene.h"

namespace {

using namespace vx;
using namespace vx::platform;

// Sheets shaped like the real ones: every cel a filled ellipse.
void DrawSheets(Surface& mask, Surface& sprite) {
  for (int y = 0; y < mask.Height(); ++y) {
    for (int x = 0; x < mask.Width(); ++x) mask.SetPixel(x, y, 0xFFFFFF);
  }
  for (const ImageType& type : kImageTypes) {
    for (int cel = 0; cel < type.CelCount; ++cel) {
      const int left = type.CelStartX + cel * type.CelWidth;
      const double rx = type.CelWidth / 2.0, ry = type.CelHeight / 2.0;
      for (int y = 0; y < type.CelHeight; ++y) {
        for (int x = 0; x < type.CelWidth; ++x) {
          double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
          if (dx * dx + dy * dy > 0.8) continue;
          mask.SetPixel(left + x, type.CelStartY + y, 0);
          sprite.SetPixel(left + x, type.CelStartY + y, 0x30A040 + cel);
        }
      }
    }
  }
}

double MemcpyNanoseconds(size_t bytes, int64_t iterations) {
  std::vector<uint32_t> from(bytes / 4, 0x123456), to(bytes / 4);
  auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < iterations; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
             .count() /
         static_cast<double>(iterations);
}

void BM_FrameStepEightImages(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  NullPlatform platform;
  Settings settings;
  settings.picchoice = 9;
  settings.quantity = 8;
  settings.speed = 70;
  settings.background = 0;
  Scene scene(platform, settings, width, height);
  SceneSurfaces& d = scene.surfaces;
  d.maskDC = Surface::Blank(2021, 454);
  d.spriteDC = Surface::Blank(2021, 454);
  DrawSheets(d.maskDC, d.spriteDC);
  d.backDC = Surface::Blank(width, height);
  d.bufferDC = Surface::Blank(width, height);
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 5) d.backDC.SetPixel(x, y, 0x203020);
  }
  scene.SceneSetUp();
  scene.DrawFrame();
  benchmark::DoNotOptimize(d.bufferDC.TakeDamage());

  for (auto _ : state) {
    scene.DrawFrame();
    benchmark::DoNotOptimize(d.bufferDC.TakeDamage());
  }

  const double frame = MemcpyNanoseconds(size_t(width) * height * 4, 50);
  state.counters["memcpy_us"] = frame / 1000.0;
  // Elapsed time divided by (iterations x one copy): the frame step's cost
  // in whole-frame copies.
  state.counters["vs_memcpy"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frame * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FrameStepEightImages)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
