// A large picture that keeps only some of its rows: those keep their pixels,
// and the memory of the others goes back to the system.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/drawing/surface.h"

namespace vx::platform {
namespace {

// How many of the pages under these rows are in memory.
size_t ResidentPages(const Surface& surface, int top, int bottom) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<uintptr_t>(surface.Bits() + size_t(top) * surface.Width());
  const auto to = reinterpret_cast<uintptr_t>(surface.Bits() + size_t(bottom) * surface.Width());
  const uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
  std::vector<unsigned char> resident((last - first) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
  size_t count = 0;
  for (unsigned char r : resident) count += r & 1;
  return count;
}

TEST(KeepRowsOnly, TheKeptRowsStayAndTheOthersMemoryGoes) {
  const int width = 1024, height = 1024;  // 4 MB: mapped, not from the heap
  Surface sheet = Surface::Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sheet.SetPixel(x, y, static_cast<uint32_t>(y * 7 + x) & 0xFFFFFF);
  }
  ASSERT_GT(ResidentPages(sheet, 0, height), 1000u);

  sheet.KeepRowsOnly(300, 500);
  for (int y = 300; y < 500; ++y) {
    for (int x = 0; x < width; x += 97) {
      ASSERT_EQ(sheet.Pixel(x, y), static_cast<uint32_t>(y * 7 + x) & 0xFFFFFF) << x << "," << y;
    }
  }
  EXPECT_EQ(ResidentPages(sheet, 0, 299), 0u);
  EXPECT_EQ(ResidentPages(sheet, 501, height), 0u);
  EXPECT_EQ(ResidentPages(sheet, 300, 500), size_t(200) * width * 4 / sysconf(_SC_PAGESIZE));
}

}  // namespace
}  // namespace vx::platform
