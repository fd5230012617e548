// One start's picture loading, in a process of its own, for
// bench/bitmap_load.sh: the full-screen set as a start reads it (the sprite
// sheet read ahead on another thread while the mask sheet is read, then the
// buffer picture twice and the leaf tile), with the program's BMP reader
// (bitmap_start) or the former one on Qt (bitmap_start_qt). Prints the
// milliseconds from the first load to the last, and the process's peak
// memory (VmHWM, kB) before the loads and after them.
//   bitmap_start DATA_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#ifdef VEXLAR_QT_READER
#include "bitmap_reader_qt.h"
#define VX_LOAD vx::bench::LoadBitmapFileQt
#else
#include "platform/bitmap_file.h"
#define VX_LOAD vx::platform::LoadBitmapFile
#endif

namespace {

long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bitmap_start DATA_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long before = PeakKb();
  const auto start = std::chrono::steady_clock::now();
  auto sprite = std::async(std::launch::async, [&] { return VX_LOAD(dir / "potsprite.bmp"); });
  const auto mask = VX_LOAD(dir / "potmask.bmp");
  const auto sheet = sprite.get();
  const auto buffer = VX_LOAD(dir / "buffer.bmp");
  const auto back = VX_LOAD(dir / "buffer.bmp");
  const auto tile = VX_LOAD(dir / "potback0.bmp");
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (const auto* loaded : {&mask, &sheet, &buffer, &back, &tile}) {
    if (loaded->surface.Empty()) {
      std::fprintf(stderr, "bitmap_start: a picture did not load\n");
      return 1;
    }
  }
  std::printf("%.2f %ld %ld\n", ms, before, PeakKb());
  return 0;
}
