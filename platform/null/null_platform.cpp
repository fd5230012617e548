/*
 * Keeps a record of what the program asks of its platform and turns the program's end into an
 * exception. An end thrown inside a delivered handler waits in the held end, and the window
 * system's afterEvent hook, set in the constructor, throws it once the event is through.
 */
#include "platform/null/null_platform.h"

#include "platform/bitmap_file.h"

namespace vx::platform {

NullPlatform::NullPlatform() {
  Randomness().Seed(1234);
  windows.afterEvent = [this] { RethrowHeldEnd(); };
}

void NullPlatform::ShowBox(const std::string& text, const std::string& title) {
  boxes.push_back({title, text});
  // The box is already in boxes here, so the callback can read it at the back.
  if (onBox) onBox();
}

bool NullPlatform::TakeInstanceLock() {
  ++lockRequests;
  return !anotherSaverRunning;
}

void NullPlatform::EndProgram(int status) {
  ++ends;
  exitStatus = status;
  throw EndOfProgram();
}

// Pictures decode as they do on the system the tests run on.
BitmapLoad NullPlatform::LoadBitmap(const std::filesystem::path& file) {
  return LoadBitmapFile(file);
}

Surface NullPlatform::LoadPicture(const std::filesystem::path& file) {
  return LoadPictureFile(file);
}

Surface NullPlatform::DrawText(const std::string& text, const TextStyle& style) {
  // Empty text counts as one character, so the width is at least 8; "abc" at pixelSize 13 gives 24
  // by 16.
  Surface surface =
      Surface::Blank(8 * static_cast<int>(std::max<size_t>(text.size(), 1)), style.pixelSize + 3);
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) surface.SetPixel(x, y, style.background);
  }
  return surface;
}

}  // namespace vx::platform
